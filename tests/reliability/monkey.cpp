// The monkey: plays the headless game with random input across every scene — taps on the
// active widgets, keys, axes, tilt, clock jumps, focus changes and answers to the ads and the
// share sheet — and checks after every step that coins never go below 0, "levels" never drops
// and something is always tappable (or a scene change is on its way). Every so often it drives
// level 1 to its finish the way a player would, so that the random taps also meet the
// completion panel and what follows it.
//
//   velmoro_monkey [--seconds GAME_SECONDS] [--seed N] [--verbose 1]
//
// Exit 0 when every invariant held and a level was completed; 1 with the step that broke one.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/ui/button.h"
#include "engine/ui/event_trigger.h"
#include "game/progress/pref_keys.h"
#include "tests/game/game_world_fixture.h"

namespace velmoro::testing {
namespace {

// Longest stretch of game time with nothing to tap and no scene on its way (the intro, a
// tutorial page's delay) before the game counts as stuck.
constexpr double kMaxUntappableSeconds = 20.0;
// Game time between two guided drives of level 1.
constexpr double kGuidedEverySeconds = 90.0;

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void collectTappable(engine::SceneObject& object, std::vector<std::string>& paths) {
    if (!object.activeInTree()) return;
    for (const auto& c : object.components()) {
        if (!c->enabled()) continue;
        const auto* button = dynamic_cast<const engine::Button*>(c.get());
        const auto* trigger = dynamic_cast<const engine::EventTrigger*>(c.get());
        if ((button != nullptr && button->isInteractable) || trigger != nullptr) {
            paths.push_back(object.path());
            break;
        }
    }
    for (engine::Transform* child : object.transform().children()) {
        collectTappable(child->object(), paths);
    }
}

class Monkey {
  public:
    Monkey(std::uint64_t seed, double seconds, bool isVerbose)
        : rng_(seed),
          seconds_(seconds),
          isVerbose_(isVerbose),
          drive_(readText(VELMORO_MONKEY_DRIVE_SCRIPT)) {
        start();
    }

    int run() {
        while (played_ < seconds_) {
            if (played_ >= nextGuided_) {
                guidedLevel();
                nextGuided_ = played_ + kGuidedEverySeconds;
            } else {
                randomStep();
            }
            if (const auto broken = brokenInvariant()) {
                std::cerr << fmt::format("monkey: step {} ({}), {:.1f} s played: {}\n", steps_,
                                         lastAction_, played_, *broken);
                return 1;
            }
            if (game_->world.isQuitRequested()) start();
        }
        countCompletions();
        std::cout << fmt::format(
            "monkey: {} steps in {:.0f} s of game time, {} app starts, {} level(s) completed, "
            "{} guided; coins {}, levels {}\n",
            steps_, played_, starts_, completed_, guided_,
            game_->prefs.getInt(kCoinsKey), game_->prefs.getInt(kLevelsKey));
        if (completed_ == 0) {
            std::cerr << "monkey: no level was completed\n";
            return 1;
        }
        return 0;
    }

  private:
    // A new run of the app with the progress so far, as a player starting it again.
    void start() {
        auto kept = game_ ? game_->prefs.all() : std::map<std::string, engine::PrefValue, std::less<>>{};
        if (game_) countCompletions();
        game_.reset();
        game_ = std::make_unique<GameWorldFixture>();
        for (const auto& [key, value] : kept) {
            std::visit(
                [&](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, std::int32_t>) game_->prefs.setInt(key, v);
                    if constexpr (std::is_same_v<V, float>) game_->prefs.setFloat(key, v);
                    if constexpr (std::is_same_v<V, std::string>) game_->prefs.setString(key, v);
                },
                value);
        }
        game_->loadScene(0);
        ++starts_;
    }

    void countCompletions() {
        const std::string analytics = readText(game_->scratch.path / "analytics.jsonl");
        for (std::size_t at = analytics.find("\"level_complete\""); at != std::string::npos;
             at = analytics.find("\"level_complete\"", at + 1)) {
            ++completed_;
        }
    }

    // Runs script lines; a line that cannot run (a covered widget, no ad on screen) is only
    // a step that did nothing.
    ScriptResult play(const std::string& lines, double maxSeconds = 60.0) {
        lastAction_ = lines.substr(0, lines.find('\n'));
        const double before = game_->world.time().unscaledTime();
        const ScriptResult result = game_->runScript(lines, maxSeconds);
        if (result.exitCode == engine::kExitUsage) {
            std::cerr << "monkey: a line the monkey made is not a script line: " << lines << ": "
                      << result.message << '\n';
            std::exit(1);
        }
        played_ += game_->world.time().unscaledTime() - before;
        ++steps_;
        if (isVerbose_) {
            std::cout << fmt::format("{:7.2f} {} [{}] {}\n", played_, game_->world.activeSceneName(),
                                     result.exitCode, lastAction_);
        }
        return result;
    }

