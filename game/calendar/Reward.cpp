// Reading a calendar prize from scene data.
#include "game/calendar/Reward.h"

#include <fmt/format.h>

namespace velmoro::engine {

// Converts a calendar prize between scene data and Reward. load goes through the map key by key
// and hands each value to the codec of its field's type, while dump writes the same four keys that
// load accepts.
void FieldCodec<velmoro::Reward>::load(velmoro::Reward& out, const DataValue& v, LoadContext& ctx) {
    if (!v.isMap()) ctx.fail(fmt::format("expected a prize object, found {}", v.kindName()));
    // Filled aside and moved into out at the end, so a field left out gets Reward's default and
    // not whatever out held before.
    velmoro::Reward read;
    for (const auto& [key, value] : v.asMap()) {
        if (key == "unit") {
            FieldCodec<std::string>::load(read.unit, value, ctx);
        } else if (key == "reward") {
            FieldCodec<int>::load(read.reward, value, ctx);
        } else if (key == "sprite") {
            FieldCodec<SpriteRef>::load(read.sprite, value, ctx);
        } else if (key == "prefsName") {
            FieldCodec<std::string>::load(read.prefsName, value, ctx);
        } else {
            ctx.fail(fmt::format("a prize has no '{}' (it has unit, reward, sprite and prefsName)",
                                 key));
        }
    }
    // Catches both a key left out and one given as empty text.
    if (read.prefsName.empty()) ctx.fail("a prize needs the prefsName of the key it pays into");
    out = std::move(read);
}

DataValue FieldCodec<velmoro::Reward>::dump(const velmoro::Reward& r) {
    return DataValue::Map{{"unit", r.unit},
                          {"reward", r.reward},
                          {"sprite", FieldCodec<SpriteRef>::dump(r.sprite)},
                          {"prefsName", r.prefsName}};
}

}  // namespace velmoro::engine
