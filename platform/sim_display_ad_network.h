// SimDisplayAdNetwork: the display-ad network on the desktop. Loads answer after a fixed
// latency with the outcome set for their kind; shown interstitials and rewarded videos are
// test overlays on the simulated screen; banners are marked strips at their anchor.
//
// As the real network: nothing works before initialize; a rewarded video pays (onAdRewarded)
// only when it has run to its end; a shown ad is used up until it is loaded again; calls on a
// destroyed ad raise AdNetworkError. The test ads have no advertiser to leave for, so
// onAdLeavingApplication is never raised. Every call and event goes to the device's log as
// "display: ...".
#pragma once

#include <memory>

#include "platform/device_simulator.h"
#include "platform/display_ad_network.h"
#include "platform/simulator_options.h"

namespace velmoro::platform {

class SimDisplayAdNetwork final : public DisplayAdNetwork {
  public:
    SimDisplayAdNetwork(std::shared_ptr<DeviceSimulator> device, AdOutcomes outcomes,
                        double loadLatencySeconds);
    ~SimDisplayAdNetwork() override;

    void initialize(std::string_view appId) override;
    RewardBasedVideoAd& rewardBasedVideo() override;
    std::unique_ptr<InterstitialAd> createInterstitial(std::string_view adUnitId) override;
    std::unique_ptr<BannerView> createBanner(std::string_view adUnitId, AdSize size,
                                             AdPosition position) override;

    // What the network and its ads share; opaque outside the implementation.
    struct Core;

  private:
    std::shared_ptr<Core> core_;
    std::unique_ptr<RewardBasedVideoAd> rewarded_;
};

}  // namespace velmoro::platform
