// Reflection lookups, bindings and the field readers that are not templates.
#include "engine/core/reflection.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/field_codecs.h"
#include "engine/core/scene_object.h"

namespace velmoro::engine {

// Turns scene data into field values and event bindings, runs those bindings, and writes them back
// for dumps. Loading an event list checks the keys of each entry, resolves its object through the
// LoadContext and its method through the component's ClassInfo, converts the argument and adds the
// finished Binding; invoke later calls what was added. In a template copy, remap turns the
// bindings towards the copied objects. The readers report bad data through LoadContext::fail,
// which does not return, so the lines after a check rely on it having passed.
std::string_view argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Bool:
            return "true or false";
        case ArgKind::Int:
            return "a whole number";
        case ArgKind::Float:
            return "a number";
        case ArgKind::String:
            return "a text";
    }
    return "?";
}

// The alternatives of BindArg and the values of ArgKind must stay in the same order: a float is
// alternative 3, and ArgKind::Float is 3. A type added to one needs its place in the other.
ArgKind argKindOf(const BindArg& arg) {
    return static_cast<ArgKind>(arg.index());
}

std::size_t nextComponentKind() {
    static std::atomic<std::size_t> next{0};
    // Relaxed order is enough, since callers need only a number of their own and no other data is
    // handed over with it. Numbers run up from 0 without gaps, so they can index vectors.
    return next.fetch_add(1, std::memory_order_relaxed);
}

// The first match wins, so where an inherited field and an own one share a name, the one published
// earlier is found.
const FieldInfo* ClassInfo::field(std::string_view name) const {
    for (const FieldInfo& f : fields_) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

// The result points into the class's own vector and bindings hold on to it, so methods must not be
// added once lookups have begun.
const MethodInfo* ClassInfo::method(std::string_view name) const {
    for (const MethodInfo& m : methods_) {
        if (m.name == name) return &m;
    }
    return nullptr;
}

// --- Bindings -----------------------------------------------------------------------------

void Binding::call() const {
    // No method stands for the target's SetActive. A destroyed target, or an argument that is not
    // a bool, makes the call do nothing.
    if (method == nullptr) {
        if (SceneObject* o = target.get(); o != nullptr && std::holds_alternative<bool>(arg)) {
            o->setActive(std::get<bool>(arg));
        }
        return;
    }
    // The Ref reads as null after the component is destroyed, which skips the call. The wrapper
    // made by ClassBuilder takes the argument with std::get, which throws on another type, so
    // whoever builds a Binding must match it to method->arg.
    if (Component* c = component.get()) method->call(*c, arg);
}

std::string Binding::describe() const {
    const std::string argText = std::visit(
        [](const auto& a) -> std::string {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, std::monostate>) {
                return "";
            } else if constexpr (std::is_same_v<A, bool>) {
                return a ? "true" : "false";
            } else if constexpr (std::is_same_v<A, std::string>) {
                return a;
            } else {
                return fmt::format("{}", a);
            }
        },
        arg);
    if (method == nullptr) return fmt::format("SetActive({})", argText);
    // The method's name can still be given when the component is gone, because it belongs to the
    // class; only the class name turns into "?".
    const Component* c = component.get();
    const std::string className = c == nullptr ? "?" : c->classInfo().name();
    return fmt::format("{}.{}({})", className, method->name, argText);
}

bool EventList::add(Binding binding) {
    for (const Binding& b : bindings_) {
        // Addresses are compared with raw() because get() reads null for every destroyed target,
        // and two different dead ones would then look the same. Arguments must match in type as
        // well as value: int 1 and float 1 are two handlers.
        if (b.target.raw() == binding.target.raw() &&
            b.component.raw() == binding.component.raw() && b.method == binding.method &&
            b.arg == binding.arg) {
            return false;
        }
    }
    bindings_.push_back(std::move(binding));
    return true;
}

bool EventList::add(Component& component, std::string_view method, BindArg arg) {
    const MethodInfo* info = component.classInfo().method(method);
    // Nothing is converted here: an int for a method that takes a float is refused. Leaving the
    // argument out suits only a method without one.
    if (info == nullptr || info->arg != argKindOf(arg)) return false;
    return add(Binding{Ref<SceneObject>(component.object()), Ref<Component>(component), info,
                       std::move(arg)});
}

void EventList::invoke() const {
    // A handler may change the list (or destroy its owner), so call a copy.
    const std::vector<Binding> snapshot = bindings_;
    // Whether a target is alive is checked at its own turn, so one destroyed by an earlier handler
    // is skipped. Handlers added during the loop wait for the next invoke.
    for (const Binding& b : snapshot) b.call();
}

