// Test fixture for the ad manager: the simulated platform, the game's content (the manager's
// template), and the manager's class-wide state as at launch.
#pragma once

#include <string>

#include "engine/core/component_registry.h"
#include "engine/scene/content_library.h"
#include "engine/ui/ui_components.h"
#include "game/ads/_ads_manager.h"
#include "game/ads/ads_components.h"
#include "tests/platform/platform_fixture.h"

namespace velmoro::testing {

class AdsFixture : public platform::testing::PlatformFixture {
  public:
    explicit AdsFixture(platform::SimulatorConfig config = {},
                        const std::function<void(engine::World&)>& addBefore = {})
        : PlatformFixture(std::move(config), addBefore),
          content(VELMORO_TEST_CONTENT_DIR, registry) {
        registerAdsComponents(registry);
        engine::registerUiComponents(registry);
        world.setSceneSource(&content);
        _ads_manager::instance = nullptr;
        _ads_manager::isOnLastExitBannerAvailable = false;
        _ads_manager::lastBannerType = platform::AdSize::Banner;
        _ads_manager::lastBannerPosition = platform::AdPosition::Top;
    }

    // A copy of the manager's template (SceneDataError when the template cannot be read); its
    // start-up runs in the next frame, so the caller may change its fields first.
    _ads_manager& manager() {
        engine::SceneObject& object =
            world.instantiate(content.templateRoot(world, "ads/ad_manager"));
        return *object.getComponent<_ads_manager>();
    }
    // A started manager whose first ads have loaded.
    _ads_manager& startedManager() {
        _ads_manager& m = manager();
        advance(1.0);
        return m;
    }
    // The title of the full-screen ad on screen, or "" when none is.
    std::string fullScreenTitle() const {
        const auto shown = device->layout().fullScreen;
        return shown ? shown->title : std::string();
    }

    // Whether a line of the world's log (the developer's) contains text.
    bool hasLogLine(std::string_view text) {
        const auto& lines = world.log().recorded();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

    engine::ComponentRegistry registry;
    engine::ContentLibrary content;
};

}  // namespace velmoro::testing
