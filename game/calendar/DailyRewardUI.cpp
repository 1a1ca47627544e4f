// A day cell's captions, icon and tint.
#include "game/calendar/DailyRewardUI.h"

#include <fmt/format.h>

namespace velmoro {

// Turns a day cell's data into what its widgets show: Initialize builds the captions and icon from
// the day and its prize, and Refresh picks the background tint from the state. Neither watches the
// fields, so a changed day or prize appears only after another Initialize, and a changed state
// only after another Refresh. A widget reference that is not set is passed over.
void DailyRewardUI::describe(engine::ClassBuilder<DailyRewardUI>& c) {
    c.field("showRewardName", &DailyRewardUI::showRewardName)
        .field("textDay", &DailyRewardUI::textDay)
        .field("textReward", &DailyRewardUI::textReward)
        .field("imageRewardBackground", &DailyRewardUI::imageRewardBackground)
        .field("imageReward", &DailyRewardUI::imageReward)
        .field("colorClaim", &DailyRewardUI::colorClaim)
        .field("colorClaimed", &DailyRewardUI::colorClaimed)
        .field("colorUnclaimed", &DailyRewardUI::colorUnclaimed)
        .field("day", &DailyRewardUI::day)
        .field("reward", &DailyRewardUI::reward)
        .field("state", &DailyRewardUI::state);
    c.method("Initialize", &DailyRewardUI::Initialize).method("Refresh", &DailyRewardUI::Refresh);
}

void DailyRewardUI::Initialize() {
    if (textDay) textDay->text = fmt::format("Day {}", day);
    if (textReward) {
        // An amount below 1 means a prize without a count: its unit stands alone, whatever
        // showRewardName says. An amount of 100 with unit "coins" reads "100 coins" or just "100".
        if (reward.reward < 1) {
            textReward->text = reward.unit;
        } else if (showRewardName) {
            textReward->text = fmt::format("{} {}", reward.reward, reward.unit);
        } else {
            textReward->text = fmt::format("{}", reward.reward);
        }
    }
    if (imageReward) imageReward->sprite = reward.sprite;
}

void DailyRewardUI::Refresh() {
    if (!imageRewardBackground) return;
    switch (state) {
        case DailyRewardState::CLAIMED:
            imageRewardBackground->color = colorClaimed;
            break;
        case DailyRewardState::UNCLAIMED_UNAVAILABLE:
            imageRewardBackground->color = colorUnclaimed;
            break;
        case DailyRewardState::UNCLAIMED_AVAILABLE:
            imageRewardBackground->color = colorClaim;
            break;
    }
}

}  // namespace velmoro
