// CalendarEvent: an event of the calendar (a prize claimed, the calendar initialised) with the
// handlers of the components subscribed to it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velmoro {

template <class... Args>
class CalendarEvent {
  public:
    using Handler = std::function<void(Args...)>;

    // Adds the handler of owner (a component's lifetimeWatch()), replacing one it already has.
    // Once the owner has gone its handler is dropped.
    void subscribe(std::weak_ptr<char> owner, Handler handler) {
        unsubscribe(owner);
        handlers_.push_back(Subscription{std::move(owner), std::move(handler)});
    }

    void unsubscribe(const std::weak_ptr<char>& owner) {
        std::erase_if(handlers_, [&](const Subscription& s) { return isSame(s.owner, owner); });
    }

    // Calls the live handlers in the order they subscribed. A handler may subscribe, unsubscribe
    // or destroy a subscriber: the calls run from a copy, and a handler whose owner has gone or
    // unsubscribed meanwhile is skipped.
    void raise(Args... args) {
        std::erase_if(handlers_, [](const Subscription& s) { return s.owner.expired(); });
        const std::vector<Subscription> current = handlers_;
        for (const Subscription& s : current) {
            if (!s.owner.expired() && isSubscribed(s.owner)) s.handler(args...);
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

    static bool isSame(const std::weak_ptr<char>& a, const std::weak_ptr<char>& b) {
        return !a.owner_before(b) && !b.owner_before(a);
    }
    bool isSubscribed(const std::weak_ptr<char>& owner) const {
        return std::any_of(handlers_.begin(), handlers_.end(),
                           [&](const Subscription& s) { return isSame(s.owner, owner); });
    }

    std::vector<Subscription> handlers_;
};

}  // namespace velmoro
