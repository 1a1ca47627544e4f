// The simulated video-ad network: placements, their loads and shows, and the listeners.
#include "platform/sim_video_ad_network.h"

#include <algorithm>

#include <fmt/format.h>

namespace velmoro::platform {

// Simulates a video-ad network whose placements are fixed at construction and start loading on
// initialize. A filled placement becomes ready, can be shown once, and starts loading again when
// the shown ad closes, so the game need not ask for the next one. Listeners are told through the
// device's queue, not inside the call that caused the event. Refused loads and shows are reported
// to them as errors and not thrown; only an empty game id throws. Delayed callbacks hold the
// shared state weakly and look placements up by id.
struct SimVideoAdNetwork::Core : std::enable_shared_from_this<Core> {
    enum class State { NotLoaded, Loading, Ready, NoFill, Error, Showing };
    struct Placement {
        VideoPlacement settings;
        State state = State::NotLoaded;
        std::uint64_t loadSerial = 0;
    };

    std::shared_ptr<DeviceSimulator> device;
    std::vector<Placement> placements;
    std::string defaultPlacement;
    double latency = 0.0;
    bool isInitialized = false;
    std::vector<VideoAdsListener> listeners;

    void record(std::string_view what) { device->record(fmt::format("video: {}", what)); }

    // Returns null for an unknown id. The pointer goes into the vector, so it stays valid only as
    // long as no placement is added; that happens only in the constructor.
    Placement* find(std::string_view id) {
        auto it = std::find_if(placements.begin(), placements.end(),
                               [&](const Placement& p) { return p.settings.id == id; });
        return it == placements.end() ? nullptr : &*it;
    }

    // Posts a call to every listener that is still there when it is delivered.
    template <class Call>
    void notify(std::string what, Call call) {
        device->post(0.0, [core = weak_from_this(), what = std::move(what), call](engine::World&) {
            const auto c = core.lock();
            if (!c) return;
            c->record(what);
            // Listeners whose owner is gone are removed here, at delivery, so no call for
            // unregistering is needed.
            std::erase_if(c->listeners,
                          [](const VideoAdsListener& l) { return l.owner.expired(); });
            // Works on a copy, because a handler may call addListener and make the vector
            // reallocate during the loop. A listener added that way first hears the next
            // notification.
            const std::vector<VideoAdsListener> current = c->listeners;
            for (const VideoAdsListener& l : current) {
                // Checked again although expired entries were just removed, since an earlier
                // handler in this loop may have released a later listener's owner.
                if (!l.owner.expired()) call(l);
            }
        });
    }

    void notifyError(std::string message) {
        notify("error: " + message, [message](const VideoAdsListener& l) {
            if (l.onError) l.onError(message);
        });
    }

    // Posts two notifications, the error with its reason first and then a finish with Failed. A
    // game that waits only for onFinish therefore gets an answer to a refused show too.
    void failShow(const std::string& id, std::string why) {
        record(fmt::format("show {}: {}", id, why));
        notifyError(fmt::format("cannot show placement '{}': {}", id, why));
        notify(fmt::format("{} failed", id), [id](const VideoAdsListener& l) {
            if (l.onFinish) l.onFinish(id, ShowResult::Failed);
        });
    }

    void startLoad(Placement& p) {
        p.state = State::Loading;
        // The callback carries this number and the id instead of a pointer, and acts only if the
        // placement found still has the same number and is still Loading. An answer that does not
        // match is dropped without a log line.
        const std::uint64_t serial = ++p.loadSerial;
        record(fmt::format("{} loading", p.settings.id));
        device->post(latency,
                     [core = weak_from_this(), id = p.settings.id, serial](engine::World&) {
                         const auto c = core.lock();
                         if (!c) return;
                         Placement* loaded = c->find(id);
                         if (loaded == nullptr || loaded->loadSerial != serial ||
                             loaded->state != State::Loading)
                             return;
                         c->finishLoad(*loaded);
                     });
    }

    void finishLoad(Placement& p) {
        const std::string id = p.settings.id;
        switch (p.settings.outcome) {
            case FillOutcome::Fill:
                // The state is set before the notification is queued, so isReady can return true
                // before onReady is called.
                p.state = State::Ready;
                notify(id + " ready", [id](const VideoAdsListener& l) {
                    if (l.onReady) l.onReady(id);
                });
                break;
            case FillOutcome::NoFill:
                // No fill is only logged and no listener is called, unlike an error. The game can
                // notice it only by isReady staying false.
                p.state = State::NoFill;
                record(id + " has no fill");
                break;
            case FillOutcome::Error:
                p.state = State::Error;
                notifyError(fmt::format("placement '{}' failed to load: internal error", id));
                break;
        }
    }

