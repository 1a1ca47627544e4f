// Fuzzes the date texts the game reads: the calendar's round-trip form, the daily gift's saved
// date, the command line's --clock and a script's clock moves. None may fail; a round-trip
// text that reads formats back to one that reads the same instant.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/prefs/memory_store.h"
#include "game/calendar/round_trip_date.h"
#include "game/progress/DateTimeExtension.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmoro;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto instant = parseRoundTrip(text)) {
        if (parseRoundTrip(formatRoundTrip(*instant)) != instant) std::abort();
    }
    if (const auto local = engine::parseIsoLocal(text)) engine::fromLocal(*local);
    engine::parseClockMove(text);

    static engine::MemoryPreferenceStore prefs;
    static engine::World* world = [] {
        auto* w = new engine::World;
        w->setPrefs(&prefs);
        w->log().setEchoToStderr(false);
        return w;
    }();
    prefs.setString("SavedDate", text);
    DateTimeExtension::GetSavedDate(*world, "SavedDate");
    return 0;
}
