// DailyRewardsCore: the base of the daily reward calendar — its clock, the start-up error
// switch and the initialisation event, and the class-wide way to reach the calendar.
#pragma once

#include <string>

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "game/calendar/calendar_event.h"

namespace velmoro {

class DailyRewards;

class DailyRewardsCore : public engine::Component {
  public:
    // --- Scene data ---------------------------------------------------------------------------
    bool isErrorConnect = false;  // true: initialisation reports errorMessage instead of checking
    std::string errorMessage;

    // The calendar's clock: the local clock's now, set at initialisation and kept by TickTime.
    engine::Instant now{};
    // Raised at the end of initialisation: (error, message).
    CalendarEvent<bool, std::string> onInitialize;
    bool isInitialized = false;

    void InitializeDate();  // now = the local clock's now; isInitialized
    void RefreshTime();     // now = the local clock's now
    // Once initialised, moves now on with the local clock: by the last frame's unscaled
    // duration, and by any move of the clock itself (a script's or the command line's).
    void TickTime();
    // The span's hours, minutes and seconds components, two digits each ("23:59:59"); whole
    // days are not shown.
    static std::string GetFormattedTime(engine::Microseconds span);

    // The calendar of the loaded scenes, looked up the first time it is asked for and then
    // remembered while it lives; null when the scenes hold none.
    static DailyRewards* instance(engine::World& world);

    static void describe(engine::ClassBuilder<DailyRewardsCore>& c);

  protected:
    // Resumed from pause: the clock is read again.
    void onApplicationPause(bool isPaused) override;
};

}  // namespace velmoro
