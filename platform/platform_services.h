// PlatformServices: the outside services of a phone as the game reaches them — the two ad
// networks, analytics, the URL opener and the Android bridge — installed in the world by the
// app (world.addSubsystem) and found with world.subsystem<PlatformServices>().
//
// In a desktop or headless run the services are simulators around a DeviceSimulator, which this
// subsystem runs in the frame: its input phase is the delivery point of every service event
// (add it after the InputSystem, and after the ScriptRunner so that a script's "ad close" is
// answered in the same frame), and its render phase paints the overlays with the UiSystem's
// painter (add it after the UiSystem, so that they cover the widgets; without a UiSystem
// nothing is painted, and the overlays are only state: DeviceSimulator::layout()).
#pragma once

#include <memory>

#include "engine/core/subsystem.h"
#include "platform/analytics.h"
#include "platform/android_bridge.h"
#include "platform/device_simulator.h"
#include "platform/display_ad_network.h"
#include "platform/url_opener.h"
#include "platform/video_ad_network.h"

namespace velmoro::platform {

class PlatformServices final : public engine::Subsystem {
  public:
    struct Services {
        std::shared_ptr<DisplayAdNetwork> displayAds;
        std::shared_ptr<VideoAdNetwork> videoAds;
        std::shared_ptr<Analytics> analytics;
        std::shared_ptr<UrlOpener> urlOpener;
        std::shared_ptr<AndroidBridge> android;
        std::shared_ptr<DeviceSimulator> simulator;  // the simulators' device; null for real SDKs
    };

    // Throws std::invalid_argument when one of the five services is missing.
    explicit PlatformServices(Services services);

    DisplayAdNetwork& displayAds() const { return *services_.displayAds; }
    VideoAdNetwork& videoAds() const { return *services_.videoAds; }
    Analytics& analytics() const { return *services_.analytics; }
    UrlOpener& urlOpener() const { return *services_.urlOpener; }
    AndroidBridge& android() const { return *services_.android; }
    DeviceSimulator* simulator() const { return services_.simulator.get(); }

    void input(engine::World& world) override;
    void render(engine::World& world) override;

  private:
    Services services_;
};

}  // namespace velmoro::platform
