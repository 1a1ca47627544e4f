// DailyRewardsInterface: the calendar window — one cell per day, the claim and close buttons,
// the countdown to the next prize, the prize panel that pays a claimed prize, and the debug
// controls. It sits on the object of the calendar (DailyRewards), before it, so that it is
// subscribed when the calendar raises onInitialize; `canvas` is a child of that object, or
// hiding it would stop the window's own callbacks.
//
// The window opens by itself at initialisation only for a player with a level done ("levels"
// above 0); the menu opens it again by showing `canvas`.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/calendar/DailyRewardUI.h"
#include "game/calendar/DailyRewards.h"

namespace velmoro {

class DailyRewardsInterface final : public engine::Component {
  public:
    // --- Scene data ---------------------------------------------------------------------------
    engine::Ref<engine::SceneObject> canvas;  // the window; hidden when the object is created
    engine::Ref<engine::SceneObject> dailyRewardTemplate;  // a day cell with a DailyRewardUI
    bool isDebug = false;                                  // shows panelDebug
    engine::Ref<engine::SceneObject> panelDebug;           // optional
    engine::Ref<engine::Button> buttonAdvanceDay;          // optional debug controls
    engine::Ref<engine::Button> buttonAdvanceHour;
    engine::Ref<engine::Button> buttonReset;
    engine::Ref<engine::Button> buttonReloadScene;
    engine::Ref<engine::SceneObject> panelReward;  // shown after a claim
    engine::Ref<engine::Text> textReward;
    engine::Ref<engine::Button> buttonCloseReward;
    engine::Ref<engine::UiImage> imageReward;
    engine::Ref<engine::Button> buttonClaim;  // shown only while a day is available
    engine::Ref<engine::Button> buttonClose;  // shown only while none is
    engine::Ref<engine::Button> buttonCloseWindow;
    engine::Ref<engine::Text> textTimeDue;                   // the countdown, or the claim prompt
    engine::Ref<engine::GridLayoutGroup> dailyRewardsGroup;  // parent of the day cells

    // --- State --------------------------------------------------------------------------------
    bool readyToClaim = false;  // the countdown has run out; it waits for a claim or a reset
    std::vector<engine::Ref<DailyRewardUI>> dailyRewardsUI;  // the day cells, day 1 first
    engine::Ref<DailyRewards> dailyRewards;                  // the calendar on this object

    // The calendar's events.
    void OnClaimPrize(int day);  // shows the prize panel and pays the prize
    void OnInitialize(bool error, std::string message);

    // The cells' states, the claim and close buttons and the prompt, from a fresh check.
    void UpdateUI();
    // The countdown; once it has run out, UpdateUI.
    void CheckTimeDifference();
    // Lays the widgets out at once, so that their places on screen are current.
    void SnapToReward();

    // --- The buttons ---------------------------------------------------------------------------
    void claim();             // buttonClaim
    void closeRewardPanel();  // buttonCloseReward: the window stays open only with keepOpen
    void closeWindow();       // buttonClose, buttonCloseWindow
    void advanceDay();        // debug: the calendar's clock a day on
    void advanceHour();       // debug: an hour on
    void resetCalendar();     // debug: forgets every claim
    void reloadScene();       // debug

    static void describe(engine::ClassBuilder<DailyRewardsInterface>& c);

  protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    // Builds the cells and wires the buttons.
    void start() override;
    void update() override;

  private:
    void buildCells();
    void wire(const engine::Ref<engine::Button>& button, const char* method);
    void setTimeDue(std::string text);
};

}  // namespace velmoro