    void show(const std::string& id) {
        // The checks run from the general to the particular, and the first that fails gives the
        // reason. Before initialization even an unknown id is reported as an uninitialized
        // network.
        if (!isInitialized) return failShow(id, "the network has not been initialized");
        Placement* p = find(id);
        if (p == nullptr) return failShow(id, "there is no such placement");
        if (p->state != State::Ready) return failShow(id, "it is not ready");
        DeviceSimulator::FullScreenAd ad;
        ad.title = fmt::format("video \"{}\" (video network)", id);
        ad.isRewarded = p->settings.isRewarded;
        ad.onClose = [core = weak_from_this(), id](bool hasReachedEnd) {
            const auto c = core.lock();
            if (!c) return;
            // The flag from the device decides the result: true gives Finished, false gives
            // Skipped. Either way the placement is loaded again below.
            const ShowResult result = hasReachedEnd ? ShowResult::Finished : ShowResult::Skipped;
            c->notify(fmt::format("{} {}", id, hasReachedEnd ? "finished" : "skipped"),
                      [id, result](const VideoAdsListener& l) {
                          if (l.onFinish) l.onFinish(id, result);
                      });
            // With a latency of 2 seconds, a placement closed at second 10 is ready again at
            // second 12 if its outcome is Fill.
            if (Placement* shown = c->find(id)) c->startLoad(*shown);
        };
        // The placement becomes Showing only once the device accepts the ad. After a refusal it is
        // still Ready, and the same ad can be shown later without a new load.
        if (!device->showFullScreen(std::move(ad))) {
            return failShow(id, "another full-screen ad is on screen");
        }
        record("show " + id);
        p->state = State::Showing;
        notify(id + " started", [id](const VideoAdsListener& l) {
            if (l.onStart) l.onStart(id);
        });
    }
};

SimVideoAdNetwork::SimVideoAdNetwork(std::shared_ptr<DeviceSimulator> device,
                                     std::vector<VideoPlacement> placements,
                                     std::string defaultPlacement, double loadLatencySeconds)
    : core_(std::make_shared<Core>()) {
    core_->device = std::move(device);
    // Each placement starts as NotLoaded with serial 0, and nothing is loaded until initialize.
    for (VideoPlacement& p : placements) core_->placements.push_back({std::move(p)});
    core_->defaultPlacement = std::move(defaultPlacement);
    core_->latency = loadLatencySeconds;
}

SimVideoAdNetwork::~SimVideoAdNetwork() = default;

// May be called before or after initialize. Past events are not repeated for a new listener, but
// one added while a notification is still queued does receive it.
void SimVideoAdNetwork::addListener(VideoAdsListener listener) {
    core_->record("add listener");
    core_->listeners.push_back(std::move(listener));
}

void SimVideoAdNetwork::initialize(std::string_view gameId) {
    if (gameId.empty()) throw AdNetworkError("initialize: the game id is empty");
    // A second call must not start the loads again, as that would throw away placements that are
    // ready or on screen. The game id of the repeated call is only logged.
    if (core_->isInitialized) {
        core_->record(fmt::format("initialize game {}: already started", gameId));
        return;
    }
    core_->record(fmt::format("initialize game {}", gameId));
    core_->isInitialized = true;
    for (Core::Placement& p : core_->placements) core_->startLoad(p);
}

bool SimVideoAdNetwork::isReady() const {
    return isReady(core_->defaultPlacement);
}

bool SimVideoAdNetwork::isReady(std::string_view placementId) const {
    const Core::Placement* p = core_->find(placementId);
    // An unknown id gives false, not an error, so this can be polled freely.
    return core_->isInitialized && p != nullptr && p->state == Core::State::Ready;
}

void SimVideoAdNetwork::show() {
    core_->show(core_->defaultPlacement);
}

void SimVideoAdNetwork::show(std::string_view placementId) {
    core_->show(std::string(placementId));
}

void SimVideoAdNetwork::load(std::string_view placementId) {
    // Makes an owned string once, for the messages below.
    const std::string id(placementId);
    Core::Placement* p = core_->find(id);
    if (!core_->isInitialized || p == nullptr) {
        core_->record(fmt::format("load {}: refused", id));
        core_->notifyError(fmt::format(
            "cannot load placement '{}': {}", id,
            p == nullptr ? "there is no such placement" : "the network has not been initialized"));
        return;
    }
    // Only NotLoaded, NoFill and Error get past this point, so in practice this call retries a
    // failed load. The outcome belongs to the placement's settings, so the retry ends the same
    // way.
    if (p->state == Core::State::Loading || p->state == Core::State::Ready ||
        p->state == Core::State::Showing) {
        core_->record(fmt::format("load {}: nothing to do, it is loading, ready or on screen", id));
        return;
    }
    core_->record("load " + id);
    core_->startLoad(*p);
}

}  // namespace velmoro::platform
