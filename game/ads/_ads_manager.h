// _ads_manager: the one ad manager of the run. It starts both ad networks, keeps the single
// banner, the current interstitial and the display network's rewarded video, and shows
// full-screen ads where the game asks for them.
//
// Every call into a network is guarded: an error from the network (or a world without
// PlatformServices) ends that operation where it is, silently, leaving the state as far as it
// got. The networks' events arrive at the handlers below on the main thread, at the
// platform's delivery point of the frame (see platform/platform_services.h).
//
// A rewarded video watched to its end, from either network, comes back through GetReward: 250
// coins in the menu, and in a level the level manager's Reward2 (completed) or Reward1. The
// focus handler stops time, sound and the banner while the app is not in front (a full-screen
// ad takes the focus too) and brings them back after.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "platform/display_ad_network.h"
#include "platform/video_ad_network.h"

namespace velmoro::engine {
class World;
}
namespace velmoro::platform {
class PlatformServices;
}

namespace velmoro {

class _ads_manager final : public engine::Component {
  public:
    // The video network's placements.
    static constexpr std::string_view placementId = "video";  // in place of an interstitial
    static constexpr std::string_view placementIdForRewarded = "rewardedVideo";

    // The singleton: the first manager created, for the whole run (null before).
    static engine::Ref<_ads_manager> instance;
    // The size and position of the last successful banner show; meaningful once the restore
    // flag has been set.
    static platform::AdSize lastBannerType;
    static platform::AdPosition lastBannerPosition;
    // True while the banner is meant to be on screen: it is brought back after the app
    // regains the focus only then.
    static bool isOnLastExitBannerAvailable;

    // Scene data: the accounts at the two networks.
    std::string Display_app_ID;
    std::string Display_Banner_ID;
    std::string Display_Interstitial_ID;
    std::string Display_Rewarded_ID;
    std::string Video_ADS;  // the video network's game id
    // Scene data: shown while a rewarded video is asked for; its child 1 is the notice that
    // none is available. A child of the manager's object, so that it lives as long.
    engine::Ref<engine::SceneObject> rewarded_panel;

    // The one banner, replaced by every new-banner show and never cleared.
    std::unique_ptr<platform::BannerView> bannerView;
    // The current interstitial, replaced by every RequestInterstitial.
    std::unique_ptr<platform::InterstitialAd> interstitial;
    // The display network's single rewarded-video object, taken at start-up.
    platform::RewardBasedVideoAd* rewardBasedVideo = nullptr;

    // The singleton, found among the world's active objects first when there is none yet (and
    // then kept across scene loads). The game's own code reads `instance` instead.
    static _ads_manager* Instance(engine::World& world);

    // Destroys the current interstitial and creates and loads a new one. Guarded.
    void RequestInterstitial();
    // Loads the display network's rewarded video. Not guarded: its callers are.
    void RequestRewardBasedVideo();
    // A new, empty ad request; every load gets its own.
    platform::AdRequest CreateAdRequest();

    // The one way to put the banner on screen. _init true: hide and destroy the old banner,
    // create a new one of bannerType at pos and load it. _init false: move the existing banner
    // to pos and show it (its size stays; bannerType is only remembered); without one, nothing
    // at all. Then remembers pos and bannerType and sets the restore flag. Guarded: on an error
    // nothing is remembered.
    void _show_display_Banner_new(platform::AdPosition pos, platform::AdSize bannerType,
                                  bool _init);
    // Sets the restore flag to isFocus (also without a banner) and hides the banner.
    void hideBanner(bool isFocus);

    // Fixed banner shows, for on-screen controls.
    void _test_banner();          // bottom-right, standard banner, new
    void _test_smart_banner();    // bottom-right, smart banner, new
    void test_smart_banner();     // top-right, smart banner, reuse
    void test_Banner();           // top-right, standard banner, reuse
    void test_FullBanner();       // top-right, medium rectangle, reuse
    void test_MediumRectangle();  // top-right, medium rectangle, reuse

    // Interstitials at level completion, level failure, pause and menu quit: the display
    // interstitial when loaded; else, at completion only, the video network's "video" when
    // ready; else nothing.
    void Comp_ad();
    void Fail_ad();
    void Pause_ad();
    void quit_ad();
    // Shows rewarded_panel, then the video network's "rewardedVideo" when ready, else the
    // display network's rewarded video when loaded, else the panel's notice.
    void _show_rewarded_video_display();

    // Single shows, for on-screen controls: the display interstitial, else the video network's
    // default placement; the display interstitial; "video"; "rewardedVideo"; the display
    // network's rewarded video. Each only when loaded or ready.
    void new_ads_ids_fun();
    void _show_display_interstitial_Ad();
    void _show_video_Ad();
    void _Show_video_rewarded_Ad();
    void _show_display_RewardBasedVideo_Ad();

    // Banner events: nothing.
    void HandleAdLoaded();
    void HandleAdFailedToLoad(const platform::AdFailedToLoadEventArgs& args);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleAdLeftApplication();
    // The reward dispatch, for a video watched to its end: hides rewarded_panel with its
    // notice; then in the menu (build index 1) adds 250 to "coins"; elsewhere, in a level, logs
    // "complete" and calls the level manager's Reward2 when the level is completed, else logs
    // "fail" and calls Reward1. Guarded. A missing panel or notice does not stop the payment.
    void GetReward();

    // Interstitial events: a closed one is replaced by a new one that starts loading; the
    // others do nothing (a failed load is not retried).
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const platform::AdFailedToLoadEventArgs& args);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitialLeftApplication();
    // Rewarded-video events of the display network: the reward runs GetReward, a closed video
    // is loaded again; the others do nothing.
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const platform::AdFailedToLoadEventArgs& args);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded(const platform::Reward& reward);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication();
    // The video network's listener: ready, error and start do nothing. Finish, whatever the
    // placement: finished runs GetReward and loads "rewardedVideo" again; skipped loads
    // "rewardedVideo" when it is not ready; failed does nothing.
    void OnVideoAdsReady(const std::string& placement);
    void OnVideoAdsDidError(const std::string& message);
    void OnVideoAdsDidStart(const std::string& placement);
    void OnVideoAdsDidFinish(const std::string& placement, platform::ShowResult result);

    static void describe(engine::ClassBuilder<_ads_manager>& c);

  protected:
    // The singleton rule: the first manager keeps its object across scene loads; a later one
    // destroys its own object and takes no further part.
    void awake() override;
    // Start-up of the singleton, in two guarded blocks: the display network (initialise, take
    // and subscribe the rewarded video, request an interstitial and the rewarded video), then
    // the video network (register as listener, initialise).
    void start() override;
    // The focus handler, on the singleton. Gained: time scale 1, every active audio source
    // resumes, the banner comes back where it was when the restore flag is set, and in a
    // gameplay scene (build index above 1) an open pause panel keeps the time scale at 0.
    // Lost: every active audio source pauses, the banner hides (the restore flag set, so that
    // it comes back), time scale 0. Each branch is guarded.
    void onApplicationFocus(bool hasFocus) override;

  private:
    // The world's services; raises AdNetworkError when it has none.
    platform::PlatformServices& services() const;
    // Never created, or destroyed, counts as not loaded; so does a missing rewarded video.
    bool isInterstitialLoaded() const;
    bool isRewardBasedVideoLoaded() const;
    void showVideoIfReady(std::string_view placement);
    void showInterstitial(bool canFallBackToVideo);
    void showNotice();
};

}  // namespace velmoro
