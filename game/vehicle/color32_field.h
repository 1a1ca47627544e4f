// Paint tables in scene data: colours with 8 bits per channel, written like any colour field
// ("#RRGGBB", "#RRGGBBAA" or channels in 0..1, rounded to the nearest byte).
#pragma once

#include <fmt/format.h>

#include "engine/core/field_codecs.h"
#include "engine/math/color.h"

namespace velmoro::engine {

template <>
struct FieldCodec<Color32> : PlainCodec<Color32> {
    static void load(Color32& out, const DataValue& v, LoadContext& ctx) {
        Color read;
        FieldCodec<Color>::load(read, v, ctx);
        out = Color32::fromColor(read);
    }
    static DataValue dump(const Color32& c) {
        return fmt::format("#{:02X}{:02X}{:02X}{:02X}", c.r, c.g, c.b, c.a);
    }
};

}  // namespace velmoro::engine