// --- Field readers ------------------------------------------------------------------------

double readNumber(const DataValue& v, LoadContext& ctx) {
    if (!v.isNumber()) ctx.fail("expected a number, found " + std::string(v.kindName()));
    return v.asNumber();
}

// With the key "template", both "a/b" and {"template": "a/b"} give a/b.
std::string readPath(const DataValue& v, LoadContext& ctx, const char* key) {
    if (v.isString()) return v.asString();
    if (const DataValue* inner = v.find(key); inner != nullptr && inner->isString()) {
        return inner->asString();
    }
    ctx.fail(fmt::format("expected a path or {{\"{}\": path}}, found {}", key, v.kindName()));
    return {};
}

FloatList readFloats(const DataValue& v, LoadContext& ctx, std::size_t minCount,
                     std::size_t maxCount) {
    // The cap keeps the loop below inside the fixed array of FloatList, whatever limit the caller
    // passes.
    maxCount = std::min(maxCount, FloatList::kMaxCount);
    if (!v.isList() || v.asList().size() < minCount || v.asList().size() > maxCount) {
        const auto expected = minCount == maxCount ? fmt::format("{}", minCount)
                                                   : fmt::format("{} to {}", minCount, maxCount);
        ctx.fail(fmt::format(
            "expected a list of {} numbers, found {}", expected,
            v.isList() ? fmt::format("{} items", v.asList().size()) : std::string(v.kindName())));
    }
    FloatList out;
    for (const DataValue& item : v.asList()) out.values[out.count++] = readFloat(item, ctx);
    return out;
}

float readFloat(const DataValue& v, LoadContext& ctx) {
    // The range is checked on the double, before narrowing: 1e39 is finite here but beyond the
    // largest float, about 3.4e38.
    const double n = readNumber(v, ctx);
    // Positions, sizes and masses are finite: an overflow would turn into infinity, and a
    // physics world with one infinite body stops making sense.
    if (!std::isfinite(n) || std::fabs(n) > std::numeric_limits<float>::max()) {
        ctx.fail(fmt::format("{} is not a finite number a float can hold", n));
    }
    return static_cast<float>(n);
}

DataValue dumpObjectPath(const SceneObject* object) {
    return object == nullptr ? DataValue() : DataValue(object->path());
}

void FieldCodec<int>::load(int& out, const DataValue& v, LoadContext& ctx) {
    if (!v.isInteger()) ctx.fail("expected a whole number, found " + std::string(v.kindName()));
    const double n = v.asNumber();
    // A double holds both int limits exactly, so 2147483647 passes and 2147483648 fails. The check
    // must come before the cast, which is undefined for a value outside the range.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
        ctx.fail(fmt::format("{} is out of range for a whole number", n));
    }
    out = static_cast<int>(n);
}

void FieldCodec<Color>::load(Color& out, const DataValue& v, LoadContext& ctx) {
    if (v.isString()) {
        const auto parsed = Color::fromHex(v.asString());
        if (!parsed)
            ctx.fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + v.asString() +
                     "\"");
        out = *parsed;
        return;
    }
    const auto f = readFloats(v, ctx, 3, 4);
    // Three numbers give an opaque colour: [1, 0.5, 0] is stored with alpha 1.
    out = {f[0], f[1], f[2], f.size() == 4 ? f[3] : 1.0f};
}

void FieldCodec<TemplateRef>::load(TemplateRef& out, const DataValue& v, LoadContext& ctx) {
    if (v.isNull()) {
        out = TemplateRef();
        return;
    }
    std::string path = readPath(v, ctx, "template");
    // Checked before out is assigned, so a failed check leaves the field's former value.
    ctx.checkTemplate(path);
    out = TemplateRef(std::move(path));
}

namespace {

BindArg readArg(const DataValue* v, ArgKind wanted, LoadContext& ctx, std::string_view what) {
    const auto mismatch = [&](std::string_view found) {
        ctx.fail(
            fmt::format("{} takes {}, the binding gives {}", what, argKindName(wanted), found));
    };
    // A missing argument and an explicit null count the same, and both fit only a method that
    // takes none.
    if (v == nullptr || v->isNull()) {
        if (wanted != ArgKind::None) mismatch("none");
        return {};
    }
    switch (wanted) {
        case ArgKind::None:
            mismatch(v->kindName());
            break;
        case ArgKind::Bool:
            if (!v->isBool()) mismatch(v->kindName());
            return v->asBool();
        case ArgKind::Int: {
            int i = 0;
            // Tested here first so that the message names the method; the codec then adds the
            // range check.
            if (!v->isInteger()) mismatch(v->kindName());
            FieldCodec<int>::load(i, *v, ctx);
            return i;
        }
        case ArgKind::Float:
            // Whole numbers are accepted too: 2 becomes 2.0f.
            if (!v->isNumber()) mismatch(v->kindName());
            return static_cast<float>(v->asNumber());
        case ArgKind::String:
            if (!v->isString()) mismatch(v->kindName());
            return v->asString();
    }
    return {};
}

}  // namespace

