// Bounded<T, B>: a number (or vector of numbers) that scene data must give inside a range, so
// that a negative mass or a zero-sized box fails the load naming the field.
#pragma once

#include <cmath>
#include <string>
#include <type_traits>

#include <fmt/format.h>

#include "engine/core/field_codecs.h"

namespace velmoro::engine {

enum class Bound {
    Positive,     // > 0
    NonNegative,  // >= 0
    Unit,         // 0 ... 1
};

// Reads and converts like a plain T; only scene data is checked. Code that assigns an
// out-of-range value gets it clamped where the physics uses it.
template <class T, Bound B>
struct Bounded {
    constexpr Bounded(T v = T{}) : value(v) {}  // NOLINT(google-explicit-constructor)
    // Built like a T from its parts: box.size = {1.0f, 2.0f, 1.0f}.
    template <class... Parts>
    requires(sizeof...(Parts) > 1 &&
             std::is_constructible_v<T, Parts...>) constexpr Bounded(Parts... parts)
        : value(parts...) {}                        // NOLINT(google-explicit-constructor)
    constexpr operator T() const { return value; }  // NOLINT(google-explicit-constructor)
    T value;
};

using PositiveFloat = Bounded<float, Bound::Positive>;
using NonNegativeFloat = Bounded<float, Bound::NonNegative>;
using UnitFloat = Bounded<float, Bound::Unit>;
using PositiveVec3 = Bounded<Vec3, Bound::Positive>;

constexpr bool isInBound(float v, Bound b) {
    switch (b) {
        case Bound::Positive:
            return v > 0.0f;
        case Bound::NonNegative:
            return v >= 0.0f;
        case Bound::Unit:
            return v >= 0.0f && v <= 1.0f;
    }
    return false;
}

constexpr const char* boundText(Bound b) {
    switch (b) {
        case Bound::Positive:
            return "greater than 0";
        case Bound::NonNegative:
            return "0 or more";
        case Bound::Unit:
            return "between 0 and 1";
    }
    return "";
}

template <class T, Bound B>
struct FieldCodec<Bounded<T, B>> : PlainCodec<Bounded<T, B>> {
    static void load(Bounded<T, B>& out, const DataValue& v, LoadContext& ctx) {
        T read{};
        FieldCodec<T>::load(read, v, ctx);
        if constexpr (std::is_same_v<T, float>) {
            if (!std::isfinite(read) || !isInBound(read, B)) {
                ctx.fail(fmt::format("must be {}, found {}", boundText(B), read));
            }
        } else {
            for (int i = 0; i < T::length(); ++i) {
                if (!std::isfinite(read[i]) || !isInBound(read[i], B)) {
                    ctx.fail(fmt::format("every component must be {}, found [{}, {}, {}]",
                                         boundText(B), read.x, read.y, read.z));
                }
            }
        }
        out = read;
    }
    static DataValue dump(const Bounded<T, B>& b) { return FieldCodec<T>::dump(b.value); }
};

}  // namespace velmoro::engine
