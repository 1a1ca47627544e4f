// MainMenu: menu start, the garage, level selection and the menu's commands.
#include "game/menu/MainMenu.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/focus_panel.h"
#include "engine/ui/scroll_rect.h"
#include "game/ads/_ads_manager.h"
#include "game/platform_settings.h"
#include "game/progress/coins.h"
#include "game/progress/pref_keys.h"
#include "game/scene_refs.h"
#include "platform/platform_services.h"

namespace velmoro {

// Runs the menu on top of the preference store, which holds the coins, owned cars, chosen car,
// level progress and paid rewards. Start brings the scene in line with those values; the garage,
// level and reward commands then change them and adjust the affected objects. The static fields
// outlive the scene, so the chosen level and car are still there after a scene load. Playing a
// level goes from UnlockLevels, which names and binds the buttons, through _load_level, which
// reads the tapped name, to the delayed load.
int MainMenu::_current_level = 0;
int MainMenu::_current_vehicle = 0;
bool MainMenu::isMusic = true;
engine::Ref<MainMenu> MainMenu::instance;

namespace {

constexpr float kLoadDelay = 0.05f;  // s from a level tap to the gameplay scene's load
constexpr float kQuitAdDelay = 0.25f;
constexpr int kRatingReward = 500;

// Gives null when there is no live ads manager, so callers test the result before using it.
_ads_manager* ads() {
    return _ads_manager::instance.get();
}

}  // namespace

void MainMenu::describe(engine::ClassBuilder<MainMenu>& c) {
    c.field("_current_vehicle_object", &MainMenu::_current_vehicle_object)
        .field("soundOn", &MainMenu::soundOn)
        .field("SoundOff", &MainMenu::SoundOff)
        .field("next", &MainMenu::next)
        .field("prev", &MainMenu::prev)
        .field("lock_Panel", &MainMenu::lock_Panel)
        .field("level_panel", &MainMenu::level_panel)
        .field("specifications", &MainMenu::specifications)
        .field("loading_panel", &MainMenu::loading_panel)
        .field("_vehicles", &MainMenu::_vehicles)
        .field("levelButtonColor", &MainMenu::levelButtonColor)
        .field("buy_button", &MainMenu::buy_button)
        .field("select_button", &MainMenu::select_button)
        .field("rateRewardCoin", &MainMenu::rateRewardCoin)
        .field("shareRewardCoin", &MainMenu::shareRewardCoin)
        .field("CoinsText", &MainMenu::CoinsText)
        .field("completionText", &MainMenu::completionText)
        .field("levelButton", &MainMenu::levelButton)
        .field("levelTemplates", &MainMenu::levelTemplates);
    // Delayed calls and button clicks find their method by these strings. "load", "quit_ad" and
    // "_load_level" must stay spelt as the invoke and onClick.add calls below write them.
    c.method("Start", &MainMenu::Start)
        .method("_load_vehicle", &MainMenu::_load_vehicle)
        .method("UnlockLevels", &MainMenu::UnlockLevels)
        .method("_load_level", &MainMenu::_load_level)
        .method("load", &MainMenu::load)
        .method("music", &MainMenu::music)
        .method("rateUs", &MainMenu::rateUs)
        .method("More", &MainMenu::More)
        .method("zarnelAD", &MainMenu::zarnelAD)
        .method("TovrikAD", &MainMenu::TovrikAD)
        .method("rateReward", &MainMenu::rateReward)
        .method("RewardedAd", &MainMenu::RewardedAd)
        .method("bannerShow", &MainMenu::bannerShow)
        .method("QuitAd", &MainMenu::QuitAd)
        .method("quit_ad", &MainMenu::quit_ad)
        .method("quit", &MainMenu::quit);
}

// --- Menu start -------------------------------------------------------------------------------

void MainMenu::start() {
    Start();
}

void MainMenu::Start() {
    engine::PreferenceStore& prefs = world().prefs();
    const int count = carCount();

    // Set on each menu start, so code outside the menu, such as the share reward, reaches the menu
    // of the current scene.
    instance = this;
    // The car shown until now goes, and its panel with it: a menu start run again while the
    // player looks at another car would otherwise leave two panels on top of each other.
    setActive(childOf(_vehicles, _current_vehicle), false);
    setActive(childOf(specifications, _current_vehicle), false);
    // Car 0 is owned from the outset, so _load_vehicle finds its flag set and shows it as
    // selectable, not for sale.
    prefs.setInt(vehicleKey(0), 1);
    setActive(soundOn, !isMusic);
    setActive(SoundOff, isMusic);

    // Drops the car last browsed to and returns to the stored choice. _load_vehicle writes that
    // key only for a car that is bought or already owned.
    _current_vehicle = prefs.getInt(kCarsKey);
    // The count test also protects std::clamp, whose upper bound must not lie below its lower one;
    // an empty garage would make it -1.
    if (count > 0 && (_current_vehicle < 0 || _current_vehicle >= count)) {
        const int stored = _current_vehicle;
        _current_vehicle = std::clamp(_current_vehicle, 0, count - 1);
        world().log().warning(
            fmt::format("MainMenu: the stored car {} is not in the garage; showing car {}", stored,
                        _current_vehicle));
    }
    _current_vehicle_object = childOf(_vehicles, _current_vehicle);
    setActive(_current_vehicle_object, true);
    showArrows(count);
    setActive(childOf(specifications, _current_vehicle), true);
    setActive(buy_button, false);
    setActive(select_button, true);

    UnlockLevels();

    if (prefs.getInt(kRewardRateKey) == 1) setActive(rateRewardCoin, false);
    if (prefs.getInt(kShareKey) == 1) setActive(shareRewardCoin, false);

    if (_ads_manager* manager = ads()) {
        manager->_show_display_Banner_new(platform::AdPosition::Top, platform::AdSize::Banner,
                                          true);
        manager->hideBanner(false);
    }
}

void MainMenu::update() {
    // Reads the balance afresh on each update, so coins paid by other code appear without having
    // to notify the menu.
    if (CoinsText) CoinsText->text = std::to_string(world().prefs().getInt(kCoinsKey));
}

// Takes the smaller of display cars and price slots, so an index below the result is valid for
// both `_vehicles` and `currency`.
int MainMenu::carCount() const {
    return std::min(childCount(_vehicles), kCarCount);
}

// With three cars, car 0 shows only next, car 1 shows both arrows and car 2 only prev. An empty
// garage with index 0 shows neither.
void MainMenu::showArrows(int count) {
    setActive(next, _current_vehicle < count - 1);
    setActive(prev, _current_vehicle > 0);
}

// --- Garage -----------------------------------------------------------------------------------

void MainMenu::_load_vehicle(std::string name) {
    engine::PreferenceStore& prefs = world().prefs();
    const int count = carCount();
    if (count == 0) return;
    // The index is static and may come from an earlier scene, so it is brought into range before
    // it indexes `currency`, which does no bounds check.
    _current_vehicle = std::clamp(_current_vehicle, 0, count - 1);
    const int price = currency[static_cast<std::size_t>(_current_vehicle)];

    if (name == "buy") {
        // A balance equal to the price is enough: 5000 coins buy car 1 at its default price of
        // 5000 and leave 0. Refusing smaller balances keeps the subtraction below from going under
        // zero.
        if (prefs.getInt(kCoinsKey) < price) {
            setActive(lock_Panel, true);
            return;
        }
        prefs.setInt(kCarsKey, _current_vehicle);
        prefs.setInt(vehicleKey(_current_vehicle), 1);
        const int balance = prefs.getInt(kCoinsKey) - price;
        prefs.setInt(kCoinsKey, balance);
        if (CoinsText) CoinsText->text = std::to_string(balance);
        setActive(buy_button, false);
        setActive(select_button, true);
        return;
    }

    // The old car and its panel must be hidden before the index moves, because both are looked up
    // through it.
    setActive(childOf(_vehicles, _current_vehicle), false);
    setActive(childOf(specifications, _current_vehicle), false);
    // Stepping past either end stays on the same car: from car 12 of 13, next gives 13, which is
    // clamped back to 12, and the lines below show that car again.
    _current_vehicle = std::clamp(_current_vehicle + (name == "next" ? 1 : -1), 0, count - 1);
    setActive(childOf(specifications, _current_vehicle), true);
    showArrows(count);
    _current_vehicle_object = childOf(_vehicles, _current_vehicle);
    setActive(_current_vehicle_object, true);

    // For a car not owned, the stored choice is left alone, so browsing past it does not change
    // what the next menu start shows. The price label uses the new index; `price` above still
    // belongs to the car shown before the step.
    if (prefs.getInt(vehicleKey(_current_vehicle)) == 0) {
        setActive(buy_button, true);
        if (auto* label = childOf(childOf(buy_button, 0), 0)) {
            if (auto* text = label->getComponent<engine::Text>()) {
                text->text = std::to_string(currency[static_cast<std::size_t>(_current_vehicle)]);
            }
        }
        setActive(select_button, false);
        return;
    }
    // Reaching an owned car stores it as the choice at once, without waiting for the select
    // button.
    prefs.setInt(kCarsKey, _current_vehicle);
    setActive(buy_button, false);
    setActive(select_button, true);
}

// --- Levels -----------------------------------------------------------------------------------

int MainMenu::playableLevelCount() const {
    if (levelTemplates.empty()) return kLevelCount;
    const engine::SceneSource* content = world().sceneSource();
    if (content == nullptr) {
        world().log().warning(
            "MainMenu: no content to find the level templates in; no level is offered");
        return 0;
    }
    int count = 0;
    // Counting stops at the first gap: with templates 1, 2 and 4 present the result is 2, and
    // level 4 is not offered.
    while (count < kLevelCount &&
           content->hasTemplate(levelTemplates + std::to_string(count + 1))) {
        ++count;
    }
    return count;
}

void MainMenu::fillLevelPanel(int playable) {
    if (!levelButton || !level_panel) return;
    // Starts at the number of buttons already there, so a repeated menu start adds only what is
    // missing. A panel of 3 with 10 playable levels gains 7; a panel with too many keeps them.
    for (int n = childCount(level_panel); n < playable; ++n) {
        if (world().instantiate(levelButton, level_panel.get()) == nullptr) return;  // logged
    }
}

std::string MainMenu::completionFor(int levels) {
    // The division is done in float, since integer division would give 0 for any count below 500.
    // For 125 levels the share is 0.25 and the text shows %25, as the format drops trailing zeros.
    const float percent = static_cast<float>(levels) / static_cast<float>(kLevelCount) * 100.0f;
    return fmt::format("<size=20 >%{:.7g}</size> \nCOMPLETED", percent);
}

void MainMenu::UnlockLevels() {
    const int playable = playableLevelCount();
    fillLevelPanel(playable);
    // Counted after the filling, so that newly created buttons are numbered, named and bound as
    // well.
    const int count = childCount(level_panel);
    const int levels = world().prefs().getInt(kLevelsKey);

    for (int n = 0; n < count; ++n) {
        engine::SceneObject* button = childOf(level_panel, n);
        if (auto* label = childOf(childOf(button, 2), 0)) {
            if (auto* text = label->getComponent<engine::Text>())
                text->text = std::to_string(n + 1);
        }
        // The name carries the index from 0 while the label counts from 1: child 4 is named "4"
        // and reads "5". _load_level parses this name, so the two must change together.
        button->setName(std::to_string(n));
        if (auto* widget = button->getComponent<engine::Button>()) {
            widget->onClick.add(*this, "_load_level");
        }
    }

    // Only buttons of levels the gameplay scene can play are ever unlocked or highlighted.
    const int offered = std::min({kLevelCount, count, playable});
    // The bound includes `levels` itself, which opens the next level to play: with 3 stored and 10
    // offered, children 0 to 3 are unlocked, which are levels 1 to 4. Nothing here locks a button
    // again.
    for (int n = 0; n <= levels && n < offered; ++n) {
        engine::SceneObject* button = childOf(level_panel, n);
        if (auto* widget = button->getComponent<engine::Button>()) widget->isInteractable = true;
        setActive(childOf(button, 1), false);
    }

    // When the stored progress has reached the last offered level there is no newer one to
    // highlight: 10 stored with 10 offered skips this block.
    if (levels < offered) {
        if (engine::SceneObject* newest = childOf(level_panel, levels)) {
            if (auto* widget = newest->getComponent<engine::Button>()) {
                widget->setNormalColor(levelButtonColor);
            }
        }
    }
    // The keyboard's focus opens the list on the newest playable level.
    if (auto* panel =
            level_panel ? level_panel->getComponentInParent<engine::FocusPanel>() : nullptr) {
        // Unlike the highlight, the focus falls back to the last offered button: 10 stored with 10
        // offered selects child 9.
        if (engine::SceneObject* newest = childOf(level_panel, std::min(levels, offered - 1))) {
            panel->firstSelected = newest->getComponent<engine::Button>();
        }
    }

    if (engine::SceneObject* view = level_panel ? level_panel->parent() : nullptr) {
        if (auto* scroll = view->getComponentInParent<engine::ScrollRect>()) {
            // No progress gives 1.0 and 125 levels give 0.75. The divisor stays at kLevelCount
            // even when the panel holds fewer buttons.
            scroll->setVerticalNormalizedPosition(1.0f - static_cast<float>(levels) /
                                                             static_cast<float>(kLevelCount));
        }
    }

    if (completionText) completionText->text = completionFor(levels);
}

void MainMenu::_load_level() {
    auto* events = world().subsystem<engine::EventSystem>();
    // The same handler is bound to each level button and takes no argument, so the event system's
    // current selection tells which one was tapped.
    engine::SceneObject* tapped = events != nullptr ? events->currentSelectedObject() : nullptr;
    if (tapped == nullptr) return;
    const std::string& name = tapped->name();
    int n = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), n);
    // The whole name must be a number: "4" passes, while "4a", "-1" and an empty name are refused.
    // The largest int is refused too, because adding 1 to it below would overflow.
    if (error != std::errc() || end != name.data() + name.size() || n < 0 ||
        n == std::numeric_limits<int>::max()) {
        world().log().warning("MainMenu: '" + name + "' is not a level button");
        return;
    }
    _current_level = n + 1;
    setActive(loading_panel, true);
    world().log().info(std::to_string(_current_level));
    // The load is put off instead of run here, so the loading panel is already active before the
    // scene change begins.
    invoke("load", kLoadDelay);
}

