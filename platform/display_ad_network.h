// The display-ad network as the game calls it: start-up, the one rewarded-video object,
// interstitials and banners, each loaded with an ad request and reporting back through events.
//
// Events are raised on the main thread, at the platform's delivery point in the frame (see
// PlatformServices), never from inside a call into the network: a handler may call the network
// again, and may destroy the object whose event it is handling.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ad_event.h"

namespace velmoro::platform {

// A call an ad network refuses: an empty id, a call before start-up, an ad already destroyed.
// The game guards every call into a network; nothing is reported to the player.
class AdNetworkError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What an ad is asked for with: targeting keywords, devices that get test ads, and extras for
// the network. The game always sends an empty one.
struct AdRequest {
    std::vector<std::string> keywords;
    std::vector<std::string> testDevices;
    std::map<std::string, std::string> extras;

    bool isEmpty() const { return keywords.empty() && testDevices.empty() && extras.empty(); }
};

// The network's banner sizes, in density-independent pixels (dp).
enum class AdSize {
    Banner,           // 320 × 50, the standard banner
    MediumRectangle,  // 300 × 250
    IabBanner,        // 468 × 60, the full banner
    Leaderboard,      // 728 × 90
    SmartBanner,      // the full screen width; 32, 50 or 90 high for a screen up to 400 dp,
                      // up to 720 dp, or taller
};

// Where a banner is anchored on screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

struct AdFailedToLoadEventArgs {
    std::string message;  // "No fill", "Internal error", ...
};

// What a rewarded video pays, as configured for its unit at the network.
struct Reward {
    std::string type;
    double amount = 0.0;
};

// The events every display ad has.
struct AdEvents {
    AdEvent<> onAdLoaded;
    AdEvent<const AdFailedToLoadEventArgs&> onAdFailedToLoad;
    AdEvent<> onAdOpening;  // about to cover the screen
    AdEvent<> onAdClosed;   // the player is back in the game
    AdEvent<> onAdLeavingApplication;
};

// The network's single rewarded-video object: loaded with a unit id, shown, loaded again.
class RewardBasedVideoAd : public AdEvents {
  public:
    virtual ~RewardBasedVideoAd() = default;

    // Starts loading; the outcome comes as onAdLoaded or onAdFailedToLoad.
    virtual void loadAd(const AdRequest& request, std::string_view adUnitId) = 0;
    virtual bool isLoaded() const = 0;
    // Shows the loaded video full screen; does nothing when none is loaded.
    virtual void show() = 0;

    AdEvent<> onAdStarted;
    // Raised when the video has been watched to its end, before it is closed.
    AdEvent<const Reward&> onAdRewarded;
};

// A full-screen ad for one unit id. After it has been shown and closed it has to be loaded
// again (the game makes a new one).
class InterstitialAd : public AdEvents {
  public:
    virtual ~InterstitialAd() = default;

    virtual void loadAd(const AdRequest& request) = 0;
    // False also once destroyed.
    virtual bool isLoaded() const = 0;
    // Shows it full screen; does nothing when it is not loaded.
    virtual void show() = 0;
    // Frees it; every later call but isLoaded raises AdNetworkError.
    virtual void destroy() = 0;
};

// A banner for one unit id, size and position. It is on screen from its creation (once
// loaded) until hidden.
class BannerView : public AdEvents {
  public:
    virtual ~BannerView() = default;

    virtual void loadAd(const AdRequest& request) = 0;
    virtual void setPosition(AdPosition position) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Frees it; every later call raises AdNetworkError.
    virtual void destroy() = 0;
};

class DisplayAdNetwork {
  public:
    virtual ~DisplayAdNetwork() = default;

    // Starts the network for the app; raises AdNetworkError for an empty app id. Ads can be
    // created and loaded only after it.
    virtual void initialize(std::string_view appId) = 0;
    // The one rewarded-video object, for the whole run.
    virtual RewardBasedVideoAd& rewardBasedVideo() = 0;
    // Raise AdNetworkError before start-up and for an empty unit id.
    virtual std::unique_ptr<InterstitialAd> createInterstitial(std::string_view adUnitId) = 0;
    virtual std::unique_ptr<BannerView> createBanner(std::string_view adUnitId, AdSize size,
                                                     AdPosition position) = 0;
};

}  // namespace velmoro::platform
