/*
 * Exercises the event's handler list while it is being changed around and during a raise. Handlers
 * are subscribed with a shared_ptr as owner; the tests then let an owner die, unsubscribe one, or
 * free the event itself, and compare what the raises still called.
 */
#include "engine/core/event.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmoro::engine {
namespace {

TEST(EventTest, HandlersRunInOrderWhileTheirOwnersLive) {
    Event<int> event;
    std::vector<std::string> calls;
    auto first = std::make_shared<char>();
    auto second = std::make_shared<char>();
    event.subscribe(first, [&](int n) { calls.push_back("first " + std::to_string(n)); });
    event.subscribe(second, [&](int n) { calls.push_back("second " + std::to_string(n)); });
    event.subscribe(first, [&](int n) { calls.push_back("first again " + std::to_string(n)); });
    event.raise(1);
    // Letting go of the last shared_ptr is the only unsubscription here: the next raise skips this
    // handler, and the count drops from three to two.
    second.reset();
    event.raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1", "first again 1", "first 2",
                                               "first again 2"}));
    EXPECT_EQ(event.handlerCount(), 2u);
}

TEST(EventTest, AHandlerDroppedDuringARaiseIsNotCalledAfterwards) {
    Event<> event;
    auto dropper = std::make_shared<char>();
    auto dropped = std::make_shared<char>();
    int droppedCalls = 0;
    // Subscribed first, so it runs before the handler it removes, within the same raise.
    event.subscribe(dropper, [&] { event.unsubscribe(dropped); });
    event.subscribe(dropped, [&] { ++droppedCalls; });
    event.raise();
    event.raise();
    EXPECT_EQ(droppedCalls, 0);
    EXPECT_EQ(event.handlerCount(), 1u);
}

TEST(EventTest, AHandlerMayDestroyTheEventItRunsFrom) {
    auto event = std::make_unique<Event<>>();
    auto owner = std::make_shared<char>();
    int calls = 0;
    event->subscribe(owner, [&] { event.reset(); });
    event->subscribe(owner, [&] { ++calls; });
    event->raise();
    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(calls, 1);  // the raise under way finishes from its copy
}

}  // namespace
}  // namespace velmoro::engine
