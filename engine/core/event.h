// Event: something that happens to an object (an ad loaded, a prize claimed) with the handlers
// subscribed to it, each tied to the lifetime of its owner.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velmoro::engine {

template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    // Adds a handler that is called while owner lives (a component's lifetimeWatch()); once
    // owner has gone the handler is dropped, so the object holding the event may outlive its
    // subscribers.
    void subscribe(std::weak_ptr<char> owner, Handler handler) {
        handlers_.push_back(Subscription{std::move(owner),
                                         std::make_shared<Slot>(Slot{std::move(handler), true})});
    }

    // Drops every handler of owner, also from a raise under way.
    void unsubscribe(const std::weak_ptr<char>& owner) {
        std::erase_if(handlers_, [&](const Subscription& s) {
            if (!isSame(s.owner, owner)) return false;
            s.slot->isLive = false;
            return true;
        });
    }

    // Calls the live handlers in the order they subscribed. A handler may subscribe,
    // unsubscribe or destroy the object that holds this event: the calls run from a copy that
    // touches nothing of it afterwards, and a handler dropped meanwhile is skipped.
    void raise(Args... args) {
        std::erase_if(handlers_, [](const Subscription& s) { return s.owner.expired(); });
        const std::vector<Subscription> current = handlers_;
        for (const Subscription& s : current) {
            if (!s.owner.expired() && s.slot->isLive) s.slot->handler(args...);
        }
    }

    std::size_t handlerCount() const {
        return static_cast<std::size_t>(
            std::count_if(handlers_.begin(), handlers_.end(),
                          [](const Subscription& s) { return !s.owner.expired(); }));
    }

  private:
    struct Slot {
        Handler handler;
        bool isLive;
    };
    struct Subscription {
        std::weak_ptr<char> owner;
        std::shared_ptr<Slot> slot;
    };

    static bool isSame(const std::weak_ptr<char>& a, const std::weak_ptr<char>& b) {
        return !a.owner_before(b) && !b.owner_before(a);
    }

    std::vector<Subscription> handlers_;
};

}  // namespace velmoro::engine
