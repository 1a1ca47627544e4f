// The ad manager: start-up, the banner, interstitials and the rewarded-video request.
#include "game/ads/_ads_manager.h"

#include <cstdint>
#include <exception>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "game/level/GameManager.h"
#include "game/progress/coins.h"
#include "game/progress/pref_keys.h"
#include "platform/platform_services.h"

namespace velmoro {
namespace {

// One guarded operation: whatever goes wrong inside ends it there and is dropped without a
// message, as the game treats every call into an ad network.
template <class Operation>
void guarded(Operation&& operation) {
    // Only exceptions derived from std::exception are dropped; others still reach the caller.
    // Steps finished before the throw stay done and the rest are skipped, so the order inside an
    // operation matters. A return inside it leaves the operation, not the method around it.
    try {
        operation();
    } catch (const std::exception&) {
    }
}

// The menu's build index; every index above it is a gameplay scene.
constexpr int kMenuBuildIndex = 1;
// Paid by GetReward when the reward arrives in the menu; in other scenes the level's GameManager
// pays instead.
constexpr std::int32_t kMenuVideoCoins = 250;

// Pauses or resumes every audio source that is enabled on an object active in the tree.
void pauseActiveAudio(engine::World& world, bool isPaused) {
    for (engine::AudioSource* source : world.findComponents<engine::AudioSource>()) {
        if (!source->isActiveAndEnabled()) continue;
        if (isPaused) {
            source->pause();
        } else {
            source->unpause();
        }
    }
}

}  // namespace

// The manager in use, claimed by Instance or awake, whichever comes first. Both also keep its
// object across scene loads, so it outlives the scene it came with.
engine::Ref<_ads_manager> _ads_manager::instance;
// These three remember the banner for onApplicationFocus, which brings it back when the game
// regains focus. _show_display_Banner_new writes them together, and hideBanner changes only the
// flag.
platform::AdSize _ads_manager::lastBannerType = platform::AdSize::Banner;
platform::AdPosition _ads_manager::lastBannerPosition = platform::AdPosition::Top;
bool _ads_manager::isOnLastExitBannerAvailable = false;

// The strings are the names by which data refers to these fields and methods, so they must stay as
// they are even if a member is renamed.
void _ads_manager::describe(engine::ClassBuilder<_ads_manager>& c) {
    c.field("Display_app_ID", &_ads_manager::Display_app_ID);
    c.field("Display_Banner_ID", &_ads_manager::Display_Banner_ID);
    c.field("Display_Interstitial_ID", &_ads_manager::Display_Interstitial_ID);
    c.field("Display_Rewarded_ID", &_ads_manager::Display_Rewarded_ID);
    c.field("Video_ADS", &_ads_manager::Video_ADS);
    c.field("rewarded_panel", &_ads_manager::rewarded_panel);
    // RequestRewardBasedVideo is left out: it has no guard of its own.
    c.method("RequestInterstitial", &_ads_manager::RequestInterstitial);
    c.method("hideBanner", &_ads_manager::hideBanner);
    c.method("_test_banner", &_ads_manager::_test_banner);
    c.method("_test_smart_banner", &_ads_manager::_test_smart_banner);
    c.method("test_smart_banner", &_ads_manager::test_smart_banner);
    c.method("test_Banner", &_ads_manager::test_Banner);
    c.method("test_FullBanner", &_ads_manager::test_FullBanner);
    c.method("test_MediumRectangle", &_ads_manager::test_MediumRectangle);
    c.method("Comp_ad", &_ads_manager::Comp_ad);
    c.method("Fail_ad", &_ads_manager::Fail_ad);
    c.method("Pause_ad", &_ads_manager::Pause_ad);
    c.method("quit_ad", &_ads_manager::quit_ad);
    c.method("_show_rewarded_video_display", &_ads_manager::_show_rewarded_video_display);
    c.method("new_ads_ids_fun", &_ads_manager::new_ads_ids_fun);
    c.method("_show_display_interstitial_Ad", &_ads_manager::_show_display_interstitial_Ad);
    c.method("_show_video_Ad", &_ads_manager::_show_video_Ad);
    c.method("_Show_video_rewarded_Ad", &_ads_manager::_Show_video_rewarded_Ad);
    c.method("_show_display_RewardBasedVideo_Ad", &_ads_manager::_show_display_RewardBasedVideo_Ad);
}

// --- The singleton and start-up ---------------------------------------------------------------

_ads_manager* _ads_manager::Instance(engine::World& world) {
    // Serves callers that ask before the manager's awake has run: the one found in the world is
    // adopted just as awake would do it. The result is null when the world has none.
    if (!instance) {
        if (_ads_manager* found = world.findComponent<_ads_manager>()) {
            instance = found;
            world.keepAcrossSceneLoads(found->object());
        }
    }
    return instance.get();
}

// If Instance has already picked this component, neither branch applies and it simply stays. Any
// other copy, such as one that comes with a scene loaded again, destroys its whole object.
void _ads_manager::awake() {
    if (!instance) {
        instance = this;
        world().keepAcrossSceneLoads(object());
    } else if (instance.get() != this) {
        world().destroy(object());
    }
}

platform::PlatformServices& _ads_manager::services() const {
    auto* found = world().subsystem<platform::PlatformServices>();
    // Throws instead of returning null, so callers can use the result unchecked. The calls in this
    // class are made inside guarded, and a new one should be too.
    if (found == nullptr) throw platform::AdNetworkError("this world has no platform services");
    return *found;
}

void _ads_manager::start() {
    // A duplicate is on its way out.
    if (instance.get() != this) return;
    // Said here because the guards below would drop the error from services() without a word.
    if (world().subsystem<platform::PlatformServices>() == nullptr) {
        world().log().warning("_ads_manager: this world has no platform services; no ads");
    }
    // The handlers capture a bare this, so each subscription and the video listener also get this
    // component's lifetime watch.
    const auto owner = lifetimeWatch();
    // The two networks are started under separate guards, so a failure in the display network does
    // not keep the video network from starting.
    guarded([&] {
        platform::DisplayAdNetwork& display = services().displayAds();
        display.initialize(Display_app_ID);
        // Points at the network's own object and is not owned here. It stays null if anything
        // above throws, which is why later uses check it first.
        rewardBasedVideo = &display.rewardBasedVideo();
        rewardBasedVideo->onAdLoaded.subscribe(owner, [this] { HandleRewardBasedVideoLoaded(); });
        rewardBasedVideo->onAdFailedToLoad.subscribe(
            owner, [this](const auto& args) { HandleRewardBasedVideoFailedToLoad(args); });
        rewardBasedVideo->onAdOpening.subscribe(owner, [this] { HandleRewardBasedVideoOpened(); });
        rewardBasedVideo->onAdStarted.subscribe(owner, [this] { HandleRewardBasedVideoStarted(); });
        rewardBasedVideo->onAdRewarded.subscribe(
            owner, [this](const auto& reward) { HandleRewardBasedVideoRewarded(reward); });
        rewardBasedVideo->onAdClosed.subscribe(owner, [this] { HandleRewardBasedVideoClosed(); });
        rewardBasedVideo->onAdLeavingApplication.subscribe(
            owner, [this] { HandleRewardBasedVideoLeftApplication(); });
        // RequestInterstitial has its own guard, so its failure still lets the rewarded video be
        // requested. That second request can throw, and this guard catches it.
        RequestInterstitial();
        RequestRewardBasedVideo();
    });
    guarded([&] {
        platform::VideoAdNetwork& video = services().videoAds();
        platform::VideoAdsListener listener;
        listener.owner = owner;
        listener.onReady = [this](const std::string& placement) { OnVideoAdsReady(placement); };
        listener.onError = [this](const std::string& message) { OnVideoAdsDidError(message); };
        listener.onStart = [this](const std::string& placement) { OnVideoAdsDidStart(placement); };
        listener.onFinish = [this](const std::string& placement, platform::ShowResult result) {
            OnVideoAdsDidFinish(placement, result);
        };
        // Added before initialize, so that events raised during start-up already have a listener.
        video.addListener(std::move(listener));
        video.initialize(Video_ADS);
    });
}

// --- Requests -------------------------------------------------------------------------------

void _ads_manager::RequestInterstitial() {
    guarded([&] {
        // One interstitial is held at a time: the old one is destroyed before a new one is made.
        // Start makes the first, and HandleInterstitialClosed asks for each following one.
        if (interstitial) interstitial->destroy();
        interstitial = services().displayAds().createInterstitial(Display_Interstitial_ID);
        const auto owner = lifetimeWatch();
        // All handlers are attached before loadAd, so that a quick answer is not missed.
        interstitial->onAdLoaded.subscribe(owner, [this] { HandleInterstitialLoaded(); });
        interstitial->onAdFailedToLoad.subscribe(
            owner, [this](const auto& args) { HandleInterstitialFailedToLoad(args); });
        interstitial->onAdOpening.subscribe(owner, [this] { HandleInterstitialOpened(); });
        interstitial->onAdClosed.subscribe(owner, [this] { HandleInterstitialClosed(); });
        interstitial->onAdLeavingApplication.subscribe(
            owner, [this] { HandleInterstitialLeftApplication(); });
        interstitial->loadAd(CreateAdRequest());
    });
}

void _ads_manager::RequestRewardBasedVideo() {
    // Null means that start never got as far as taking the video from the network. The throw
    // leaves this method, so callers wrap it in guarded.
    if (rewardBasedVideo == nullptr) {
        throw platform::AdNetworkError("the display network's rewarded video was never taken");
    }
    rewardBasedVideo->loadAd(CreateAdRequest(), Display_Rewarded_ID);
}

platform::AdRequest _ads_manager::CreateAdRequest() {
    return platform::AdRequest{};
}

// --- The banner -----------------------------------------------------------------------------

void _ads_manager::_show_display_Banner_new(platform::AdPosition pos, platform::AdSize bannerType,
                                            bool _init) {
    guarded([&] {
        if (_init) {
            // A new view replaces the old one, which is hidden and destroyed first so that two
            // banners are never up together.
            if (bannerView) {
                bannerView->hide();
                bannerView->destroy();
            }
            bannerView = services().displayAds().createBanner(Display_Banner_ID, bannerType, pos);
            const auto owner = lifetimeWatch();
            bannerView->onAdLoaded.subscribe(owner, [this] { HandleAdLoaded(); });
            bannerView->onAdFailedToLoad.subscribe(
                owner, [this](const auto& args) { HandleAdFailedToLoad(args); });
            bannerView->onAdOpening.subscribe(owner, [this] { HandleAdOpened(); });
            bannerView->onAdClosed.subscribe(owner, [this] { HandleAdClosed(); });
            bannerView->onAdLeavingApplication.subscribe(owner,
                                                         [this] { HandleAdLeftApplication(); });
            bannerView->loadAd(CreateAdRequest());
        } else {
            // Nothing to bring back yet: nothing is remembered either.
            if (!bannerView) return;
            // The existing view keeps the size it was created with. On this path bannerType is
            // only remembered, and just the position changes.
            bannerView->setPosition(pos);
            bannerView->show();
        }
        // Reached only when everything above succeeded, so a failed attempt leaves the earlier
        // memory as it was.
        isOnLastExitBannerAvailable = true;
        lastBannerType = bannerType;
        lastBannerPosition = pos;
    });
}

void _ads_manager::hideBanner(bool isFocus) {
    // The argument decides whether the banner returns with the focus: true lets onApplicationFocus
    // show it again, false keeps it hidden until someone asks for it. It is stored even when there
    // is no banner yet.
    isOnLastExitBannerAvailable = isFocus;
    if (bannerView) guarded([&] { bannerView->hide(); });
}

void _ads_manager::_test_banner() {
    // Passing true builds a fresh banner, replacing one that is already up.
    _show_display_Banner_new(platform::AdPosition::BottomRight, platform::AdSize::Banner, true);
}
void _ads_manager::_test_smart_banner() {
    _show_display_Banner_new(platform::AdPosition::BottomRight, platform::AdSize::SmartBanner,
                             true);
}
void _ads_manager::test_smart_banner() {
    // Passing false only moves and shows an existing banner. Before one has been created, for
    // example by _test_banner, the call does nothing.
    _show_display_Banner_new(platform::AdPosition::TopRight, platform::AdSize::SmartBanner, false);
}
void _ads_manager::test_Banner() {
    _show_display_Banner_new(platform::AdPosition::TopRight, platform::AdSize::Banner, false);
}
void _ads_manager::test_FullBanner() {
    _show_display_Banner_new(platform::AdPosition::TopRight, platform::AdSize::MediumRectangle,
                             false);
}
void _ads_manager::test_MediumRectangle() {
    _show_display_Banner_new(platform::AdPosition::TopRight, platform::AdSize::MediumRectangle,
                             false);
}

// --- Full-screen ads ------------------------------------------------------------------------

bool _ads_manager::isInterstitialLoaded() const {
    return interstitial && interstitial->isLoaded();
}

bool _ads_manager::isRewardBasedVideoLoaded() const {
    return rewardBasedVideo != nullptr && rewardBasedVideo->isLoaded();
}

void _ads_manager::showVideoIfReady(std::string_view placement) {
    // Has no guard of its own, so callers wrap it. A placement that is not ready is passed over,
    // and nothing is queued for later.
    platform::VideoAdNetwork& video = services().videoAds();
    if (video.isReady(placement)) video.show(placement);
}

void _ads_manager::showInterstitial(bool canFallBackToVideo) {
    guarded([&] {
        // A loaded interstitial wins; the video is tried only when there is none and the caller
        // allows it.
        if (isInterstitialLoaded()) {
            interstitial->show();
        } else if (canFallBackToVideo) {
            showVideoIfReady(placementId);
        }
    });
}

void _ads_manager::Comp_ad() {
    // The only caller of showInterstitial that accepts a video instead; the three below show an
    // interstitial or nothing.
    showInterstitial(true);
}
void _ads_manager::Fail_ad() {
    showInterstitial(false);
}
void _ads_manager::Pause_ad() {
    showInterstitial(false);
}
void _ads_manager::quit_ad() {
    showInterstitial(false);
}

void _ads_manager::showNotice() {
    if (!rewarded_panel) return;
    const auto& children = rewarded_panel->transform().children();
    // The notice is the panel's second child, the same one GetReward hides again. The size check
    // covers a panel with fewer children.
    if (children.size() > 1) children[1]->object().setActive(true);
}

void _ads_manager::_show_rewarded_video_display() {
    // Opened outside the guard, before any network is asked, so the panel appears whatever the
    // networks do. GetReward closes it when a reward arrives.
    if (rewarded_panel) rewarded_panel->setActive(true);
    guarded([&] {
        platform::VideoAdNetwork& video = services().videoAds();
        // The video network is asked first, then the display network's rewarded video; the notice
        // appears only when neither has one ready.
        if (video.isReady(placementIdForRewarded)) {
            video.show(placementIdForRewarded);
        } else if (isRewardBasedVideoLoaded()) {
            rewardBasedVideo->show();
        } else {
            showNotice();
        }
    });
}

void _ads_manager::new_ads_ids_fun() {
    guarded([&] {
        if (isInterstitialLoaded()) {
            interstitial->show();
            return;
        }
        // No placement named: the network's default.
        platform::VideoAdNetwork& video = services().videoAds();
        if (video.isReady()) video.show();
    });
}

void _ads_manager::_show_display_interstitial_Ad() {
    guarded([&] {
        if (isInterstitialLoaded()) interstitial->show();
    });
}

void _ads_manager::_show_video_Ad() {
    guarded([&] { showVideoIfReady(placementId); });
}

void _ads_manager::_Show_video_rewarded_Ad() {
    guarded([&] { showVideoIfReady(placementIdForRewarded); });
}

void _ads_manager::_show_display_RewardBasedVideo_Ad() {
    guarded([&] {
        if (isRewardBasedVideoLoaded()) rewardBasedVideo->show();
    });
}

// --- Network events -------------------------------------------------------------------------

void _ads_manager::HandleAdLoaded() {}
void _ads_manager::HandleAdFailedToLoad(const platform::AdFailedToLoadEventArgs& /*args*/) {}
void _ads_manager::HandleAdOpened() {}
void _ads_manager::HandleAdClosed() {}
void _ads_manager::HandleAdLeftApplication() {}

void _ads_manager::HandleInterstitialLoaded() {}
void _ads_manager::HandleInterstitialFailedToLoad(
    const platform::AdFailedToLoadEventArgs& /*args*/) {}
void _ads_manager::HandleInterstitialOpened() {}
void _ads_manager::HandleInterstitialClosed() {
    // This runs during the closing ad's own event, and the request destroys and replaces that ad,
    // so nothing after it may use the old one.
    RequestInterstitial();
}
void _ads_manager::HandleInterstitialLeftApplication() {}

void _ads_manager::HandleRewardBasedVideoLoaded() {}
void _ads_manager::HandleRewardBasedVideoFailedToLoad(
    const platform::AdFailedToLoadEventArgs& /*args*/) {}
void _ads_manager::HandleRewardBasedVideoOpened() {}
void _ads_manager::HandleRewardBasedVideoStarted() {}
void _ads_manager::HandleRewardBasedVideoRewarded(const platform::Reward& /*reward*/) {
    // The network's amount is ignored; GetReward decides what is paid from the scene and the
    // level's state.
    GetReward();
}
void _ads_manager::HandleRewardBasedVideoClosed() {
    // Loads the next video whether or not this one paid, since the reward has an event of its own.
    // The guard is needed because the request can throw.
    guarded([&] { RequestRewardBasedVideo(); });
}
void _ads_manager::HandleRewardBasedVideoLeftApplication() {}

void _ads_manager::OnVideoAdsReady(const std::string& /*placement*/) {}
void _ads_manager::OnVideoAdsDidError(const std::string& /*message*/) {}
void _ads_manager::OnVideoAdsDidStart(const std::string& /*placement*/) {}
void _ads_manager::OnVideoAdsDidFinish(const std::string& /*placement*/,
                                       platform::ShowResult result) {
    // The placement is not looked at: "video" watched to its end pays as "rewardedVideo" does.
    switch (result) {
        case platform::ShowResult::Finished:
            GetReward();
            // Guarded apart from the reward, which has already been paid, so a failing load cannot
            // affect it.
            guarded([&] { services().videoAds().load(placementIdForRewarded); });
            break;
        case platform::ShowResult::Skipped:
            guarded([&] {
                platform::VideoAdNetwork& video = services().videoAds();
                // A skipped video pays nothing. The next one is loaded only if none is waiting.
                if (!video.isReady(placementIdForRewarded)) video.load(placementIdForRewarded);
            });
            break;
        // A failed video neither pays nor asks for another load.
        case platform::ShowResult::Failed:
            break;
    }
}

// --- The reward dispatch and the focus ---------------------------------------------------

void _ads_manager::GetReward() {
    guarded([&] {
        if (rewarded_panel) {
            // Hides the notice that showNotice may have turned on, so the panel opens without it
            // next time. Without a second child there is nothing to hide.
            if (engine::Transform* notice = rewarded_panel->transform().child(1)) {
                notice->object().setActive(false);
            }
            rewarded_panel->setActive(false);
        }
        if (world().activeSceneIndex() == kMenuBuildIndex) {
            engine::PreferenceStore& prefs = world().prefs();
            prefs.setInt(kCoinsKey, addCoins(prefs.getInt(kCoinsKey), kMenuVideoCoins));
            // Ends the operation here, so a reward in the menu never reaches a level as well.
            return;
        }
        GameManager* level = GameManager::_instance.get();
        // Outside the menu only a level can pay, so without a GameManager the panel closes and
        // nothing is given.
        if (level == nullptr) return;
        // The level's state picks the payout: Reward2 once it is completed, Reward1 otherwise.
        if (level->isCompleted) {
            world().log().info("complete");
            level->Reward2();
        } else {
            world().log().info("fail");
            level->Reward1();
        }
    });
}

void _ads_manager::onApplicationFocus(bool hasFocus) {
    // A duplicate waiting to be destroyed must not touch the time scale, the audio or the banner.
    if (instance.get() != this) return;
    engine::Time& time = world().time();
    if (hasFocus) {
        guarded([&] {
            time.setTimeScale(1.0f);
            pauseActiveAudio(world(), false);
            if (isOnLastExitBannerAvailable) {
                // Passes false to show the view that hideBanner hid rather than load a new ad. The
                // call has its own guard, so a network failure there does not skip the pause check
                // below.
                _show_display_Banner_new(lastBannerPosition, lastBannerType, false);
            }
            const GameManager* level = GameManager::_instance.get();
            // Time was set running above, so a level whose pause panel is open must be stopped
            // again. In scene 3 with the panel open the scale goes to 1 and back to 0; in the
            // menu, scene 1, it stays at 1.
            if (world().activeSceneIndex() > kMenuBuildIndex && level != nullptr &&
                level->_level_pause_panel && level->_level_pause_panel->activeSelf()) {
                time.setTimeScale(0.0f);
            }
        });
    } else {
        guarded([&] {
            pauseActiveAudio(world(), true);
            // Passing true keeps the flag set, so the banner comes back with the focus. Its
            // failures are caught inside hideBanner, so the time scale below is still set to 0.
            if (isOnLastExitBannerAvailable) hideBanner(true);
            time.setTimeScale(0.0f);
        });
    }
}

}  // namespace velmoro
