// The video-ad network as the game calls it: a listener, start-up with a game id, and
// placements (named slots such as "video" and "rewardedVideo") that load, become ready and show.
//
// Listener calls come on the main thread at the platform's delivery point in the frame (see
// PlatformServices), never from inside a call into the network.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace velmoro::platform {

// How a shown video ended.
enum class ShowResult {
    Failed,    // it could not be shown
    Skipped,   // closed before its end
    Finished,  // watched to its end
};

struct VideoAdsListener {
    // The listener is called while this lives (a component's lifetimeWatch()) and is dropped
    // after.
    std::weak_ptr<char> owner;
    std::function<void(const std::string& placementId)> onReady;
    std::function<void(const std::string& message)> onError;
    std::function<void(const std::string& placementId)> onStart;
    std::function<void(const std::string& placementId, ShowResult result)> onFinish;
};

class VideoAdNetwork {
  public:
    virtual ~VideoAdNetwork() = default;

    virtual void addListener(VideoAdsListener listener) = 0;
    // Starts the network, which then loads its placements; raises AdNetworkError for an empty
    // game id.
    virtual void initialize(std::string_view gameId) = 0;
    // Whether the default placement / this placement has a video ready to show; false before
    // start-up and for a placement the network does not have.
    virtual bool isReady() const = 0;
    virtual bool isReady(std::string_view placementId) const = 0;
    // Shows the default placement / this placement. A video that cannot be shown ends at once
    // with onError and onFinish(Failed).
    virtual void show() = 0;
    virtual void show(std::string_view placementId) = 0;
    // Asks for the placement to be loaded (again); nothing when it is loading or ready.
    virtual void load(std::string_view placementId) = 0;
};

}  // namespace velmoro::platform
