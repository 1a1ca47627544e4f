// oneDayReward: the daily gift's countdown routine and its payment.
#include "game/menu/oneDayReward.h"

#include <chrono>
#include <cstdint>
#include <utility>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/button.h"
#include "game/progress/DateTimeExtension.h"
#include "game/progress/coins.h"
#include "game/progress/pref_keys.h"

namespace velmoro {
namespace {

// Locks the gift button until a saved moment, shows the time left, and pays coins on a click. At
// start the routine CheckTimer reads the saved moment and compares it with the clock; while time
// is left it refreshes the text, then it unlocks the button. A click on GetReward saves a new
// moment, restarts the routine and pays. The saved date is the only link between the two, so it
// has to be written before the routine reads it.
constexpr std::string_view kCollect = "Collect Reward";
constexpr std::string_view kCollectNow = "Collect Reward!!";

// A local date and time laid out on a plain timeline, so that two of them subtract as the
// clock shows them (a change of the UTC offset in between does not count).
std::chrono::sys_time<engine::Microseconds> onLocalTimeline(engine::Instant instant) {
    using namespace std::chrono;
    const engine::LocalDateTime local = engine::toLocal(instant);
    const sys_days day = year{local.year} / month{static_cast<unsigned>(local.month)} /
                         std::chrono::day{static_cast<unsigned>(local.day)};
    return day + hours{local.hour} + minutes{local.minute} + seconds{local.second} +
           microseconds{local.microsecond};
}


}  // namespace

void oneDayReward::describe(engine::ClassBuilder<oneDayReward>& c) {
    c.field("txt_timer", &oneDayReward::txt_timer)
        .field("RewardButton", &oneDayReward::RewardButton);
    c.method("GetReward", &oneDayReward::GetReward);
}

std::string oneDayReward::countdownText(engine::Microseconds span) {
    using namespace std::chrono;
    // Each part truncates toward zero, so a span just below zero shows as it is ("0:0:0").
    const auto hoursPart = duration_cast<hours>(span).count() % 24;
    // The remainder drops what the larger part already shows: 3909 s is 65 whole minutes, so 1
    // hour, 5 minutes and 9 seconds, shown as "1:5:9".
    const auto minutesPart = duration_cast<minutes>(span).count() % 60;
    const auto secondsPart = duration_cast<seconds>(span).count() % 60;
    return fmt::format("{}:{}:{}", hoursPart, minutesPart, secondsPart);
}

void oneDayReward::start() {
    startRoutine(CheckTimer());
}

engine::Microseconds oneDayReward::remainingNow() const {
    // Positive while the gift is still to come: due at 10:15:30 with the clock at 09:10:21 leaves
    // 1 h 5 min 9 s. Zero or less means it is due.
    return onLocalTimeline(SavedTime) - onLocalTimeline(world().clock().now());
}

void oneDayReward::setInteractable(bool isInteractable) const {
    if (!RewardButton) return;
    if (auto* button = RewardButton->getComponent<engine::Button>()) {
        button->isInteractable = isInteractable;
    }
}

void oneDayReward::setText(std::string text) const {
    if (txt_timer) txt_timer->text = std::move(text);
}

engine::Routine oneDayReward::CheckTimer() {
    SavedTime = DateTimeExtension::GetSavedDate(world(), kSavedDateKey);
    RemaningTime = remainingNow();
    if (RemaningTime > engine::Microseconds::zero()) {
        setInteractable(false);
    } else {
        setInteractable(true);
        setText(std::string(kCollect));
    }

    while (RemaningTime > engine::Microseconds::zero()) {
        // Taken from the clock on every pass rather than counted down, so uneven waits add up to
        // no error. The loop tests the value of the previous pass, so a pass that finds no time
        // left still shows it and waits once more before the button unlocks.
        RemaningTime = remainingNow();
        setText(countdownText(RemaningTime));
        co_await engine::seconds(kRefreshSeconds);
    }

    if (RewardButton) RewardButton->setActive(true);
    setInteractable(true);
    setText(std::string(kCollectNow));
    world().log().info("oneDayReward: the daily gift is ready to collect");
}

void oneDayReward::GetReward() {
    engine::World& w = world();
    DateTimeExtension::SaveDate(w, w.clock().now() + std::chrono::minutes(kIntervalMinutes),
                                kSavedDateKey);
    // A countdown still waiting would otherwise run on beside the new one, both writing the same
    // fields and text.
    stopAllRoutines();
    startRoutine(CheckTimer());
    engine::PreferenceStore& prefs = w.prefs();
    prefs.setInt(kCoinsKey, addCoins(prefs.getInt(kCoinsKey), kGift));
}

}  // namespace velmoro
