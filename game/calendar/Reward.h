// Reward: one prize of the daily reward calendar, as the scene data gives it.
//
//   {"unit": "coins", "reward": 100, "sprite": "calendar/coins.png", "prefsName": "coins"}
//   {"unit": "a new car", "reward": 0, "sprite": "calendar/car.png", "prefsName": "vehicle5"}
#pragma once

#include <string>

#include "engine/core/field_codecs.h"
#include "engine/ui/sprite_ref.h"

namespace velmoro {

struct Reward {
    std::string unit;          // the kind as the player reads it; the whole text of an item prize
    int reward = 0;            // above 0: added to the key; 0 or less: an item, the key set to 1
    engine::SpriteRef sprite;  // the prize's icon
    std::string prefsName;     // the preference key that receives the prize

    friend bool operator==(const Reward&, const Reward&) = default;
};

}  // namespace velmoro

namespace velmoro::engine {

// A map of the four fields; a field left out keeps its default, any other key is an error.
template <>
struct FieldCodec<velmoro::Reward> : PlainCodec<velmoro::Reward> {
    static void load(velmoro::Reward& out, const DataValue& v, LoadContext& ctx);
    static DataValue dump(const velmoro::Reward& r);
};

}  // namespace velmoro::engine
