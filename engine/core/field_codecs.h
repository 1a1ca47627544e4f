// How the field types components publish are read from scene data, fixed up when a template is
// copied, and written for tree dumps.
//
// Scene-data forms:
//   bool, int, float, text     true, 3, 0.5, "text"
//   Vec2 / Vec3 / Vec4         [x, y] / [x, y, z] / [x, y, z, w]
//   Quat                       [x, y, z]: Euler angles in degrees
//   Color                      [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA"
//   enums                      their number
//   Ref<SceneObject>, Ref<Transform>, Ref<SomeComponent>
//                              "path" or {"ref": "path"}; null for none. A path is from the
//                              file's roots in a scene, from the root in a template; "." is the
//                              object itself and "./a/b" a path below it; "/" a template's root.
//   TemplateRef                "cars/car0" or {"template": "cars/car0"}
//   EventList                  [{"target": "path", "component": "Class", "method": "name",
//                                "arg": value}, ...]; no component: the target's SetActive(arg)
//   std::vector<T>             a list of T
#pragma once

#include <array>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/template_ref.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace velmoro::engine {

// Shared readers, so that messages read the same everywhere.
double readNumber(const DataValue& v, LoadContext& ctx);
// A number that a float holds as a finite value; anything else fails.
float readFloat(const DataValue& v, LoadContext& ctx);
std::string readPath(const DataValue& v, LoadContext& ctx, const char* key);
// Up to four numbers read from a list (a vector, a rotation, a colour), kept without an
// allocation: scene data holds thousands of them.
struct FloatList {
    static constexpr std::size_t kMaxCount = 4;
    std::array<float, kMaxCount> values{};
    std::size_t count = 0;

    float operator[](std::size_t i) const { return values[i]; }
    std::size_t size() const { return count; }
};
// A list of minCount to maxCount (at most FloatList::kMaxCount) floats.
FloatList readFloats(const DataValue& v, LoadContext& ctx, std::size_t minCount,
                     std::size_t maxCount);
DataValue dumpObjectPath(const SceneObject* object);

template <class T>
struct PlainCodec {
    static void remap(T&, const RemapContext&) {}
};

template <>
struct FieldCodec<bool> : PlainCodec<bool> {
    static void load(bool& out, const DataValue& v, LoadContext& ctx) {
        if (!v.isBool()) ctx.fail("expected true or false, found " + std::string(v.kindName()));
        out = v.asBool();
    }
    static DataValue dump(const bool& b) { return b; }
};

template <>
struct FieldCodec<int> : PlainCodec<int> {
    static void load(int& out, const DataValue& v, LoadContext& ctx);
    static DataValue dump(const int& i) { return i; }
};

template <>
struct FieldCodec<float> : PlainCodec<float> {
    static void load(float& out, const DataValue& v, LoadContext& ctx) {
        out = readFloat(v, ctx);
    }
    static DataValue dump(const float& f) { return f; }
};

template <>
struct FieldCodec<std::string> : PlainCodec<std::string> {
    static void load(std::string& out, const DataValue& v, LoadContext& ctx) {
        if (!v.isString()) ctx.fail("expected a text, found " + std::string(v.kindName()));
        out = v.asString();
    }
    static DataValue dump(const std::string& s) { return s; }
};

template <>
struct FieldCodec<Vec2> : PlainCodec<Vec2> {
    static void load(Vec2& out, const DataValue& v, LoadContext& ctx) {
        const auto f = readFloats(v, ctx, 2, 2);
        out = {f[0], f[1]};
    }
    static DataValue dump(const Vec2& v) { return DataValue::List{v.x, v.y}; }
};

template <>
struct FieldCodec<Vec3> : PlainCodec<Vec3> {
    static void load(Vec3& out, const DataValue& v, LoadContext& ctx) {
        const auto f = readFloats(v, ctx, 3, 3);
        out = {f[0], f[1], f[2]};
    }
    static DataValue dump(const Vec3& v) { return DataValue::List{v.x, v.y, v.z}; }
};

