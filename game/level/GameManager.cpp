// GameManager: level start, the clock and controls, the outcome of a level and its commands.
#include "game/level/GameManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "game/ads/_ads_manager.h"
#include "game/level/level_rules.h"
#include "game/menu/MainMenu.h"
#include "game/platform_settings.h"
#include "game/progress/coins.h"
#include "game/progress/pref_keys.h"
#include "game/scene_refs.h"
#include "platform/platform_services.h"

namespace velmoro {

// Runs one gameplay level from spawn to exit. awake spawns the level and then the car, and update
// advances the clock, the drive hint and the button steering. Complete and Fail each start a chain
// of delayed calls, looked up by published name: the panel 3 s later, then its ad 0.15 s after
// that. _buttons handles pausing and leaving. The level choice lives in MainMenu's statics, so
// reloading the same scene after changing it plays another level.
engine::Ref<GameManager> GameManager::_instance;
GameManager::Control GameManager::control_type = GameManager::Control::IsSteering;
// These three are class-wide and would carry a held pedal or reverse gear into the next scene, so
// awake resets them. control_type is left alone there, which keeps the player's scheme from level
// to level.
bool GameManager::accelerate = false;
bool GameManager::brake = false;
bool GameManager::gear = true;
bool GameManager::isPauseAD = true;
bool GameManager::isDesktopMode = true;

namespace {

constexpr float kPanelDelay = 3.0f;  // s from the outcome to its panel
constexpr float kAdDelay = 0.15f;    // s from a panel (or "pause") to its ad
// The share of the remaining distance covered per second: at 60 frames per second one frame closes
// 4/60, about 6.7 %, of the gap to the target.
constexpr float kSteerRate = 4.0f;   // of the button steering, per second

// An unset reference is skipped, so a scene that lacks one of these texts still plays. play does
// the same for sounds.
void setText(const engine::Ref<engine::Text>& text, std::string value) {
    if (text) text->text = std::move(value);
}

void play(const engine::Ref<engine::AudioSource>& sound) {
    if (sound) sound->play();
}

// The whole number a text shows, or none when it shows something else.
std::optional<int> readInt(const engine::Ref<engine::Text>& text) {
    if (!text) return std::nullopt;
    const std::string& s = text->text;
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars stops at the first character that does not fit, so the end check rejects a text
    // such as "12s". An empty text already fails with an error.
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// The template `chosen` names in `list`, whose first entry is number `first`. A choice outside
// the list (a scene loaded without the menu) is moved to the nearest entry and written back, so
// that the rewards and keys follow the level really played. Null for an empty list.
const engine::TemplateRef* pickTemplate(engine::Log& log,
                                        const std::vector<engine::TemplateRef>& list, int& chosen,
                                        int first, std::string_view what) {
    if (list.empty()) {
        log.warning(fmt::format("GameManager: the scene lists no {} templates", what));
        return nullptr;
    }
    // With 20 levels counted from 1 the last is 20; with 3 cars counted from 0 it is 2. A level
    // choice of 0 becomes 1 and one of 21 becomes 20, and subtracting `first` turns the number
    // into a list index.
    const int last = first + static_cast<int>(list.size()) - 1;
    if (chosen < first || chosen > last) {
        const int wanted = chosen;
        chosen = std::clamp(chosen, first, last);
        log.warning(
            fmt::format("GameManager: there is no {0} {1}; playing {0} {2}", what, wanted, chosen));
    }
    return &list[static_cast<std::size_t>(chosen - first)];
}

// The ad manager is in every scene that loads no later than the menu; a gameplay scene loaded
// on its own may run without one, and then plays on without ads.
_ads_manager* ads() {
    return _ads_manager::instance.get();
}

void showBannerAtTop() {
    if (_ads_manager* manager = ads()) {
        manager->_show_display_Banner_new(platform::AdPosition::Top, platform::AdSize::Banner,
                                          false);
    }
}

void hideBanner() {
    if (_ads_manager* manager = ads()) manager->hideBanner(false);
}

}  // namespace

void GameManager::describe(engine::ClassBuilder<GameManager>& c) {
    // The strings are the names by which scene data reaches the fields. The static members are not
    // listed, so a scene cannot preset them.
    c.field("_vehicles", &GameManager::_vehicles)
        .field("level_number", &GameManager::level_number)
        .field("_HUD", &GameManager::_HUD)
        .field("_HUD_Tut", &GameManager::_HUD_Tut)
        .field("_loading_panel", &GameManager::_loading_panel)
        .field("_level_pause_panel", &GameManager::_level_pause_panel)
        .field("_level_complete_panel", &GameManager::_level_complete_panel)
        .field("_level_fail_panel", &GameManager::_level_fail_panel)
        .field("rateUsPanel", &GameManager::rateUsPanel)
        .field("isCompleted", &GameManager::isCompleted)
        .field("isFailed", &GameManager::isFailed)
        .field("_camera", &GameManager::_camera)
        .field("alert_material", &GameManager::alert_material)
        .field("prop_material", &GameManager::prop_material)
        .field("gearImage", &GameManager::gearImage)
        .field("gearImage2", &GameManager::gearImage2)
        .field("Levels", &GameManager::Levels)
        .field("Cars", &GameManager::Cars)
        .field("steering_wheel", &GameManager::steering_wheel)
        .field("steering_wheel2", &GameManager::steering_wheel2)
        .field("ControlsUI", &GameManager::ControlsUI)
        .field("CoinText", &GameManager::CoinText)
        .field("TotalCoinText", &GameManager::TotalCoinText)
        .field("adButton", &GameManager::adButton)
        .field("_level_number_canvas", &GameManager::_level_number_canvas)
        .field("secs", &GameManager::secs)
        .field("secsText", &GameManager::secsText)
        .field("CompleteSecsText", &GameManager::CompleteSecsText)
        .field("CompleteSecsRewardText", &GameManager::CompleteSecsRewardText)
        .field("TotalRewardText", &GameManager::TotalRewardText)
        .field("level_temp", &GameManager::level_temp)
        .field("failReasonText", &GameManager::failReasonText)
        .field("driveHint", &GameManager::driveHint)
        .field("crashSound", &GameManager::crashSound)
        .field("blastSound", &GameManager::blastSound)
        .field("finishSound", &GameManager::finishSound)
        .field("coinsSound", &GameManager::coinsSound)
        .field("_current_axis_value", &GameManager::_current_axis_value);
    // invoke and cancelInvoke look methods up by these strings. Renaming CompleteDelay,
    // CompleteAd, FailDelay, FailAd or pause_ad here means changing the matching calls below too.
    c.method("_accelerate", &GameManager::_accelerate)
        .method("_brake", &GameManager::_brake)
        .method("_gear", &GameManager::_gear)
        .method("GetLR", &GameManager::GetLR)
        .method("ChangeControl", &GameManager::ChangeControl)
        .method("timescale", &GameManager::timescale)
        .method("Complete", &GameManager::Complete)
        .method("CompleteDelay", &GameManager::CompleteDelay)
        .method("CompleteAd", &GameManager::CompleteAd)
        .method("rateUs", &GameManager::rateUs)
        .method("rateUsNow", &GameManager::rateUsNow)
        .method("Fail", &GameManager::Fail)
        .method("FailDelay", &GameManager::FailDelay)
        .method("FailAd", &GameManager::FailAd)
        .method("pause_ad", &GameManager::pause_ad)
        .method("_buttons", &GameManager::_buttons)
        .method("Reward1", &GameManager::Reward1)
        .method("Reward2", &GameManager::Reward2)
        .method("zarnelAD", &GameManager::zarnelAD);
}

// --- Level start ------------------------------------------------------------------------------

void GameManager::awake() {
    accelerate = false;
    brake = false;
    gear = true;
    _instance = this;

    // The level goes first because spawnCar searches the world for the Spawn_Point that the level
    // brings along.
    spawnLevel();
    spawnCar();

    if (auto* audio = world().subsystem<engine::AudioSystem>())
        audio->setPaused(!MainMenu::isMusic);
    showSchemePanels();
    hideBanner();
    // Sent after spawnLevel, which may have corrected _current_level, so the event carries the
    // number of the level really played.
    recordLevelEvent("level_start");
}

void GameManager::spawnLevel() {
    const engine::TemplateRef* level =
        pickTemplate(world().log(), Levels, MainMenu::_current_level, 1, "level");
    if (level == nullptr) return;
    engine::SceneObject* copy = world().instantiate(*level);
    if (copy == nullptr) return;  // the world has logged why
    level_temp = copy;
    copy->setActive(true);
}

void GameManager::spawnCar() {
    const engine::TemplateRef* car =
        pickTemplate(world().log(), Cars, MainMenu::_current_vehicle, 0, "car");
    if (car == nullptr) return;

    // These defaults, the origin and no rotation, stand when no Spawn_Point is found.
    engine::Vec3 position{0.0f};
    engine::Quat rotation = engine::kQuatIdentity;
    if (engine::SceneObject* spawn = world().find("Spawn_Point")) {
        spawn->transform().detach();
        position = spawn->transform().position();
        rotation = spawn->transform().rotation();
    } else {
        world().log().warning(
            "GameManager: the level has no Spawn_Point; the car starts at the "
            "world's origin");
    }
    engine::SceneObject* copy = world().instantiate(*car, position, rotation);
    if (copy == nullptr) return;
    // Stays unset when no car could be spawned, which is why setCarAudioPaused checks it first.
    _vehicles = copy;
    copy->transform().setPositionAndRotation(position, rotation);
}

// Each case sets just the panels it names: under IsButtons child 2, and under steering child 1,
// keep the active state the scene gave them. ChangeControl differs in hiding all three first.
void GameManager::showSchemePanels() {
    switch (control_type) {
        case Control::IsButtons:
            setActive(childOf(ControlsUI, 0), false);
            setActive(childOf(ControlsUI, 1), true);
            break;
        case Control::IsTilt:
            // Tilting is the steering: the wheel beside the tilt panel would be a second,
            // dead control.
            setActive(childOf(ControlsUI, 0), false);
            setActive(childOf(ControlsUI, 1), false);
            setActive(childOf(ControlsUI, 2), true);
            setActive(childOf(_HUD, 1), false);
            break;
        default:
            setActive(childOf(ControlsUI, 2), false);
            setActive(childOf(ControlsUI, 0), true);
            break;
    }
}

void GameManager::recordLevelEvent(const char* name) {
    // Without platform services the event is dropped and the level plays on.
    if (auto* services = world().subsystem<platform::PlatformServices>()) {
        services->analytics().customEvent(name, {{"level_index", MainMenu::_current_level}});
    }
}

// --- Every frame ------------------------------------------------------------------------------

void GameManager::update() {
    const float dt = world().time().deltaTime();
    const bool isPauseShown = _level_pause_panel && _level_pause_panel->activeSelf();
    // Testing the panel, and not just the time scale, matters because time keeps running for 0.15
    // s between "pause" and pause_ad. The outcome flags stop the clock too, so secs holds the
    // final time while the panels come up.
    if (!isCompleted && !isFailed && !isPauseShown) {
        secs += dt;
        // The clock shows whole seconds: its text is made again only when they change.
        const float shownSecond = std::floor(secs);
        // clockSecond_ starts as NaN, which equals nothing, so the first frame always writes.
        // After that, going from 12.99 to 13.01 writes and 13.01 to 13.03 does not. A different
        // text object also forces a write; clockShownIn_ is compared but never dereferenced.
        if (shownSecond != clockSecond_ || secsText.get() != clockShownIn_) {
            clockSecond_ = shownSecond;
            clockShownIn_ = secsText.get();
            setText(secsText, clockText(secs));
        }
    }
    fadeHint();
    if (control_type == Control::IsButtons) {
        // Moves a fraction of the way to the target: from 0 towards 1 at 60 frames per second the
        // value goes 0.067, then 0.129. The clamp makes a frame longer than 0.25 s land on the
        // target instead of overshooting it. At time scale 0 the step is 0 and the value holds.
        const float t = std::clamp(kSteerRate * dt, 0.0f, 1.0f);
        _current_axis_value += (axisValue - _current_axis_value) * t;
    }
}

void GameManager::fadeHint() {
    if (!driveHint) return;
    // At 3 s the quotient is 3 and clamps to fully visible; at 5.4 s it is 0.6; from 6 s on it is
    // 0. Because it follows secs, the fade stands still while the pause panel is shown.
    driveHint->alpha = std::clamp((kHintSeconds + kHintFadeSeconds - secs) / kHintFadeSeconds,
                                  0.0f, 1.0f);
}

void GameManager::hideHint() {
    // fadeHint goes on setting alpha after the level ends, but that cannot show the hint again
    // once its object is inactive.
    if (driveHint) driveHint->object().setActive(false);
}

// --- Controls ---------------------------------------------------------------------------------

void GameManager::_accelerate(bool value) {
    accelerate = value;
}

void GameManager::_brake(bool value) {
    brake = value;
}

void GameManager::_gear() {
    gear = !gear;
    // The sizes are checked separately, so a scene with one image or none can still change gear.
    if (!gearImage.empty()) setActive(gearImage[0], gear);
    if (gearImage.size() > 1) setActive(gearImage[1], !gear);
}

void GameManager::GetLR(int value) {
    // Stores just the target; update moves _current_axis_value towards it, so pressing and
    // releasing both steer gradually.
    axisValue = static_cast<float>(value);
}

void GameManager::ChangeControl(int value) {
    for (int i = 0; i < 3; ++i) setActive(childOf(ControlsUI, i), false);
    const Control scheme = value == 1   ? Control::IsButtons
                           : value == 2 ? Control::IsTilt
                                        : Control::IsSteering;
    // The enum value doubles as the child index, so reordering Control or the children of
    // ControlsUI breaks this.
    setActive(childOf(ControlsUI, static_cast<int>(scheme)), true);
    control_type = scheme;
}

void GameManager::timescale(int value) {
    world().time().setTimeScale(static_cast<float>(value));
}

// --- Outcome ----------------------------------------------------------------------------------

void GameManager::Complete() {
    setActive(_HUD, false);
    hideHint();
    play(finishSound);
    // CompleteDelay waits in scaled time, so a time scale still at 0 would keep the complete panel
    // from appearing.
    timescale(1);

    engine::PreferenceStore& prefs = world().prefs();
    const int level = MainMenu::_current_level;
    // kLevelsKey holds the highest level recorded as done: with 4 stored, level 5 is a first
    // completion and a replay of level 3 is not. Reward1 raises the key, not this method.
    const bool isFirst = prefs.getInt(kLevelsKey) < level;
    const LevelReward reward = levelReward(level, isFirst, secs);
    setText(CompleteSecsRewardText, std::to_string(reward.timeBonus));
    // Reward2 reads this text back as its amount, so it has to stay a bare whole number without a
    // label or separators.
    setText(TotalRewardText, std::to_string(reward.total()));

    const std::int32_t coins = addCoins(prefs.getInt(kCoinsKey), reward.total());
    prefs.setInt(kCoinsKey, coins);
    setActive(adButton, isFirst);
    setText(CoinText, std::to_string(reward.base));
    setText(TotalCoinText, std::to_string(coins));

    const std::string time = clockText(secs);
    setText(CompleteSecsText, time);
    // Levels count from 1 and their keys from 0, so level 1 is stored under levelKey(0). The guard
    // keeps out a level below 1, which can remain when Levels is empty and nothing corrected the
    // choice.
    if (level >= 1) prefs.setString(levelKey(level - 1), time);

    invoke("CompleteDelay", kPanelDelay);
    recordLevelEvent("level_complete");
}

void GameManager::CompleteDelay() {
    setActive(_level_complete_panel, true);
    play(coinsSound);
    invoke("CompleteAd", kAdDelay);
}

void GameManager::CompleteAd() {
    // After levels 5, 10 and so on the rate panel takes the ad's place, until rateUsNow stores 1
    // under kRateKey.
    if (MainMenu::_current_level % 5 == 0 && world().prefs().getInt(kRateKey) == 0) {
        rateUs();
    } else if (_ads_manager* manager = ads()) {
        manager->Comp_ad();
    }
}

void GameManager::rateUs() {
    setActive(rateUsPanel, true);
}

void GameManager::rateUsNow() {
    world().prefs().setInt(kRateKey, 1);
    openStorePage(kAppPackageId);
    setActive(rateUsPanel, false);
}

void GameManager::Fail() {
    setActive(_HUD, false);
    hideHint();
    // As in Complete, the delayed panel needs time to be running.
    timescale(1);
    invoke("FailDelay", kPanelDelay);
}

std::string_view GameManager::failReasonLine(FailReason reason) {
    switch (reason) {
        case FailReason::Mine:
            return "A mine went off";
        case FailReason::Airborne:
            return "The car was in the air too long";
        case FailReason::HitSomething:
            break;
    }
    // HitSomething breaks out to this shared return, which also covers a value outside the enum.
    return "You hit a wall";
}

void GameManager::setFailReason(FailReason reason) {
    // Call this before setting isFailed; afterwards it changes neither the line nor plays a sound.
    // Airborne sets a line but has no sound.
    if (isFailed) return;
    setText(failReasonText, std::string(failReasonLine(reason)));
    if (reason == FailReason::HitSomething) play(crashSound);
    if (reason == FailReason::Mine) play(blastSound);
}

void GameManager::FailDelay() {
    setActive(_level_fail_panel, true);
    invoke("FailAd", kAdDelay);
}

void GameManager::FailAd() {
    if (_ads_manager* manager = ads()) manager->Fail_ad();
}

void GameManager::pause_ad() {
    if (_ads_manager* manager = ads()) manager->Pause_ad();
    // Play freezes even without an ad manager. "resume", "controlF" and leaveFor set the scale
    // back to 1.
    timescale(0);
}

void GameManager::_buttons(std::string args) {
    const int scene = world().activeSceneIndex();
    // A pause ad still due would freeze the game after the player has left the pause.
    if (args == "resume" || args == "restart" || args == "home" || args == "next") {
        cancelInvoke("pause_ad");
    }

    if (args == "pause") {
        setActive(_level_pause_panel, true);
        // Time runs on until pause_ad, so the car's sounds are paused here at once.
        setCarAudioPaused(true);
        showBannerAtTop();
        invoke("pause_ad", kAdDelay);
    } else if (args == "controlT") {
        timescale(0);
    } else if (args == "controlF") {
        timescale(1);
    } else if (args == "resume") {
        timescale(1);
        setActive(_level_pause_panel, false);
        setCarAudioPaused(false);
        hideBanner();
    } else if (args == "restart") {
        if (leaveFor(scene)) hideBanner();
    } else if (args == "home") {
        // The menu is expected directly before the gameplay scene in the build order. At scene 0
        // this asks for -1, hasScene refuses and the banner is left as it was.
        if (leaveFor(scene - 1)) showBannerAtTop();
    } else if (args == "next") {
        // With 20 levels, "next" on level 19 reloads this scene as level 20, while on level 20 it
        // goes to the scene before this one.
        const bool isPastLast = MainMenu::_current_level + 1 > static_cast<int>(Levels.size());
        // Checked before the level number is raised, so a refused move leaves _current_level
        // matching the level still being played.
        if (!hasScene(isPastLast ? scene - 1 : scene)) return;
        ++MainMenu::_current_level;
        if (isPastLast) {
            leaveFor(scene - 1);
        } else {
            hideBanner();
            leaveFor(scene);
        }
    } else if (args == "skip") {
        if (_ads_manager* manager = ads()) manager->_show_rewarded_video_display();
    }
}

bool GameManager::hasScene(int buildIndex) {
    const engine::SceneSource* scenes = world().sceneSource();
    if (scenes != nullptr && scenes->sceneName(buildIndex)) return true;
    // Loading it would end the run; the player stays in the level instead.
    world().log().warning("GameManager: there is no scene " + std::to_string(buildIndex) +
                          " to go to; staying in the level");
    return false;
}

bool GameManager::leaveFor(int buildIndex) {
    if (!hasScene(buildIndex)) return false;
    // Undoes the 0 that pause_ad or "controlT" may have set before the next scene loads.
    timescale(1);
    setActive(_loading_panel, true);
    world().loadScene(buildIndex);
    return true;
}

void GameManager::setCarAudioPaused(bool isPaused) {
    if (!_vehicles) return;
    for (engine::AudioSource* source : _vehicles->getComponentsInChildren<engine::AudioSource>()) {
        if (isPaused) {
            source->pause();
        } else {
            source->unpause();
        }
    }
}

void GameManager::Reward1() {
    engine::PreferenceStore& prefs = world().prefs();
    // Raised but never lowered: replaying level 3 with 7 stored keeps 7. This comes before "next",
    // which changes _current_level, and the record stays even if "next" is refused.
    if (prefs.getInt(kLevelsKey) < MainMenu::_current_level) {
        prefs.setInt(kLevelsKey, MainMenu::_current_level);
    }
    _buttons("next");
}

void GameManager::Reward2() {
    // Hidden before the total is read, so the button goes away even when there is nothing to
    // double.
    setActive(adButton, false);
    // A panel that never showed a total (no completion yet) has nothing to double.
    const std::optional<int> total = readInt(TotalRewardText);
    if (!total) return;
    const std::int32_t doubled = addCoins(*total, *total);
    // The doubled amount replaces the shown total: 150 becomes 300, and those 300 are added to the
    // balance that Complete already raised.
    setText(TotalRewardText, std::to_string(doubled));
    engine::PreferenceStore& prefs = world().prefs();
    const std::int32_t coins = addCoins(prefs.getInt(kCoinsKey), doubled);
    prefs.setInt(kCoinsKey, coins);
    setText(TotalCoinText, std::to_string(coins));
}

void GameManager::zarnelAD() {
    openStorePage(kZarnelPackageId);
}

void GameManager::openStorePage(std::string_view packageId) {
    if (auto* services = world().subsystem<platform::PlatformServices>()) {
        services->urlOpener().openUrl(storeDetailsUrl(packageId));
    }
}

}  // namespace velmoro
