// Putting the simulators together.
#include "platform/simulated_platform.h"

#include "engine/core/world.h"
#include "platform/desktop_url_opener.h"
#include "platform/json_lines_analytics.h"
#include "platform/sim_android_bridge.h"
#include "platform/sim_display_ad_network.h"
#include "platform/sim_video_ad_network.h"

namespace velmoro::platform {

// Builds one DeviceSimulator from the config and gives that same shared pointer to every service,
// so ads, links, analytics and the Android bridge all act on a single simulated device. Each
// service is filled into a Services value, which is then moved into the PlatformServices the
// caller owns. The world is used only for its clock and its log, and is not changed here.
std::unique_ptr<PlatformServices> makeSimulatedPlatform(const SimulatorConfig& config,
                                                        engine::World& world) {
    auto device = std::make_shared<DeviceSimulator>(config.device);
    PlatformServices::Services s;
    s.simulator = device;
    s.displayAds =
        std::make_shared<SimDisplayAdNetwork>(device, config.ads, config.loadLatencySeconds);
    // Both video placements share one latency but take their own outcome. The default is "video",
    // so a show() that names no placement never reaches the rewarded one.
    s.videoAds = std::make_shared<SimVideoAdNetwork>(
        device,
        std::vector<VideoPlacement>{
            {std::string(kVideoPlacement), config.ads.video, false},
            {std::string(kRewardedVideoPlacement), config.ads.rewardedVideo, true},
        },
        std::string(kVideoPlacement), config.loadLatencySeconds);
    s.analytics = std::make_shared<JsonLinesAnalytics>(config.analyticsFile, world.clock(),
                                                       world.log(), device);
    // Without canOpenUrls the opener gets an empty ProgramLauncher, so there is no function
    // through which it could start a desktop program.
    s.urlOpener = std::make_shared<DesktopUrlOpener>(
        device, world.log(), config.canOpenUrls ? urlLauncher() : ProgramLauncher{});
    s.android = std::make_shared<SimAndroidBridge>(device, config.installedApps);
    return std::make_unique<PlatformServices>(std::move(s));
}

}  // namespace velmoro::platform