void MainMenu::load() {
    const int scene = world().activeSceneIndex() + 1;
    const engine::SceneSource* scenes = world().sceneSource();
    if (scenes == nullptr || !scenes->sceneName(scene)) {
        // Loading it would end the run; the player stays in the menu instead.
        world().log().warning(fmt::format("MainMenu: there is no scene {} to go to", scene));
        // Takes back the panel that _load_level showed, which would otherwise stay over the menu.
        setActive(loading_panel, false);
        return;
    }
    // Restores normal speed first, so the gameplay scene does not begin under a scale left over
    // from before.
    world().time().setTimeScale(1.0f);
    world().loadScene(scene);
}

// --- Commands ---------------------------------------------------------------------------------

void MainMenu::music() {
    // Flipped before anything else, because the audio pause and both icons below are set from the
    // new value.
    isMusic = !isMusic;
    if (auto* audio = world().subsystem<engine::AudioSystem>()) audio->setPaused(!isMusic);
    setActive(soundOn, !isMusic);
    setActive(SoundOff, isMusic);
}

void MainMenu::openUrl(const std::string& url) {
    if (auto* services = world().subsystem<platform::PlatformServices>()) {
        services->urlOpener().openUrl(url);
    }
}

void MainMenu::rateUs() {
    openUrl(storeDetailsUrl(kAppPackageId));
}