template <>
struct FieldCodec<Vec4> : PlainCodec<Vec4> {
    static void load(Vec4& out, const DataValue& v, LoadContext& ctx) {
        const auto f = readFloats(v, ctx, 4, 4);
        out = {f[0], f[1], f[2], f[3]};
    }
    static DataValue dump(const Vec4& v) { return DataValue::List{v.x, v.y, v.z, v.w}; }
};

template <>
struct FieldCodec<Quat> : PlainCodec<Quat> {
    static void load(Quat& out, const DataValue& v, LoadContext& ctx) {
        const auto f = readFloats(v, ctx, 3, 3);
        out = quatFromEuler({f[0], f[1], f[2]});
    }
    static DataValue dump(const Quat& q) { return FieldCodec<Vec3>::dump(eulerFromQuat(q)); }
};

template <>
struct FieldCodec<Color> : PlainCodec<Color> {
    static void load(Color& out, const DataValue& v, LoadContext& ctx);
    static DataValue dump(const Color& c) { return DataValue::List{c.r, c.g, c.b, c.a}; }
};

template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> : PlainCodec<E> {
    static void load(E& out, const DataValue& v, LoadContext& ctx) {
        int raw = 0;
        FieldCodec<int>::load(raw, v, ctx);
        out = static_cast<E>(raw);
    }
    static DataValue dump(const E& e) { return static_cast<int>(e); }
};

template <class T>
struct FieldCodec<Ref<T>> {
    static void load(Ref<T>& out, const DataValue& v, LoadContext& ctx) {
        if (v.isNull()) {
            out = nullptr;
            return;
        }
        SceneObject& target = ctx.resolveObject(readPath(v, ctx, "ref"));
        if constexpr (std::is_same_v<T, SceneObject>) {
            out = &target;
        } else if constexpr (std::is_same_v<T, Transform>) {
            out = &target.transform();
        } else {
            T* component = target.getComponent<T>();
            if (component == nullptr) {
                ctx.fail("object '" + target.path() + "' has no " + classInfoOf<T>().name());
            }
            out = component;
        }
    }
    static void remap(Ref<T>& ref, const RemapContext& map) {
        T* target = ref.get();
        if (target == nullptr) return;
        if constexpr (std::is_same_v<T, SceneObject>) {
            if (SceneObject* copy = map.mapObject(target)) ref = copy;
        } else if constexpr (std::is_same_v<T, Transform>) {
            if (SceneObject* copy = map.mapObject(&target->object())) ref = &copy->transform();
        } else {
            if (Component* copy = map.mapComponent(target)) ref = static_cast<T*>(copy);
        }
    }
    static DataValue dump(const Ref<T>& ref) {
        const T* target = ref.get();
        if (target == nullptr) return nullptr;
        if constexpr (std::is_same_v<T, SceneObject>) {
            return dumpObjectPath(target);
        } else {
            return dumpObjectPath(&target->object());
        }
    }
};

template <>
struct FieldCodec<TemplateRef> : PlainCodec<TemplateRef> {
    static void load(TemplateRef& out, const DataValue& v, LoadContext& ctx);
    static DataValue dump(const TemplateRef& t) {
        return t.empty() ? DataValue() : DataValue(t.path());
    }
};

template <>
struct FieldCodec<EventList> {
    static void load(EventList& out, const DataValue& v, LoadContext& ctx);
    static void remap(EventList& list, const RemapContext& map);
    static DataValue dump(const EventList& list);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void load(std::vector<T>& out, const DataValue& v, LoadContext& ctx) {
        if (!v.isList()) ctx.fail("expected a list, found " + std::string(v.kindName()));
        out.clear();
        out.reserve(v.asList().size());
        for (const DataValue& item : v.asList()) {
            T value{};
            FieldCodec<T>::load(value, item, ctx);
            out.push_back(std::move(value));
        }
    }
    static void remap(std::vector<T>& values, const RemapContext& map) {
        for (T& value : values) FieldCodec<T>::remap(value, map);
    }
    static DataValue dump(const std::vector<T>& values) {
        DataValue::List list;
        list.reserve(values.size());
        for (const T& value : values) list.push_back(FieldCodec<T>::dump(value));
        return list;
    }
};

}  // namespace velmoro::engine
