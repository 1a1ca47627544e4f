// Reflection, written once per component class: its scene-data fields and the methods that
// scene data may bind or that may be called by name. The scene loader, the widget bindings,
// the delayed calls, template copies and the tree dump all use this one list.
//
//     static void describe(ClassBuilder<GameManager>& c) {
//         c.field("pausePanel", &GameManager::pausePanel);
//         c.method("_buttons", &GameManager::_buttons);   // void(std::string)
//         c.method("CompleteDelay", &GameManager::CompleteDelay);
//     }
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/data_value.h"
#include "engine/core/errors.h"

namespace velmoro::engine {

class SceneObject;
class World;

// The one argument a bound method may take.
using BindArg = std::variant<std::monostate, bool, int, float, std::string>;
enum class ArgKind { None, Bool, Int, Float, String };
std::string_view argKindName(ArgKind kind);
ArgKind argKindOf(const BindArg& arg);

// What a field reader needs while scene data is applied: where it is (for messages) and how to
// resolve references.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    virtual World& world() = 0;
    // An object by path within the file being loaded; throws when nothing is there.
    virtual SceneObject& resolveObject(std::string_view path) = 0;
    // Checks that a template exists, so that a later copy can load it; throws when it doesn't.
    virtual void checkTemplate(std::string_view path) = 0;
    // Throws SceneDataError naming the file, the object path, the field and this message.
    [[noreturn]] virtual void fail(std::string_view message) = 0;
};

// Maps the originals of a template copy to their copies, so that references inside the
// template point into the copy and references outside stay.
class RemapContext {
  public:
    virtual ~RemapContext() = default;
    virtual SceneObject* mapObject(SceneObject* original) const = 0;
    virtual Component* mapComponent(Component* original) const = 0;
};

// How one field type is read from scene data, fixed up in a copy, and written for dumps.
// Specialised for every field type a component may publish.
template <class T>
struct FieldCodec;

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const DataValue&, LoadContext&)> load;
    std::function<void(Component& copy, const Component& original, const RemapContext&)> copy;
    std::function<DataValue(const Component&)> dump;
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const BindArg&)> call;
};

class ClassInfo {
  public:
    const std::string& name() const { return name_; }
    std::type_index type() const { return type_; }
    bool canCreate() const { return static_cast<bool>(create_); }
    std::unique_ptr<Component> create() const { return create_(); }
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const std::vector<MethodInfo>& methods() const { return methods_; }
    const FieldInfo* field(std::string_view name) const;
    const MethodInfo* method(std::string_view name) const;

    // Set once, by the registry that publishes the class under this name.
    void setName(std::string name) { name_ = std::move(name); }

    // The per-step and per-frame phases (the component's idle bits) whose callback the class
    // turned out not to have, found on any one of its components: the world leaves all of them
    // out of those phases, shown or hidden. Worlds run their frames on the main thread only.
    unsigned idlePhases() const { return idlePhases_; }
    void noteIdlePhases(unsigned phases) const { idlePhases_ |= phases; }

    // Whether the class (that of c, one of its components) is a T or derives from one, found
    // by a cast once per class and T and kept: finding components by type (the world's lists,
    // getComponent) then costs no cast per component. Asked on the main thread only.
    template <class T>
    bool isKindOf(Component& c) const;

  private:
    template <class T>
    friend class ClassBuilder;
    template <class T>
    friend ClassInfo& classInfoStorage();

    explicit ClassInfo(std::type_index type) : type_(type) {}

    std::string name_;
    std::type_index type_;
    std::function<std::unique_ptr<Component>()> create_;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
    mutable unsigned idlePhases_ = 0;
    enum class Kind : std::uint8_t { Unknown, Yes, No };
    // By componentKind<T>().
    mutable std::vector<Kind> kinds_;
};

// A small number for each type that components are looked for by, handed out on first use and
// the same for every world: the index of that type in the classes' kind caches and in the
// world's lists of components by type.
std::size_t nextComponentKind();
template <class T>
std::size_t componentKind() {
    static const std::size_t kind = nextComponentKind();
    return kind;
}

template <class T>
bool ClassInfo::isKindOf(Component& c) const {
    const std::size_t kind = componentKind<T>();
    if (kind >= kinds_.size()) kinds_.resize(kind + 1, Kind::Unknown);
    if (kinds_[kind] == Kind::Unknown) {
        kinds_[kind] = dynamic_cast<T*>(&c) != nullptr ? Kind::Yes : Kind::No;
    }
    return kinds_[kind] == Kind::Yes;
}

