// oneDayReward: the menu's daily gift. Its button pays 500 coins and then stays locked for
// 24 hours, with a countdown "h:m:s" in its text until the gift is due again.
//
// The due moment is kept under "SavedDate" (DateTimeExtension), so it survives scene loads
// and restarts; a player who never collected a gift has one due at once, and so does one
// whose saved date cannot be read. The countdown runs as the routine CheckTimer, refreshed
// once a second of scaled time, and ends when the gift is due. The button's click is wired
// in scene data to GetReward, which does not test the time itself: the button is
// interactable only while a gift is due.
#pragma once

#include <string>

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text.h"

namespace velmoro {

class oneDayReward final : public engine::Component {
  public:
    static constexpr int kIntervalMinutes = 1440;  // between two gifts
    static constexpr int kGift = 500;              // coins
    static constexpr float kRefreshSeconds = 1.0f;

    // --- Scene data ---------------------------------------------------------------------------
    engine::Ref<engine::Text> txt_timer;            // the countdown or the collect prompt
    engine::Ref<engine::SceneObject> RewardButton;  // carries the gift's Button

    // --- Kept by CheckTimer while it runs ---------------------------------------------------
    engine::Instant SavedTime;             // when the next gift is due
    engine::Microseconds RemaningTime{0};  // SavedTime - now, on the local clock's values

    // The gift button's click: the next gift is due in 24 h, the countdown starts afresh and
    // 500 coins are added to "coins".
    void GetReward();

    // A span as the countdown shows it: hours (0..23, whole days left out), minutes and
    // seconds, in plain digits without leading zeros ("23:59:59", "1:5:9").
    static std::string countdownText(engine::Microseconds span);

    static void describe(engine::ClassBuilder<oneDayReward>& c);

  protected:
    void start() override;

  private:
    engine::Routine CheckTimer();
    // SavedTime - now, taken on the local date-and-time values alone.
    engine::Microseconds remainingNow() const;
    void setInteractable(bool isInteractable) const;
    void setText(std::string text) const;
};

}  // namespace velmoro
