// AdEvent: one event of an ad network object (loaded, closed, ...) with the handlers the game
// subscribed to it.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velmoro::platform {

template <class... Args>
class AdEvent {
  public:
    using Handler = std::function<void(Args...)>;

    // Adds a handler that is called while owner lives (a component's lifetimeWatch()); once
    // owner has gone the handler is dropped, so a network object may outlive its subscribers.
    void subscribe(std::weak_ptr<char> owner, Handler handler) {
        handlers_.push_back(Subscription{std::move(owner), std::move(handler)});
    }

    // Calls the live handlers in the order they subscribed. A handler may destroy the object
    // that holds this event: the calls run from a copy and touch nothing of it afterwards.
    void raise(Args... args) {
        std::erase_if(handlers_, [](const Subscription& s) { return s.owner.expired(); });
        const std::vector<Subscription> current = handlers_;
        for (const Subscription& s : current) {
            if (!s.owner.expired()) s.handler(args...);
        }
    }

    std::size_t handlerCount() const {
        return static_cast<std::size_t>(
            std::count_if(handlers_.begin(), handlers_.end(),
                          [](const Subscription& s) { return !s.owner.expired(); }));
    }

  private:
    struct Subscription {
        std::weak_ptr<char> owner;
        Handler handler;
    };
    std::vector<Subscription> handlers_;
};

}  // namespace velmoro::platform
