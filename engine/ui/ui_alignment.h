// Alignment: where text sits in its rect, and where a grid puts its block of cells. Scene data
// writes it as "upper-left", "upper-center", ..., "lower-right".
#pragma once

#include <array>
#include <span>

#include "engine/ui/named_enum_codec.h"

namespace velmoro::engine {

enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// 0 left, 0.5 centre, 1 right.
inline float horizontalFactor(Alignment a) {
    return static_cast<float>(static_cast<int>(a) % 3) * 0.5f;
}
// 0 top, 0.5 middle, 1 bottom.
inline float verticalFactor(Alignment a) {
    return static_cast<float>(static_cast<int>(a) / 3) * 0.5f;
}

inline std::span<const EnumName<Alignment>> alignmentNames() {
    static constexpr std::array<EnumName<Alignment>, 9> kNames{{
        {Alignment::UpperLeft, "upper-left"},
        {Alignment::UpperCenter, "upper-center"},
        {Alignment::UpperRight, "upper-right"},
        {Alignment::MiddleLeft, "middle-left"},
        {Alignment::MiddleCenter, "middle-center"},
        {Alignment::MiddleRight, "middle-right"},
        {Alignment::LowerLeft, "lower-left"},
        {Alignment::LowerCenter, "lower-center"},
        {Alignment::LowerRight, "lower-right"},
    }};
    return kNames;
}

template <>
struct FieldCodec<Alignment> : NamedEnumCodec<Alignment, alignmentNames> {};

}  // namespace velmoro::engine