template <class T>
class ClassBuilder {
  public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <class F>
    ClassBuilder& field(std::string name, F T::*member) {
        FieldInfo f;
        f.name = name;
        f.load = [member, name](Component& c, const DataValue& v, LoadContext& ctx) {
            FieldCodec<F>::load(static_cast<T&>(c).*member, v, ctx);
        };
        f.copy = [member](Component& copy, const Component& original, const RemapContext& map) {
            F& target = static_cast<T&>(copy).*member;
            target = static_cast<const T&>(original).*member;
            FieldCodec<F>::remap(target, map);
        };
        f.dump = [member](const Component& c) {
            return FieldCodec<F>::dump(static_cast<const T&>(c).*member);
        };
        info_.fields_.push_back(std::move(f));
        return *this;
    }

    ClassBuilder& method(std::string name, void (T::*fn)()) {
        return add(std::move(name), ArgKind::None,
                   [fn](Component& c, const BindArg&) { (static_cast<T&>(c).*fn)(); });
    }
    ClassBuilder& method(std::string name, void (T::*fn)(bool)) {
        return add(std::move(name), ArgKind::Bool, [fn](Component& c, const BindArg& a) {
            (static_cast<T&>(c).*fn)(std::get<bool>(a));
        });
    }
    ClassBuilder& method(std::string name, void (T::*fn)(int)) {
        return add(std::move(name), ArgKind::Int, [fn](Component& c, const BindArg& a) {
            (static_cast<T&>(c).*fn)(std::get<int>(a));
        });
    }
    ClassBuilder& method(std::string name, void (T::*fn)(float)) {
        return add(std::move(name), ArgKind::Float, [fn](Component& c, const BindArg& a) {
            (static_cast<T&>(c).*fn)(std::get<float>(a));
        });
    }
    ClassBuilder& method(std::string name, void (T::*fn)(std::string)) {
        return add(std::move(name), ArgKind::String, [fn](Component& c, const BindArg& a) {
            (static_cast<T&>(c).*fn)(std::get<std::string>(a));
        });
    }

    // Publishes the fields and methods of a base class as this class's own.
    template <class Base>
    ClassBuilder& inherit();

  private:
    template <class Fn>
    ClassBuilder& add(std::string name, ArgKind kind, Fn&& call) {
        info_.methods_.push_back(MethodInfo{std::move(name), kind, std::forward<Fn>(call)});
        return *this;
    }
    ClassInfo& info_;
};

// The description of T, built on first use from T::describe (when T has one). Its name is
// the one a component registry publishes it under.
template <class T>
ClassInfo& classInfoStorage() {
    static ClassInfo info = [] {
        ClassInfo built{std::type_index(typeid(T))};
        built.name_ = typeid(T).name();
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            built.create_ = [] { return std::make_unique<T>(); };
        }
        ClassBuilder<T> builder(built);
        if constexpr (requires { T::describe(builder); }) T::describe(builder);
        return built;
    }();
    return info;
}

template <class T>
const ClassInfo& classInfoOf() {
    return classInfoStorage<T>();
}

template <class T>
template <class Base>
ClassBuilder<T>& ClassBuilder<T>::inherit() {
    static_assert(std::is_base_of_v<Base, T>);
    const ClassInfo& base = classInfoOf<Base>();
    for (const FieldInfo& f : base.fields()) info_.fields_.push_back(f);
    for (const MethodInfo& m : base.methods()) info_.methods_.push_back(m);
    return *this;
}

// A method bound in scene data or in code: a target component (or, with no component, the
// target object's own show/hide), the method and its one argument.
struct Binding {
    Ref<SceneObject> target;
    Ref<Component> component;  // null: the target object's SetActive(bool)
    const MethodInfo* method = nullptr;
    BindArg arg;

    void call() const;
    std::string describe() const;  // "Class.method(arg)" for dumps and messages
};

// Handlers of one event (a click, a press): each (component, method, argument) at most once.
class EventList {
  public:
    // Adds a handler; returns false when the same one is already there.
    bool add(Binding binding);
    // Adds a code handler on a component by method name; false when already there or unknown.
    bool add(Component& component, std::string_view method, BindArg arg = {});
    void clear() { bindings_.clear(); }
    const std::vector<Binding>& bindings() const { return bindings_; }
    bool empty() const { return bindings_.empty(); }
    // Calls every handler whose target is still alive, in the order they were added.
    void invoke() const;

  private:
    std::vector<Binding> bindings_;
};

}  // namespace velmoro::engine