    double uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(rng_);
    }
    template <class T>
    const T& pick(const std::vector<T>& items) {
        return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(rng_)];
    }

    std::vector<std::string> tappable() {
        std::vector<std::string> paths;
        for (engine::SceneObject* root : game_->world.roots()) collectTappable(*root, paths);
        return paths;
    }

    // Level 1 from its start, with whatever the random steps held let go, as a player who
    // picks it in the menu.
    void guidedLevel() {
        MainMenu::_current_level = 1;
        game_->world.time().setTimeScale(1.0f);
        game_->world.loadScene(2);
        const ScriptResult result = play(
            "axis Horizontal none\naxis Vertical none\ntilt none\nfocus gained\nwait-scene 2 5\n" +
                drive_,
            120.0);
        if (result.exitCode != engine::kExitDone) {
            std::cout << "monkey: the guided drive of level 1 did not finish: " << result.message
                      << '\n';
        }
        ++guided_;
    }

    void randomStep() {
        platform::DeviceSimulator& device = *game_->device;
        // A fresh runner counts "+T" from its own start: wait on the world's clock instead.
        const double now = game_->world.time().unscaledTime();
        const std::string wait = fmt::format("@{:.3f} ", now + uniform(0.0, 0.8));
        const int roll = std::uniform_int_distribution<int>(0, 99)(rng_);
        if (device.isFullScreenShown() && roll < 60) {
            play(wait + pick(std::vector<std::string>{"ad watch", "ad close"}) + "\n");
        } else if (device.isShareSheetShown() && roll < 60) {
            play(wait + pick(std::vector<std::string>{"share send", "share cancel"}) + "\n");
        } else if (roll < 60) {
            const std::vector<std::string> paths = tappable();
            if (paths.empty()) {
                play(wait + "expect pref coins >= 0\n");
            } else {
                play(wait + fmt::format("tap \"{}\"\n", pick(paths)));
            }
        } else if (roll < 70) {
            const std::string key = pick(std::vector<std::string>{
                "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "Space", "Escape", "W", "A",
                "S", "D", "Enter", "Q", "E"});
            play(fmt::format("{}key-down {}\n+{:.2f} key-up {}\n", wait, key, uniform(0.0, 2.0),
                             key));
        } else if (roll < 80) {
            const std::string axis = pick(std::vector<std::string>{"Horizontal", "Vertical"});
            play(wait + (roll < 77 ? fmt::format("axis {} {:.2f}\n", axis, uniform(-1.0, 1.0))
                                   : fmt::format("axis {} none\n", axis)));
        } else if (roll < 85) {
            play(wait + (roll < 84 ? fmt::format("tilt {:.2f}\n", uniform(-1.0, 1.0))
                                   : std::string("tilt none\n")));
        } else if (roll < 89) {
            play(wait + pick(std::vector<std::string>{"clock +25h", "clock +1h", "clock -2d",
                                                      "clock +30m", "clock +7d"}) +
                 "\n");
        } else if (roll < 93) {
            play(fmt::format("{}focus lost\n+{:.2f} focus gained\n", wait, uniform(0.0, 3.0)));
        } else {
            play(fmt::format("@{:.3f} expect pref coins >= 0\n", now + uniform(0.5, 3.0)));
        }
    }

    std::optional<std::string> brokenInvariant() {
        engine::World& world = game_->world;
        if (world.fatalError()) return "the run failed: " + *world.fatalError();
        const std::int32_t coins = game_->prefs.getInt(kCoinsKey);
        if (coins < 0) return fmt::format("coins went below 0: {}", coins);
        const std::int32_t levels = game_->prefs.getInt(kLevelsKey);
        if (levels < maxLevels_) return fmt::format("levels dropped from {} to {}", maxLevels_, levels);
        maxLevels_ = levels;
        const bool isSomethingToDo = !tappable().empty() || game_->device->isFullScreenShown() ||
                                     game_->device->isShareSheetShown() ||
                                     world.isSceneLoadPending();
        if (isSomethingToDo) {
            lastTappable_ = played_;
        } else if (played_ - lastTappable_ > kMaxUntappableSeconds) {
            return fmt::format("nothing to tap for {:.0f} s in scene {}", played_ - lastTappable_,
                               world.activeSceneName());
        }
        return std::nullopt;
    }

    std::mt19937_64 rng_;
    double seconds_;
    bool isVerbose_;
    std::string drive_;
    std::unique_ptr<GameWorldFixture> game_;
    double played_ = 0.0;
    double nextGuided_ = 20.0;
    double lastTappable_ = 0.0;
    std::int32_t maxLevels_ = 0;
    int steps_ = 0;
    int starts_ = 0;
    int completed_ = 0;
    int guided_ = 0;
    std::string lastAction_;
};

}  // namespace
}  // namespace velmoro::testing

int main(int argc, char** argv) {
    double seconds = 180.0;
    std::uint64_t seed = 1;
    bool isVerbose = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--seconds") {
            seconds = std::atof(argv[i + 1]);
        } else if (option == "--verbose") {
            isVerbose = std::string(argv[i + 1]) != "0";
        } else if (option == "--seed") {
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        } else {
            std::cerr << "usage: velmoro_monkey [--seconds GAME_SECONDS] [--seed N] [--verbose 1]\n";
            return 2;
        }
    }
    return velmoro::testing::Monkey(seed, seconds, isVerbose).run();
}
