// The simulated display-ad network: load timing and outcomes, full-screen shows, banners.
#include "platform/sim_display_ad_network.h"

#include <cstdint>
#include <memory>
#include <string>

#include <fmt/format.h>

namespace velmoro::platform {
namespace {

// Simulates display ads on top of the device simulator. The network object and the ads it hands
// out share one Core, and calls on an ad go through it to a slot holding that ad's state. A load
// waits in the device's queue for the latency, then ends with the outcome fixed when the slot was
// made; a show hands the device a full-screen ad whose callbacks move the slot on. Events reach
// the game through the device's queue, not inside the call that caused them. The network has to be
// initialized before ads can load or be created.
std::string_view sizeName(AdSize size) {
    switch (size) {
        case AdSize::Banner:
            return "banner 320x50";
        case AdSize::MediumRectangle:
            return "medium rectangle 300x250";
        case AdSize::IabBanner:
            return "full banner 468x60";
        case AdSize::Leaderboard:
            return "leaderboard 728x90";
        case AdSize::SmartBanner:
            return "smart banner";
    }
    return "unknown size";
}

// The return after the switch is reached only by a value that matches none of the cases.
std::string_view positionName(AdPosition position) {
    switch (position) {
        case AdPosition::Top:
            return "top";
        case AdPosition::Bottom:
            return "bottom";
        case AdPosition::TopLeft:
            return "top-left";
        case AdPosition::TopRight:
            return "top-right";
        case AdPosition::BottomLeft:
            return "bottom-left";
        case AdPosition::BottomRight:
            return "bottom-right";
        case AdPosition::Center:
            return "center";
    }
    return "unknown position";
}

// One ad as the network tracks it. The game's object points here; the network's pending
// events hold it weakly, so nothing is raised on an ad the game has let go of.
struct AdSlot {
    // A load goes from Idle or Loaded to Loading, then to Loaded on a fill or back to Idle on a
    // failure. A full-screen show goes from Loaded to Showing and back to Idle on close. Destroyed
    // is final. A banner never enters Showing, since its show and hide only change the strip.
    enum class State { Idle, Loading, Loaded, Showing, Destroyed };

    std::string name;  // "interstitial#2"
    FillOutcome outcome = FillOutcome::Fill;
    State state = State::Idle;
    // Counts the loads started on this slot, so that a delayed answer can be matched to the load
    // that asked for it.
    std::uint64_t loadSerial = 0;
    // Not owned. The ad object sets it in its constructor and clears it in its destructor.
    AdEvents* events = nullptr;              // the game's object, while it lives
    RewardBasedVideoAd* rewarded = nullptr;  // the same object, for the rewarded video
    std::shared_ptr<BannerStrip> strip;      // for a banner: what the screen shows
};

}  // namespace

// Shared by the network object and its ads, so an ad can still be used after the network object is
// gone. The callbacks handed to the device hold it weakly, because Core owns a reference to the
// device and a strong one back would form a cycle.
struct SimDisplayAdNetwork::Core : std::enable_shared_from_this<Core> {
    std::shared_ptr<DeviceSimulator> device;
    AdOutcomes outcomes;
    double latency = 0.0;
    bool isInitialized = false;
    int nextInterstitial = 1;
    int nextBanner = 1;

    void record(const AdSlot& slot, std::string_view what) {
        device->record(fmt::format("display: {} {}", slot.name, what));
    }

    // Posts an event of the slot's game object, raised only if the object still exists.
    template <class Raise>
    void postEvent(const std::shared_ptr<AdSlot>& slot, std::string what, Raise raise) {
        // The device by plain pointer: it runs this from its own queue, so it is there, and a
        // shared pointer would keep it alive from that queue.
        device->post(0.0, [weak = std::weak_ptr<AdSlot>(slot), what = std::move(what), raise,
                           device = device.get()](engine::World&) {
            // The lock keeps the slot alive while the handlers run. The log line is written here
            // and not when the event is posted, so a dropped event leaves no trace in the log.
            const auto s = weak.lock();
            if (!s || s->events == nullptr) return;
            device->record(fmt::format("display: {} {}", s->name, what));
            raise(*s);
        });
    }