void MainMenu::More() {
    openUrl(std::string(kDeveloperPageUrl));
}

void MainMenu::zarnelAD() {
    openUrl(storeDetailsUrl(kZarnelPackageId));
}

void MainMenu::TovrikAD() {
    openUrl(storeDetailsUrl(kTovrikPackageId));
}

void MainMenu::rateReward() {
    engine::PreferenceStore& prefs = world().prefs();
    // The stored flag limits the payment to one time: the first call adds 500 coins and sets it,
    // and later calls go straight to the store page. Start reads the same flag to keep the badge
    // hidden.
    if (prefs.getInt(kRewardRateKey) == 0) {
        prefs.setInt(kCoinsKey, addCoins(prefs.getInt(kCoinsKey), kRatingReward));
        setActive(rateRewardCoin, false);
        prefs.setInt(kRewardRateKey, 1);
    }
    rateUs();
}

void MainMenu::RewardedAd() {
    if (_ads_manager* manager = ads()) manager->_show_rewarded_video_display();
}

void MainMenu::bannerShow(bool show) {
    _ads_manager* manager = ads();
    if (manager == nullptr) return;
    if (show) {
        manager->_show_display_Banner_new(platform::AdPosition::Top, platform::AdSize::Banner,
                                          false);
    } else {
        manager->hideBanner(false);
    }
}

void MainMenu::QuitAd() {
    // Only schedules the ad; ending the app is left to a separate call of quit.
    invoke("quit_ad", kQuitAdDelay);
}

void MainMenu::quit_ad() {
    if (_ads_manager* manager = ads()) manager->quit_ad();
}

void MainMenu::quit() {
    world().quit();
}

}  // namespace velmoro