void FieldCodec<EventList>::load(EventList& out, const DataValue& v, LoadContext& ctx) {
    if (!v.isList()) ctx.fail("expected a list of bindings, found " + std::string(v.kindName()));
    // The data replaces the handlers already in the list and does not add to them.
    out.clear();
    for (const DataValue& item : v.asList()) {
        if (!item.isMap())
            ctx.fail("a binding must be an object, found " + std::string(item.kindName()));
        for (const auto& [key, value] : item.asMap()) {
            // Unknown keys are refused, so a misspelt "arg" is reported where it would otherwise
            // read as no argument.
            if (key != "target" && key != "component" && key != "method" && key != "arg") {
                ctx.fail(fmt::format("a binding has no key '{}'", key));
            }
        }
        const DataValue* target = item.find("target");
        const DataValue* component = item.find("component");
        const DataValue* method = item.find("method");
        if (target == nullptr || !target->isString()) ctx.fail("a binding needs a \"target\" path");
        if (method == nullptr || !method->isString()) ctx.fail("a binding needs a \"method\" name");
        SceneObject& object = ctx.resolveObject(target->asString());
        Binding binding;
        binding.target = &object;
        // binding.method stays null on this path, which is how call, describe and dump recognise
        // SetActive.
        if (component == nullptr) {
            if (method->asString() != "SetActive") {
                ctx.fail(
                    fmt::format("a binding without a component can only call SetActive, not {}",
                                method->asString()));
            }
            binding.arg = readArg(item.find("arg"), ArgKind::Bool, ctx, "SetActive");
        } else {
            if (!component->isString()) ctx.fail("a binding's \"component\" must be a class name");
            Component* c = object.getComponentByName(component->asString());
            if (c == nullptr) {
                ctx.fail(
                    fmt::format("object '{}' has no {}", object.path(), component->asString()));
            }
            const MethodInfo* m = c->classInfo().method(method->asString());
            if (m == nullptr) {
                ctx.fail(
                    fmt::format("{} has no method {}", component->asString(), method->asString()));
            }
            binding.component = c;
            binding.method = m;
            binding.arg = readArg(item.find("arg"), m->arg, ctx,
                                  fmt::format("{}.{}", component->asString(), m->name));
        }
        // An entry that repeats an earlier one is dropped by add without an error.
        out.add(std::move(binding));
    }
}

void FieldCodec<EventList>::remap(EventList& list, const RemapContext& map) {
    EventList mapped;
    // Works on copies and replaces the list at the end, so the loop never changes what it walks
    // over. A null from the map means the object lies outside the template, and the binding keeps
    // its original target.
    for (Binding b : list.bindings()) {
        if (SceneObject* o = b.target.get()) {
            if (SceneObject* copy = map.mapObject(o)) b.target = copy;
        }
        if (Component* c = b.component.get()) {
            if (Component* copy = map.mapComponent(c)) b.component = copy;
        }
        // Going through add again merges bindings that have become equal after mapping.
        mapped.add(std::move(b));
    }
    list = std::move(mapped);
}

// Writes the keys that load reads, for example a target path, "SetActive" and true. A destroyed
// target or component is written as null.
DataValue FieldCodec<EventList>::dump(const EventList& list) {
    DataValue::List out;
    for (const Binding& b : list.bindings()) {
        DataValue::Map entry;
        entry.emplace_back("target", dumpObjectPath(b.target.get()));
        if (b.method != nullptr) {
            const Component* c = b.component.get();
            entry.emplace_back("component",
                               c == nullptr ? DataValue() : DataValue(c->classInfo().name()));
            entry.emplace_back("method", b.method->name);
        } else {
            entry.emplace_back("method", "SetActive");
        }
        std::visit(
            [&](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                // A method without an argument gets no "arg" key at all.
                if constexpr (!std::is_same_v<A, std::monostate>)
                    entry.emplace_back("arg", DataValue(a));
            },
            b.arg);
        out.push_back(DataValue(std::move(entry)));
    }
    return out;
}

}  // namespace velmoro::engine
