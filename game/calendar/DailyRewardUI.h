// DailyRewardUI: one day cell of the calendar window — the day caption, the prize's caption and
// icon, and a background tinted by the day's state.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/calendar/Reward.h"

namespace velmoro {

enum class DailyRewardState : std::int32_t {
    UNCLAIMED_AVAILABLE = 0,
    UNCLAIMED_UNAVAILABLE = 1,
    CLAIMED = 2,
};

class DailyRewardUI final : public engine::Component {
  public:
    // --- Scene data ---------------------------------------------------------------------------
    bool showRewardName = false;  // an amount is followed by the prize's kind ("100 coins")
    engine::Ref<engine::Text> textDay;
    engine::Ref<engine::Text> textReward;
    engine::Ref<engine::UiImage> imageRewardBackground;
    engine::Ref<engine::UiImage> imageReward;
    engine::Color colorClaim = engine::kWhite;      // the day that can be claimed
    engine::Color colorClaimed = engine::kWhite;    // days claimed
    engine::Color colorUnclaimed = engine::kWhite;  // days not reached yet

    // --- Set by the window --------------------------------------------------------------------
    int day = 0;  // from 1
    Reward reward;
    DailyRewardState state = DailyRewardState::UNCLAIMED_UNAVAILABLE;

    // The captions and the icon from day and reward.
    void Initialize();
    // The background's tint from state.
    void Refresh();

    static void describe(engine::ClassBuilder<DailyRewardUI>& c);
};

}  // namespace velmoro
