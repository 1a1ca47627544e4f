// SpriteRef: a scene-data field that names a PNG under content/sprites ("ui/coin.png"), checked
// when the scene data is read; empty for none.
#pragma once

#include <string>

#include "engine/core/field_codecs.h"

namespace velmoro::engine {

struct SpriteRef {
    std::string path;  // relative to content/sprites

    bool empty() const { return path.empty(); }
    friend bool operator==(const SpriteRef&, const SpriteRef&) = default;
};

// Reads null or a path; fails for a path that is not a relative .png path, and, when the world
// loads from a content folder, for a file that is missing or not a readable image.
template <>
struct FieldCodec<SpriteRef> : PlainCodec<SpriteRef> {
    static void load(SpriteRef& out, const DataValue& v, LoadContext& ctx);
    static DataValue dump(const SpriteRef& s) {
        return s.empty() ? DataValue() : DataValue(s.path);
    }
};

}  // namespace velmoro::engine
