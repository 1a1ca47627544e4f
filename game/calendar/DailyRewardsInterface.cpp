// The calendar window: its cells, buttons, countdown and prize panel.
#include "game/calendar/DailyRewardsInterface.h"

#include <chrono>
#include <cstdint>
#include <utility>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/event_system.h"
#include "game/menu/MainMenu.h"
#include "game/progress/coins.h"
#include "game/progress/pref_keys.h"
#include "game/scene_refs.h"

namespace velmoro {
namespace {

// Shows the state of the DailyRewards component on the same object and passes the player's button
// presses to it. start builds one cell per reward and wires the buttons; from then on update moves
// the calendar's clock and refreshes the countdown each frame. A claim takes a round trip: claim
// calls ClaimPrize on the calendar, and OnClaimPrize pays the prize when the onClaimPrize event
// arrives. UpdateUI redraws cells and buttons from the calendar's own fields, so the window keeps
// no second record of what was claimed. readyToClaim holds the countdown still once it has run
// out.
void setActive(const engine::Ref<engine::Button>& button, bool active) {
    if (button) button->object().setActive(active);
}

}  // namespace

void DailyRewardsInterface::describe(engine::ClassBuilder<DailyRewardsInterface>& c) {
    c.field("canvas", &DailyRewardsInterface::canvas)
        .field("dailyRewardTemplate", &DailyRewardsInterface::dailyRewardTemplate)
        .field("isDebug", &DailyRewardsInterface::isDebug)
        .field("panelDebug", &DailyRewardsInterface::panelDebug)
        .field("buttonAdvanceDay", &DailyRewardsInterface::buttonAdvanceDay)
        .field("buttonAdvanceHour", &DailyRewardsInterface::buttonAdvanceHour)
        .field("buttonReset", &DailyRewardsInterface::buttonReset)
        .field("buttonReloadScene", &DailyRewardsInterface::buttonReloadScene)
        .field("panelReward", &DailyRewardsInterface::panelReward)
        .field("textReward", &DailyRewardsInterface::textReward)
        .field("buttonCloseReward", &DailyRewardsInterface::buttonCloseReward)
        .field("imageReward", &DailyRewardsInterface::imageReward)
        .field("buttonClaim", &DailyRewardsInterface::buttonClaim)
        .field("buttonClose", &DailyRewardsInterface::buttonClose)
        .field("buttonCloseWindow", &DailyRewardsInterface::buttonCloseWindow)
        .field("textTimeDue", &DailyRewardsInterface::textTimeDue)
        .field("dailyRewardsGroup", &DailyRewardsInterface::dailyRewardsGroup)
        .field("readyToClaim", &DailyRewardsInterface::readyToClaim);
    // wire hands these method names to the buttons as plain strings, so a name changed here must
    // be changed in start as well.
    c.method("OnClaimPrize", &DailyRewardsInterface::OnClaimPrize)
        .method("UpdateUI", &DailyRewardsInterface::UpdateUI)
        .method("CheckTimeDifference", &DailyRewardsInterface::CheckTimeDifference)
        .method("SnapToReward", &DailyRewardsInterface::SnapToReward)
        .method("claim", &DailyRewardsInterface::claim)
        .method("closeRewardPanel", &DailyRewardsInterface::closeRewardPanel)
        .method("closeWindow", &DailyRewardsInterface::closeWindow)
        .method("advanceDay", &DailyRewardsInterface::advanceDay)
        .method("advanceHour", &DailyRewardsInterface::advanceHour)
        .method("resetCalendar", &DailyRewardsInterface::resetCalendar)
        .method("reloadScene", &DailyRewardsInterface::reloadScene);
}

// The calendar is looked up here because onEnable needs the reference to subscribe. Without a
// calendar the other methods find a null reference and skip their calendar work.
void DailyRewardsInterface::awake() {
    setActive(canvas, false);
    dailyRewards = getComponent<DailyRewards>();
    if (!dailyRewards) {
        world().log().warning(
            fmt::format("DailyRewardsInterface: {} has no DailyRewards; the window shows nothing",
                        object().path()));
    }
}

void DailyRewardsInterface::onEnable() {
    DailyRewards* calendar = dailyRewards.get();
    if (calendar == nullptr) return;
    // Both handlers are tied to lifetimeWatch(), and onDisable passes the same watch to take them
    // off again, so no separate subscription handles are kept.
    calendar->onClaimPrize.subscribe(lifetimeWatch(), [this](int day) { OnClaimPrize(day); });
    calendar->onInitialize.subscribe(lifetimeWatch(), [this](bool error, std::string message) {
        OnInitialize(error, std::move(message));
    });
}

void DailyRewardsInterface::onDisable() {
    DailyRewards* calendar = dailyRewards.get();
    if (calendar == nullptr) return;
    calendar->onClaimPrize.unsubscribe(lifetimeWatch());
    calendar->onInitialize.unsubscribe(lifetimeWatch());
}

// The cells must exist before the closing UpdateUI, which gets its answer by walking
// dailyRewardsUI: with an empty list it finds no available day and hides the claim button.
void DailyRewardsInterface::start() {
    buildCells();
    if (panelDebug) panelDebug->setActive(isDebug);
    // UpdateUI decides this button's state below, but returns early without a calendar; the button
    // then stays hidden.
    setActive(buttonClose, false);
    wire(buttonClaim, "claim");
    wire(buttonCloseReward, "closeRewardPanel");
    wire(buttonClose, "closeWindow");
    wire(buttonCloseWindow, "closeWindow");
    wire(buttonAdvanceDay, "advanceDay");
    wire(buttonAdvanceHour, "advanceHour");
    wire(buttonReset, "resetCalendar");
    wire(buttonReloadScene, "reloadScene");
    UpdateUI();
}

// Days count from 1, so the loop runs from 1 to count inclusive and GetReward is given the day,
// not an index into rewards.
void DailyRewardsInterface::buildCells() {
    const DailyRewards* calendar = dailyRewards.get();
    if (calendar == nullptr) return;
    if (!dailyRewardTemplate || !dailyRewardsGroup) {
        world().log().warning(fmt::format(
            "DailyRewardsInterface: {} needs a dailyRewardTemplate and a dailyRewardsGroup for "
            "its day cells",
            object().path()));
        return;
    }
    const int count = static_cast<int>(calendar->rewards.size());
    for (int day = 1; day <= count; ++day) {
        engine::SceneObject& cell =
            world().instantiate(*dailyRewardTemplate, &dailyRewardsGroup->object());
        // Turns the copy on explicitly, so the template itself may be kept inactive in the scene.
        cell.setActive(true);
        cell.transform().setLocalScale({1.0f, 1.0f, 0.0f});
        DailyRewardUI* ui = cell.getComponent<DailyRewardUI>();
        if (ui == nullptr) {
            world().log().warning(
                fmt::format("DailyRewardsInterface: the day cell {} has no DailyRewardUI",
                            dailyRewardTemplate->path()));
            // Each cell is a copy of the same template, so the next one would lack the component
            // too: the copy is removed and building stops after one warning.
            world().destroy(cell);
            return;
        }
        ui->day = day;
        ui->reward = calendar->GetReward(day);
        ui->Initialize();
        dailyRewardsUI.emplace_back(ui);
        // The last day's item (a car) gets a big icon.
        if (day == count && ui->reward.reward == 0 && ui->imageReward) {
            ui->imageReward->transform().setLocalScale({2.0f, 2.0f, 2.0f});
        }
    }
}

void DailyRewardsInterface::wire(const engine::Ref<engine::Button>& button, const char* method) {
    if (button) button->onClick.add(*this, method);
}

// The clock moves first, so that the countdown is worked out after this frame's step.
void DailyRewardsInterface::update() {
    DailyRewards* calendar = dailyRewards.get();
    if (calendar == nullptr) return;
    calendar->TickTime();
    CheckTimeDifference();
}

void DailyRewardsInterface::UpdateUI() {
    DailyRewards* calendar = dailyRewards.get();
    if (calendar == nullptr) return;
    // Must come before the loop, which compares each cell with the availableReward and lastReward
    // this check leaves behind.
    calendar->CheckRewards();
    bool isRewardAvailableNow = false;
    for (const engine::Ref<DailyRewardUI>& cell : dailyRewardsUI) {
        DailyRewardUI* ui = cell.get();
        if (ui == nullptr) continue;
        // The available day is tested first because it can also lie above lastReward. With
        // lastReward 2 and availableReward 3, days 1 and 2 become claimed, day 3 available, and
        // day 4 onward unavailable; in the other order day 3 would be unavailable too.
        if (ui->day == calendar->availableReward) {
            ui->state = DailyRewardState::UNCLAIMED_AVAILABLE;
            isRewardAvailableNow = true;
        } else if (ui->day > calendar->lastReward) {
            ui->state = DailyRewardState::UNCLAIMED_UNAVAILABLE;
        } else {
            ui->state = DailyRewardState::CLAIMED;
        }
        ui->Refresh();
    }
    setActive(buttonClaim, isRewardAvailableNow);
    setActive(buttonClose, !isRewardAvailableNow);
    // With nothing to claim the text is left alone, since CheckTimeDifference writes the countdown
    // there.
    if (isRewardAvailableNow) {
        SnapToReward();
        setTimeDue("You can claim your reward!");
    }
}

void DailyRewardsInterface::CheckTimeDifference() {
    const DailyRewards* calendar = dailyRewards.get();
    // Without the readyToClaim test, a countdown at or below zero would run UpdateUI and a layout
    // pass every frame until the claim.
    if (readyToClaim || calendar == nullptr) return;
    const engine::Microseconds left = calendar->GetTimeDifference();
    if (left.count() <= 0) {
        readyToClaim = true;
        UpdateUI();
        SnapToReward();
        return;
    }
    setTimeDue(
        fmt::format("Come back in <size=45><color=orange>{0}</color></size> for your next reward",
                    DailyRewardsCore::GetFormattedTime(left)));
}

void DailyRewardsInterface::SnapToReward() {
    if (auto* events = world().subsystem<engine::EventSystem>()) events->refreshLayout(world());
}

void DailyRewardsInterface::OnInitialize(bool error, std::string /*message*/) {
    // After an error the canvas is not touched, so it stays hidden as awake left it.
    if (error) return;
    UpdateUI();
    setActive(canvas, world().prefs().getInt(kLevelsKey) > 0);
    // UpdateUI may have laid things out while the canvas was still hidden, so the layout is
    // repeated now that its visibility is settled. The check that follows fills in the countdown
    // without waiting for the next frame.
    SnapToReward();
    CheckTimeDifference();
}

void DailyRewardsInterface::OnClaimPrize(int day) {
    const DailyRewards* calendar = dailyRewards.get();
    if (calendar == nullptr) return;
    setActive(panelReward, true);
    const Reward prize = calendar->GetReward(day);
    if (imageReward) imageReward->sprite = prize.sprite;
    engine::PreferenceStore& prefs = world().prefs();
    // An amount is added to what the key already holds, while an item only sets its key to 1, so
    // winning the same item twice changes nothing. Either way the store is written before the menu
    // is started again below.
    if (prize.reward >= 1) {
        if (textReward)
            textReward->text = fmt::format("You got {0} {1}!", prize.reward, prize.unit);
        prefs.setInt(prize.prefsName, addCoins(prefs.getInt(prize.prefsName), prize.reward));
    } else {
        if (textReward) textReward->text = fmt::format("You got {0}!", prize.unit);
        prefs.setInt(prize.prefsName, 1);
    }
    // The garage shows the prize at once: the coins, the car owned, the badges, the levels.
    if (MainMenu* menu = MainMenu::instance.get()) menu->Start();
}

void DailyRewardsInterface::claim() {
    if (DailyRewards* calendar = dailyRewards.get()) calendar->ClaimPrize();
    // Lets CheckTimeDifference count down to the next prize. If the time left is still zero or
    // less, the next frame sets the flag again.
    readyToClaim = false;
    UpdateUI();
}

void DailyRewardsInterface::closeRewardPanel() {
    setActive(panelReward, false);
    if (const DailyRewards* calendar = dailyRewards.get()) setActive(canvas, calendar->keepOpen);
}

void DailyRewardsInterface::closeWindow() {
    setActive(canvas, false);
}

void DailyRewardsInterface::advanceDay() {
    // The shift is kept in debugTime and adds up over presses: three days and two hours on make 74
    // hours. The clock value now is not changed here.
    if (DailyRewards* calendar = dailyRewards.get()) calendar->debugTime += std::chrono::hours(24);
    UpdateUI();
}

void DailyRewardsInterface::advanceHour() {
    if (DailyRewards* calendar = dailyRewards.get()) calendar->debugTime += std::chrono::hours(1);
    UpdateUI();
}

void DailyRewardsInterface::resetCalendar() {
    if (DailyRewards* calendar = dailyRewards.get()) {
        calendar->Reset();
        calendar->debugTime = engine::Microseconds(0);
        calendar->lastRewardTime = DailyRewards::kEarliestDate;
    }
    // The cells are not redrawn here. Clearing the flag lets the next update run
    // CheckTimeDifference, which calls UpdateUI if no time is left.
    readyToClaim = false;
}

void DailyRewardsInterface::reloadScene() {
    world().loadScene(world().activeSceneIndex());
}

void DailyRewardsInterface::setTimeDue(std::string text) {
    if (textTimeDue) textTimeDue->text = std::move(text);
}

}  // namespace velmoro
