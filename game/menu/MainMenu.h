// MainMenu: the menu scene's manager — the garage (one display car shown at a time, owned or
// for sale, bought with coins), the level panel set up from the player's progress, and the
// menu's commands (music, store links, the one-time rating reward, rewarded video, banner,
// quitting).
//
// Menu start runs before the menu's first frame (and again when the daily reward calendar
// refreshes the menu after a prize). Class-wide fields carry the player's choices to the
// gameplay scene and keep their values across scene loads for the whole run.
//
// Levels: the level panel's n-th child is the button of level n + 1 (child 1 its lock overlay,
// child 2 → child 0 its number label). With `levelTemplates` set, the menu offers only levels
// whose gameplay template exists (at most 500): it fills the panel from `levelButton` up to that
// many buttons and never unlocks a button past them, since the gameplay scene has nothing to
// play there. Without it, every button of the panel counts as a level.
//
// The garage holds at most 13 cars, one per price. Scene data that is missing (an unset field,
// a child that is not there) leaves that step undone; a stored car index outside the garage is
// moved into it.
#pragma once

#include <array>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/template_ref.h"
#include "engine/math/color.h"
#include "engine/ui/text.h"

namespace velmoro {

class MainMenu final : public engine::Component {
  public:
    // The design's level count: the unlocking covers at most this many buttons, and the scroll
    // position and completion percentage divide by it.
    static constexpr int kLevelCount = 500;
    static constexpr int kCarCount = 13;

    // --- Fields, in the order the menu's scene data knows them -------------------------------
    // The level to play, counting from 1 (0 until the menu sets it).
    static int _current_level;
    // The car shown in the garage (owned or not); the gameplay scene spawns this index.
    static int _current_vehicle;
    engine::Ref<engine::SceneObject> _current_vehicle_object;  // set by code: the shown car
    engine::Ref<engine::SceneObject> soundOn;      // music icon shown while music is off
    engine::Ref<engine::SceneObject> SoundOff;     // music icon shown while music is on
    engine::Ref<engine::SceneObject> next;         // to the following car; shown when there is one
    engine::Ref<engine::SceneObject> prev;         // to the preceding car; shown when there is one
    engine::Ref<engine::SceneObject> lock_Panel;   // shown when a purchase lacks coins
    engine::Ref<engine::SceneObject> level_panel;  // parent of the level buttons
    engine::Ref<engine::SceneObject> specifications;  // child n: the panel of car n
    engine::Ref<engine::SceneObject> loading_panel;
    // false: the whole audio output is paused (here and in the gameplay scene).
    static bool isMusic;
    engine::Ref<engine::SceneObject> _vehicles;       // child n: the display car of car n
    engine::Color levelButtonColor = engine::kWhite;  // the newest playable level's button
    engine::Ref<engine::SceneObject> buy_button;      // child 0 → child 0 carries the price text
    engine::Ref<engine::SceneObject> select_button;
    engine::Ref<engine::SceneObject> rateRewardCoin;   // badge while the rating reward is due
    engine::Ref<engine::SceneObject> shareRewardCoin;  // badge while the share reward is due
    // The live menu; it keeps naming the last menu until the next menu start.
    static engine::Ref<MainMenu> instance;
    // Price of each car in coins, by car index.
    std::array<int, kCarCount> currency{0,     5000,  7500,  10000, 12500, 15000, 20000,
                                        25000, 30000, 32000, 35000, 42000, 50000};
    engine::Ref<engine::Text> CoinsText;
    engine::Ref<engine::Text> completionText;

    // The level-button template the panel is filled from (empty: the scene authors them), and
    // the path of the gameplay level templates without their number ("levels/level"; empty:
    // every button of the panel is a level).
    engine::TemplateRef levelButton;
    std::string levelTemplates;

    // --- Menu start --------------------------------------------------------------------------
    // Shows the selected car with its panel and arrows, marks car 0 owned, sets the music
    // icons, runs UnlockLevels, hides the badges of rewards already paid and prepares the
    // banner hidden. Runs before the menu's first frame; the daily reward calendar runs it
    // again after a prize so that the menu shows it at once.
    void Start();

    // --- Garage ------------------------------------------------------------------------------
    // "buy": buys the shown car when the balance covers its price, else shows lock_Panel.
    // "next": the following car. Anything else: the preceding car.
    void _load_vehicle(std::string name);

    // --- Levels ------------------------------------------------------------------------------
    // Numbers, names and binds every level button, unlocks levels 1 .. "levels" + 1, highlights
    // the newest one, scrolls to it and writes the completion text.
    void UnlockLevels();
    // A level button's click: the tapped button's name + 1 becomes `_current_level`, the
    // loading panel shows, and `load` follows 0.05 s later.
    void _load_level();
    // Loads the scene after this one (the gameplay scene).
    void load();

    // --- Commands ----------------------------------------------------------------------------
    void music();       // toggles isMusic, the global audio pause and the two icons
    void rateUs();      // the app's store page
    void More();        // the maker's developer page
    void zarnelAD();    // the zarnel game's store page
    void TovrikAD();    // the Tovrik game's store page
    void rateReward();  // 500 coins the first time, then the app's store page every time
    void RewardedAd();  // offers a rewarded video; the ad manager pays 250 in the menu
    void bannerShow(bool show);
    void QuitAd();   // quit_ad after 0.25 s
    void quit_ad();  // the quit interstitial, when one has loaded
    void quit();     // ends the app

    // The number of levels the gameplay scene can play: consecutive level templates from 1,
    // at most 500; with no `levelTemplates`, 500.
    int playableLevelCount() const;
    // The completion text for "levels" = L: "<size=20 >%" p "</size> \nCOMPLETED".
    static std::string completionFor(int levels);

    static void describe(engine::ClassBuilder<MainMenu>& c);

  protected:
    // Menu start (Start).
    void start() override;
    // The coin counter.
    void update() override;

  private:
    int carCount() const;
    // Shows next / prev by the shown car's place in the garage.
    void showArrows(int count);
    void fillLevelPanel(int playable);
    void openUrl(const std::string& url);
};

}  // namespace velmoro