    void requireLive(const AdSlot& slot, std::string_view call) const {
        if (slot.state == AdSlot::State::Destroyed) {
            throw AdNetworkError(
                fmt::format("{} of {}: the ad has been destroyed", call, slot.name));
        }
    }

    void requireStarted(std::string_view call) const {
        if (!isInitialized) {
            throw AdNetworkError(
                fmt::format("{}: the display network has not been initialized", call));
        }
    }

    void load(const std::shared_ptr<AdSlot>& slot, const AdRequest& request,
              std::string_view detail) {
        requireLive(*slot, "loadAd");
        requireStarted("loadAd");
        // The detail is joined straight onto the word, so it brings its own leading space: " unit
        // abc" gives "load unit abc (empty request)", and an empty detail gives "load (empty
        // request)".
        const std::string asked =
            fmt::format("load{} ({} request)", detail, request.isEmpty() ? "empty" : "targeted");
        // A repeated load is logged and dropped, without an event. A slot that is already Loaded
        // does pass, and isLoaded is then false until the new answer arrives.
        if (slot->state == AdSlot::State::Loading || slot->state == AdSlot::State::Showing) {
            record(*slot, asked + ": ignored, it is " +
                              (slot->state == AdSlot::State::Loading ? "loading" : "on screen"));
            return;
        }
        record(*slot, asked);
        slot->state = AdSlot::State::Loading;
        // The first load gets serial 1, the next accepted one 2. The callback carries its own
        // number and acts only if the slot still has that number and is still Loading, so an ad
        // destroyed during the wait stays Destroyed.
        const std::uint64_t serial = ++slot->loadSerial;
        device->post(latency, [core = weak_from_this(), weak = std::weak_ptr<AdSlot>(slot),
                               serial](engine::World&) {
            const auto c = core.lock();
            const auto s = weak.lock();
            if (!c || !s || s->loadSerial != serial || s->state != AdSlot::State::Loading) return;
            c->finishLoad(s);
        });
    }

    // The state changes at once while the event is only queued, so isLoaded can already be true
    // before onAdLoaded is raised.
    void finishLoad(const std::shared_ptr<AdSlot>& slot) {
        if (slot->outcome == FillOutcome::Fill) {
            slot->state = AdSlot::State::Loaded;
            // Only banners have a strip; for the other kinds this pointer is null.
            if (slot->strip) slot->strip->isLoaded = true;
            postEvent(slot, "loaded", [](AdSlot& s) { s.events->onAdLoaded.raise(); });
            return;
        }
        // Back to Idle, so the game may try again. The slot's outcome does not change, so a retry
        // ends the same way.
        slot->state = AdSlot::State::Idle;
        const bool isNoFill = slot->outcome == FillOutcome::NoFill;
        AdFailedToLoadEventArgs args{isNoFill ? "No fill" : "Internal error"};
        postEvent(slot, "failed to load: " + args.message,
                  [args](AdSlot& s) { s.events->onAdFailedToLoad.raise(args); });
    }

