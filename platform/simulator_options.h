// The simulators' command-line settings: how each kind of ad answers a load (--ads) and which
// apps the simulated phone has installed (--installed-apps).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmoro::platform {

// How a simulated network answers a load.
enum class FillOutcome {
    Fill,    // an ad arrives
    NoFill,  // the network has no ad to give ("No fill")
    Error,   // the load fails with an error
};

// One outcome per network and kind of ad; everything fills unless told otherwise.
struct AdOutcomes {
    FillOutcome banner = FillOutcome::Fill;         // display network
    FillOutcome interstitial = FillOutcome::Fill;   // display network
    FillOutcome rewarded = FillOutcome::Fill;       // display network
    FillOutcome video = FillOutcome::Fill;          // video network, placement "video"
    FillOutcome rewardedVideo = FillOutcome::Fill;  // video network, placement "rewardedVideo"

    friend bool operator==(const AdOutcomes&, const AdOutcomes&) = default;
};

// A value that the simulators' options cannot take; the message says what is wrong and what
// would be right.
class SimulatorOptionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads the value of --ads: TARGET=OUTCOME items separated by commas, applied left to right,
// so a later item overrides what an earlier one said about the same ads. TARGET is all,
// display, video, display.banner, display.interstitial, display.rewarded, video.video or
// video.rewardedVideo; OUTCOME is fill, nofill or error.
//     "display=fill,video=nofill"   "all=error"   "all=nofill,display.banner=fill"
AdOutcomes parseAdsOption(std::string_view text);

// The share target and a couple of everyday apps.
std::vector<std::string> defaultInstalledApps();
// Reads the value of --installed-apps: Android package ids separated by commas
// ("com.whatsapp,com.android.chrome"); the empty text is a phone with none.
std::vector<std::string> parseInstalledApps(std::string_view text);

}  // namespace velmoro::platform
