// The desktop's platform: every service simulated around one DeviceSimulator.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/device_simulator.h"
#include "platform/platform_services.h"
#include "platform/simulator_options.h"

namespace velmoro::engine {
class World;
}

namespace velmoro::platform {

// The placements the simulated video network has, and the one it shows when none is named.
inline constexpr std::string_view kVideoPlacement = "video";
inline constexpr std::string_view kRewardedVideoPlacement = "rewardedVideo";

struct SimulatorConfig {
    AdOutcomes ads;                                                   // --ads
    std::vector<std::string> installedApps = defaultInstalledApps();  // --installed-apps
    std::filesystem::path analyticsFile;  // the data directory's analytics.jsonl
    // A window run hands store links to the desktop's handler; a headless one only records them.
    bool canOpenUrls = false;
    // Unscaled seconds from a load to its answer; fixed, so that headless runs repeat exactly.
    double loadLatencySeconds = 0.5;
    DeviceSimulator::Settings device;
};

// The services for the world's run (analytics take the world's clock, warnings go to its log).
// Install the result with world.addSubsystem.
std::unique_ptr<PlatformServices> makeSimulatedPlatform(const SimulatorConfig& config,
                                                        engine::World& world);

}  // namespace velmoro::platform
