// The calendar's clock and the way to reach the calendar.
#include "game/calendar/DailyRewardsCore.h"

#include <chrono>

#include <fmt/format.h>

#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "game/calendar/DailyRewards.h"

namespace velmoro {
namespace {

// The calendar found by the first ask; null again once it has gone.
engine::Ref<DailyRewards> remembered;

}  // namespace

void DailyRewardsCore::describe(engine::ClassBuilder<DailyRewardsCore>& c) {
    c.field("isErrorConnect", &DailyRewardsCore::isErrorConnect)
        .field("errorMessage", &DailyRewardsCore::errorMessage)
        .field("isInitialized", &DailyRewardsCore::isInitialized);
}

void DailyRewardsCore::InitializeDate() {
    now = world().clock().now();
    isInitialized = true;
}

void DailyRewardsCore::RefreshTime() {
    now = world().clock().now();
}

void DailyRewardsCore::TickTime() {
    if (!isInitialized) return;
    // The world moves its clock on by every frame's unscaled time before anything runs.
    now = world().clock().now();
}

std::string DailyRewardsCore::GetFormattedTime(engine::Microseconds span) {
    using namespace std::chrono;
    const auto hours = duration_cast<std::chrono::hours>(span).count() % 24;
    const auto minutes = duration_cast<std::chrono::minutes>(span).count() % 60;
    const auto seconds = duration_cast<std::chrono::seconds>(span).count() % 60;
    return fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds);
}

DailyRewards* DailyRewardsCore::instance(engine::World& world) {
    if (!remembered) remembered = world.findComponent<DailyRewards>();
    return remembered.get();
}

void DailyRewardsCore::onApplicationPause(bool isPaused) {
    if (!isPaused) RefreshTime();
}

}  // namespace velmoro