    // Serves interstitials and rewarded videos. Showing an ad that is not loaded is only logged,
    // while showing a destroyed one throws.
    void show(const std::shared_ptr<AdSlot>& slot, std::string title, bool isRewarded) {
        requireLive(*slot, "show");
        if (slot->state != AdSlot::State::Loaded) {
            record(*slot, "show: not loaded, nothing shown");
            return;
        }
        const std::weak_ptr<AdSlot> weak = slot;
        DeviceSimulator::FullScreenAd ad;
        ad.title = std::move(title);
        ad.isRewarded = isRewarded;
        if (isRewarded) {
            // The reward hangs on onEnd alone and is always one unit of "reward". Closing is
            // reported separately below, so a closed video does not by itself mean a paid one.
            ad.onEnd = [core = weak_from_this(), weak] {
                const auto c = core.lock();
                if (const auto s = weak.lock(); c && s) {
                    c->postEvent(s, "rewarded", [](AdSlot& r) {
                        if (r.rewarded != nullptr)
                            r.rewarded->onAdRewarded.raise(Reward{"reward", 1.0});
                    });
                }
            };
        }
        // The flag passed by the device is ignored, since the closed event is the same however the
        // ad ended.
        ad.onClose = [core = weak_from_this(), weak](bool) {
            const auto c = core.lock();
            const auto s = weak.lock();
            if (!c || !s) return;
            // A shown ad is used up: it has to be loaded again.
            if (s->state == AdSlot::State::Showing) s->state = AdSlot::State::Idle;
            c->postEvent(s, "closed", [](AdSlot& r) { r.events->onAdClosed.raise(); });
        };
        // The slot is still Loaded at this point, so a refusal does not use the ad up and the game
        // can call show again later.
        if (!device->showFullScreen(std::move(ad))) {
            record(*slot, "show: another full-screen ad is on screen, nothing shown");
            return;
        }
        record(*slot, "show");
        slot->state = AdSlot::State::Showing;
        postEvent(slot, "opening", [](AdSlot& s) { s.events->onAdOpening.raise(); });
        if (isRewarded) {
            postEvent(slot, "started", [](AdSlot& s) {
                if (s.rewarded != nullptr) s.rewarded->onAdStarted.raise();
            });
        }
    }

    // A second destroy throws, because the first one has already left the slot Destroyed.
    void destroy(AdSlot& slot) {
        requireLive(slot, "destroy");
        record(slot, "destroy");
        slot.state = AdSlot::State::Destroyed;
        // The device was given the same strip, so the flag is how it can learn that the banner is
        // gone.
        if (slot.strip) slot.strip->isDestroyed = true;
    }
};

namespace {

using Core = SimDisplayAdNetwork::Core;

// Copies the outcome into the slot, where it applies to each load of that ad.
std::shared_ptr<AdSlot> makeSlot(std::string name, FillOutcome outcome) {
    auto slot = std::make_shared<AdSlot>();
    slot->name = std::move(name);
    slot->outcome = outcome;
    return slot;
}

void requireUnitId(std::string_view call, std::string_view adUnitId) {
    if (adUnitId.empty()) throw AdNetworkError(fmt::format("{}: the ad unit id is empty", call));
}

class SimRewardBasedVideo final : public RewardBasedVideoAd {
  public:
    // The slot's outcome is read through core_, not the parameter, which has been moved from by
    // then. This relies on core_ being declared before slot_, as members are initialized in
    // declaration order.
    explicit SimRewardBasedVideo(std::shared_ptr<Core> core)
        : core_(std::move(core)), slot_(makeSlot("rewarded video", core_->outcomes.rewarded)) {
        slot_->events = this;
        slot_->rewarded = this;
    }
    ~SimRewardBasedVideo() override {
        // Events still queued for this object find the null pointer and are dropped.
        slot_->events = nullptr;
        slot_->rewarded = nullptr;
    }

    void loadAd(const AdRequest& request, std::string_view adUnitId) override {
        // The unit id is checked before anything else, so an empty one throws even if the network
        // has not been initialized.
        requireUnitId("loadAd of the rewarded video", adUnitId);
        core_->load(slot_, request, fmt::format(" unit {}", adUnitId));
    }
    bool isLoaded() const override { return slot_->state == AdSlot::State::Loaded; }
    void show() override { core_->show(slot_, "rewarded video (display network)", true); }

  private:
    std::shared_ptr<Core> core_;
    std::shared_ptr<AdSlot> slot_;
};

class SimInterstitial final : public InterstitialAd {
  public:
    SimInterstitial(std::shared_ptr<Core> core, std::shared_ptr<AdSlot> slot)
        : core_(std::move(core)), slot_(std::move(slot)) {
        slot_->events = this;
    }
    ~SimInterstitial() override { slot_->events = nullptr; }

    void loadAd(const AdRequest& request) override { core_->load(slot_, request, ""); }
    bool isLoaded() const override { return slot_->state == AdSlot::State::Loaded; }
    void show() override { core_->show(slot_, "interstitial (display network)", false); }
    void destroy() override { core_->destroy(*slot_); }

