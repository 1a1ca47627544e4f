// TransformClip: keyframes of an object's local position and rotation over time, for the
// Animator. In scene data:
//   {"loop": true, "keys": [{"time": 0, "position": [0, 0, 0], "rotation": [0, 0, 0]},
//                           {"time": 4, "position": [0, 3, 0], "rotation": [0, 90, 0]}]}
// Times in seconds, from 0 up, each later than the one before; positions in metres and
// rotations as Euler angles in degrees, both local. A channel (position or rotation) is either
// given by every key or by none, and only given channels are animated.
#pragma once

#include <vector>

#include "engine/core/field_codecs.h"

namespace velmoro::engine {

struct TransformKey {
    float time = 0.0f;  // s
    Vec3 position{0.0f};
    Quat rotation = kQuatIdentity;
};

struct TransformClip {
    std::vector<TransformKey> keys;
    bool hasPosition = false;
    bool hasRotation = false;
    bool isLooping = false;

    // The last key's time (s).
    float duration() const { return keys.empty() ? 0.0f : keys.back().time; }
    // The pose at `seconds` from the start: the first key's before it, the last key's after the
    // end of a clip that does not loop; between keys, positions move in a straight line and
    // rotations turn along the shortest arc.
    TransformKey sample(double seconds) const;
};

template <>
struct FieldCodec<TransformClip> : PlainCodec<TransformClip> {
    static void load(TransformClip& out, const DataValue& v, LoadContext& ctx);
    static DataValue dump(const TransformClip& clip);
};

}  // namespace velmoro::engine
