// A menu scene built in code for the menu's tests: the garage with thirteen display cars and
// their panels, the arrows, buy and select buttons, the lock panel, the music icons, the badges,
// the coin and completion texts, and a scroll view with a level panel of authored buttons
// (locked, lock overlay at child 1, number label at child 2 → child 0). Scene 1 ("MainMenu")
// holds it and the ad manager; scene 2 ("GamePlay") is empty.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "engine/ui/button.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/menu/MainMenu.h"
#include "tests/game/cameras/code_scenes.h"
#include "tests/game/game_world_fixture.h"

namespace velmoro::testing {

class MenuWorld : public GameWorldFixture {
  public:
    static constexpr int kMenu = 1;
    static constexpr int kGamePlay = 2;
    static constexpr engine::Color kHighlight{1.0f, 0.8f, 0.1f, 1.0f};

    explicit MenuWorld(int levelButtons = 30, platform::SimulatorConfig config = {})
        : GameWorldFixture(std::move(config)), scenes(content), buttons(levelButtons) {
        world.setSceneSource(&scenes);
        scenes.set(kMenu, "MainMenu", [this](engine::World& w) { build(w); });
        scenes.set(kGamePlay, "GamePlay", [](engine::World&) {});
    }

    // Loads the menu and runs its first frame (menu start).
    MainMenu& open() {
        loadScene(kMenu);
        frames(1);
        return *menu;
    }

    engine::SceneObject& object(const std::string& path) const {
        engine::SceneObject* found = world.findPath("Menu/" + path);
        if (found == nullptr) throw std::runtime_error("no object Menu/" + path);
        return *found;
    }
    bool isShown(const std::string& path) const { return object(path).activeSelf(); }
    engine::SceneObject& car(int n) const { return object("Cars/" + std::to_string(n)); }
    engine::SceneObject& carPanel(int n) const { return object("CarPanels/" + std::to_string(n)); }
    engine::SceneObject& levelButton(int n) const {
        return world.findPath("Menu/Scroll/Levels")->transform().child(n)->object();
    }
    engine::Button& levelWidget(int n) const {
        return *levelButton(n).getComponent<engine::Button>();
    }
    std::string text(const std::string& path) const {
        return object(path).getComponent<engine::Text>()->text;
    }
    std::string price() const { return text("Buy/Face/Price"); }

    // Taps level button n as the event system does: selected, then its click handlers.
    void tapLevel(int n) {
        events->setSelectedObject(&levelButton(n));
        levelWidget(n).onClick.invoke();
    }

    CodeScenes scenes;
    int buttons;
    MainMenu* menu = nullptr;

  private:
    void build(engine::World& w) {
        w.instantiate(content.templateRoot(w, "ads/ad_manager"));
        engine::SceneObject& root = w.createObject("Menu");
        auto& m = root.addComponent<MainMenu>();
        menu = &m;
        const auto child = [&](const std::string& name, engine::SceneObject* parent = nullptr) {
            return &w.createObject(name, parent != nullptr ? parent : &root);
        };
        engine::SceneObject* cars = child("Cars");
        engine::SceneObject* carPanels = child("CarPanels");
        for (int n = 0; n < MainMenu::kCarCount; ++n) {
            child(std::to_string(n), cars)->setActive(false);
            child(std::to_string(n), carPanels)->setActive(false);
        }
        m._vehicles = cars;
        m.specifications = carPanels;
        m.next = child("Next");
        m.prev = child("Prev");
        m.buy_button = child("Buy");
        child("Price", child("Face", m.buy_button.get()))->addComponent<engine::Text>();
        m.select_button = child("Select");
        m.lock_Panel = child("Lock");
        m.lock_Panel->setActive(false);
        m.soundOn = child("SoundOn");
        m.SoundOff = child("SoundOff");
        m.rateRewardCoin = child("RateCoin");
        m.shareRewardCoin = child("ShareCoin");
        m.loading_panel = child("Loading");
        m.loading_panel->setActive(false);
        m.CoinsText = &child("Coins")->addComponent<engine::Text>();
        m.completionText = &child("Completion")->addComponent<engine::Text>();
        m.levelButtonColor = kHighlight;

        engine::SceneObject* scroll = child("Scroll");
        scroll->addComponent<engine::ScrollRect>();
        engine::SceneObject* levels = child("Levels", scroll);
        for (int n = 0; n < buttons; ++n) {
            engine::SceneObject* button = child("Level", levels);
            button->addComponent<engine::Button>().isInteractable = false;
            child("Face", button);
            child("Lock", button);
            child("Label", child("Number", button))->addComponent<engine::Text>();
        }
        m.level_panel = levels;
    }
};

}  // namespace velmoro::testing
