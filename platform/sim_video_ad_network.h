// SimVideoAdNetwork: the video-ad network on the desktop. After initialize every placement
// loads, answering after a fixed latency with the outcome set for it; a ready placement shows
// as a test overlay on the simulated screen, and loads again by itself once it has been shown.
//
// As the real network: a video closed before its end finishes as skipped, one watched to its
// end as finished, one that cannot be shown (not started, not ready, unknown, the screen
// taken) as failed after an error. No fill makes a placement not ready without a callback; an
// error comes as onError. Every call and callback goes to the device's log as "video: ...".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/device_simulator.h"
#include "platform/simulator_options.h"
#include "platform/video_ad_network.h"

namespace velmoro::platform {

struct VideoPlacement {
    std::string id;
    FillOutcome outcome = FillOutcome::Fill;
    bool isRewarded = false;  // only changes what the overlay says
};

class SimVideoAdNetwork final : public VideoAdNetwork {
  public:
    // defaultPlacement: the one show() and isReady() without a placement use.
    SimVideoAdNetwork(std::shared_ptr<DeviceSimulator> device,
                      std::vector<VideoPlacement> placements, std::string defaultPlacement,
                      double loadLatencySeconds);
    ~SimVideoAdNetwork() override;

    void addListener(VideoAdsListener listener) override;
    void initialize(std::string_view gameId) override;
    bool isReady() const override;
    bool isReady(std::string_view placementId) const override;
    void show() override;
    void show(std::string_view placementId) override;
    void load(std::string_view placementId) override;

    // What the network and its pending callbacks share; opaque outside the implementation.
    struct Core;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace velmoro::platform
