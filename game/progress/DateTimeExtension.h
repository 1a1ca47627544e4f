// DateTimeExtension: stores a date as text in the preferences and reads the saved one back.
#pragma once

#include <string_view>

#include "engine/core/clock.h"

namespace velmoro::engine {
class World;
}

namespace velmoro {

// The text is the local time of the game's clock's time zone, whole seconds, in the invariant
// culture's general pattern "MM/dd/yyyy HH:mm:ss" ("12/23/2026 10:15:30"), with no zone marker:
// the form the game's saved dates have always had.
class DateTimeExtension {
  public:
    // Stores _date under Key as that text (the fraction of a second is dropped).
    static void SaveDate(engine::World& world, engine::Instant _date, std::string_view Key);

    // The date saved under "SavedDate", whatever key is passed: the game has always read that
    // one key. The clock's now when none is saved, and also when the saved text cannot be read
    // (with a warning in the log), so that a gift waiting on it falls due at once.
    static engine::Instant GetSavedDate(engine::World& world, std::string_view key);
};

}  // namespace velmoro
