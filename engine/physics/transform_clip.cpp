// Transform clips: reading them from scene data and sampling them.
#include "engine/physics/transform_clip.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace velmoro::engine {

// Turns scene data into a checked list of keys, samples it at a given time and writes it back out.
// Loading enforces the strictly rising key times that sampling relies on for its search and its
// division. The two channel flags are set from the first key on loading and decide which channels
// are written again; sampling does not look at them and fills both position and rotation.
TransformKey TransformClip::sample(double seconds) const {
    if (keys.empty()) return {};
    double t = seconds;
    const double length = duration();
    // With keys from 0 to 4 s, 9 s wraps to 1 s and exactly 4 s wraps to 0. Negative times count
    // as 0, and a clip of zero length skips the division.
    if (isLooping && length > 0.0) t = std::fmod(std::max(t, 0.0), length);
    if (t <= keys.front().time) return keys.front();
    if (t >= keys.back().time) return keys.back();
    // The returns above leave t strictly between the first and last key, so next has a key before
    // it and is never the end. For keys at 0 and 4 s, t = 1 gives f = 0.25.
    const auto next = std::upper_bound(
        keys.begin(), keys.end(), t, [](double at, const TransformKey& k) { return at < k.time; });
    const TransformKey& a = *(next - 1);
    const TransformKey& b = *next;
    const float f = static_cast<float>((t - a.time) / (b.time - a.time));
    return TransformKey{static_cast<float>(t), glm::mix(a.position, b.position, f),
                        slerp(a.rotation, b.rotation, f)};
}

void FieldCodec<TransformClip>::load(TransformClip& out, const DataValue& v, LoadContext& ctx) {
    if (!v.isMap())
        ctx.fail(fmt::format("expected a clip {{\"loop\", \"keys\"}}, found {}", v.kindName()));
    for (const auto& [key, value] : v.asMap()) {
        if (key != "loop" && key != "keys") ctx.fail(fmt::format("a clip has no '{}'", key));
    }
    // Filled apart from out, which is assigned only once every key has passed.
    TransformClip clip;
    if (const DataValue* loop = v.find("loop")) FieldCodec<bool>::load(clip.isLooping, *loop, ctx);
    const DataValue* keys = v.find("keys");
    if (keys == nullptr || !keys->isList() || keys->asList().empty()) {
        // The list is read right after this, so the code relies on fail not returning.
        ctx.fail("a clip needs \"keys\": a list of at least one key");
    }
    const auto& list = keys->asList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const DataValue& k = list[i];
        if (!k.isMap())
            ctx.fail(fmt::format("key {} must be an object, found {}", i, k.kindName()));
        for (const auto& [name, value] : k.asMap()) {
            if (name != "time" && name != "position" && name != "rotation") {
                ctx.fail(fmt::format("key {} has no '{}'", i, name));
            }
        }
        const DataValue* time = k.find("time");
        if (time == nullptr) ctx.fail(fmt::format("key {} needs a \"time\"", i));
        TransformKey made;
        FieldCodec<float>::load(made.time, *time, ctx);
        const float earliest = clip.keys.empty() ? 0.0f : clip.keys.back().time;
        // Equal times are refused too, as they would make the divisor in sample zero. NaN fails
        // either comparison.
        const bool isInOrder = clip.keys.empty() ? made.time >= 0.0f : made.time > earliest;
        if (!std::isfinite(made.time) || !isInOrder) {
            ctx.fail(
                fmt::format("key {} has time {}: times start at 0 or later and each comes "
                            "after the one before",
                            i, made.time));
        }
        const DataValue* position = k.find("position");
        const DataValue* rotation = k.find("rotation");
        if (i == 0) {
            // The first key settles the channels for the whole clip; later keys are compared with
            // it.
            clip.hasPosition = position != nullptr;
            clip.hasRotation = rotation != nullptr;
        } else if ((position != nullptr) != clip.hasPosition ||
                   (rotation != nullptr) != clip.hasRotation) {
            ctx.fail(
                fmt::format("key {} gives other channels than key 0: every key gives the "
                            "same of \"position\" and \"rotation\"",
                            i));
        }
        if (position != nullptr) FieldCodec<Vec3>::load(made.position, *position, ctx);
        if (rotation != nullptr) FieldCodec<Quat>::load(made.rotation, *rotation, ctx);
        clip.keys.push_back(made);
    }
    out = std::move(clip);
}

DataValue FieldCodec<TransformClip>::dump(const TransformClip& clip) {
    DataValue::List keys;
    for (const TransformKey& k : clip.keys) {
        DataValue::Map key{{"time", k.time}};
        // A channel the clip lacks is left out, not written as its default, so loading the result
        // gives the same flags.
        if (clip.hasPosition) key.emplace_back("position", FieldCodec<Vec3>::dump(k.position));
        if (clip.hasRotation) key.emplace_back("rotation", FieldCodec<Quat>::dump(k.rotation));
        keys.emplace_back(std::move(key));
    }
    return DataValue::Map{{"loop", clip.isLooping}, {"keys", std::move(keys)}};
}

}  // namespace velmoro::engine