  private:
    std::shared_ptr<Core> core_;
    std::shared_ptr<AdSlot> slot_;
};

class SimBanner final : public BannerView {
  public:
    SimBanner(std::shared_ptr<Core> core, std::shared_ptr<AdSlot> slot)
        : core_(std::move(core)), slot_(std::move(slot)) {
        slot_->events = this;
    }
    ~SimBanner() override { slot_->events = nullptr; }

    void loadAd(const AdRequest& request) override { core_->load(slot_, request, ""); }
    void setPosition(AdPosition position) override {
        core_->requireLive(*slot_, "setPosition");
        core_->record(*slot_, fmt::format("move to {}", positionName(position)));
        // The strip needs no null check, because createBanner fills it in before the banner object
        // exists. The device holds the same strip, so no further call is needed to pass the change
        // on.
        slot_->strip->position = position;
    }
    void show() override {
        core_->requireLive(*slot_, "show");
        core_->record(*slot_, "show");
        // Visibility is kept apart from loading: a banner may be shown before its ad has arrived,
        // and the strip then has isVisible set and isLoaded still false.
        slot_->strip->isVisible = true;
    }
    void hide() override {
        core_->requireLive(*slot_, "hide");
        core_->record(*slot_, "hide");
        slot_->strip->isVisible = false;
    }
    void destroy() override { core_->destroy(*slot_); }

  private:
    std::shared_ptr<Core> core_;
    std::shared_ptr<AdSlot> slot_;
};

}  // namespace

SimDisplayAdNetwork::SimDisplayAdNetwork(std::shared_ptr<DeviceSimulator> device,
                                         AdOutcomes outcomes, double loadLatencySeconds)
    : core_(std::make_shared<Core>()) {
    core_->device = std::move(device);
    core_->outcomes = outcomes;
    core_->latency = loadLatencySeconds;
    // Has to come after the fields above are filled in, because the video's constructor copies its
    // outcome from Core.
    rewarded_ = std::make_unique<SimRewardBasedVideo>(core_);
}

SimDisplayAdNetwork::~SimDisplayAdNetwork() = default;

void SimDisplayAdNetwork::initialize(std::string_view appId) {
    // Throws before the flag is set, so a rejected call leaves the network uninitialized. Calling
    // again with a valid id only adds another log line.
    if (appId.empty()) throw AdNetworkError("initialize: the app id is empty");
    core_->device->record(fmt::format("display: initialize app {}", appId));
    core_->isInitialized = true;
}

RewardBasedVideoAd& SimDisplayAdNetwork::rewardBasedVideo() {
    return *rewarded_;
}

std::unique_ptr<InterstitialAd> SimDisplayAdNetwork::createInterstitial(std::string_view adUnitId) {
    core_->requireStarted("createInterstitial");
    requireUnitId("createInterstitial", adUnitId);
    // The number is taken after both checks, so a rejected call does not use one up: the first
    // interstitial created is "interstitial#1" whatever failed before it.
    auto slot = makeSlot(fmt::format("interstitial#{}", core_->nextInterstitial++),
                         core_->outcomes.interstitial);
    core_->record(*slot, fmt::format("create unit {}", adUnitId));
    return std::make_unique<SimInterstitial>(core_, std::move(slot));
}

std::unique_ptr<BannerView> SimDisplayAdNetwork::createBanner(std::string_view adUnitId,
                                                              AdSize size, AdPosition position) {
    core_->requireStarted("createBanner");
    requireUnitId("createBanner", adUnitId);
    auto slot = makeSlot(fmt::format("banner#{}", core_->nextBanner++), core_->outcomes.banner);
    // The strip is completely filled in before the device gets it, so the device never sees a
    // banner without a label, size or position.
    slot->strip = std::make_shared<BannerStrip>();
    slot->strip->label = slot->name;
    slot->strip->size = size;
    slot->strip->position = position;
    core_->device->addBanner(slot->strip);
    core_->record(*slot, fmt::format("create unit {}, {} at {}", adUnitId, sizeName(size),
                                     positionName(position)));
    return std::make_unique<SimBanner>(core_, std::move(slot));
}

}  // namespace velmoro::platform
