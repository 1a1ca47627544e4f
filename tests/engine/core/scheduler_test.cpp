// Delayed calls by method name and timed routines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "recording.h"

namespace velmoro::engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Puts WorldFixture's world and call log under tests that drive time by hand. A test calls
// quietRecorder() first when it only needs a component to own routines.
class SchedulerTest : public ::testing::Test, public WorldFixture {
  protected:
    // Runs one frame and empties the log, so the callbacks of a new object are over before the
    // test begins. Recorder::log is static, so clearing it silences every Recorder until listen()
    // is called.
    Recorder& quietRecorder(const std::string& name) {
        Recorder& r = recorder(world.createObject(name), name);
        frames(1);
        calls.take();
        Recorder::log = nullptr;  // only the calls we look for
        return r;
    }
    void listen() { Recorder::log = &calls; }
};

// A recorder that also writes down the named calls, without its frame callbacks.
struct Caller : Component {
    // Borrowed from the test. It must be set before a delayed call fires, because Ping and Pong
    // use it without a check.
    std::vector<std::string>* seen = nullptr;
    void Ping() { seen->push_back(fmt::format("Ping@{:.2f}", world().time().time())); }
    void Pong() { seen->push_back("Pong"); }
    // invoke(), isInvoking() and cancelInvoke() take these strings, so a method not registered
    // here cannot be called by name.
    static void describe(ClassBuilder<Caller>& c) {
        c.method("Ping", &Caller::Ping);
        c.method("Pong", &Caller::Pong);
    }
};

TEST_F(SchedulerTest, DelayedCallsRunInScaledTimeAndCancelByName) {
    std::vector<std::string> seen;
    Caller& c = world.createObject("C").addComponent<Caller>();
    c.seen = &seen;
    c.invoke("Ping", 0.5f);
    c.invoke("Pong", 0.25f);
    EXPECT_TRUE(c.isInvoking("Ping"));
    // Pong is due at 0.25 and Ping at 0.5, so 0.4 s reaches only the first, although Ping was
    // queued earlier.
    advance(0.4);
    EXPECT_THAT(seen, ElementsAre("Pong"));
    world.time().setTimeScale(0.0f);
    advance(5.0);
    EXPECT_THAT(seen, ElementsAre("Pong")) << "time scale 0 freezes delayed calls";
    world.time().setTimeScale(1.0f);
    // The 5 s at scale 0 add nothing: 0.4 + 0.2 = 0.6 s of scaled time, just past Ping's 0.5.
    advance(0.2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].substr(0, 5), "Ping@");

    c.invoke("Ping", 1.0f);
    c.invoke("Pong", 1.0f);
    // Cancelling by name leaves the other call pending, so only Pong brings the count from 2 to 3.
    c.cancelInvoke("Ping");
    EXPECT_FALSE(c.isInvoking("Ping"));
    advance(1.1);
    EXPECT_EQ(seen.back(), "Pong");
    EXPECT_EQ(seen.size(), 3u);

    c.invoke("Ping", 0.1f);
    c.invoke("Pong", 0.1f);
    // Without a name every pending call of the component goes, and the count stays at 3.
    c.cancelInvoke();
    advance(0.5);
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(SchedulerTest, DelayedCallsOutliveDeactivationButNotDestruction) {
    std::vector<std::string> seen;
    SceneObject& o = world.createObject("C");
    Caller& c = o.addComponent<Caller>();
    c.seen = &seen;
    c.invoke("Pong", 0.1f);
    // The object goes inactive while the call is still pending; Pong must run all the same.
    o.setActive(false);
    advance(0.2);
    EXPECT_THAT(seen, ElementsAre("Pong"));

    o.setActive(true);
    c.invoke("Pong", 0.1f);
    // This time the object is destroyed with a call pending. The list must keep its single entry,
    // and neither o nor c is touched afterwards.
    world.destroy(o);
    advance(0.3);
    EXPECT_THAT(seen, ElementsAre("Pong"));
}

TEST_F(SchedulerTest, AnUnknownMethodIsLoggedNotCalled) {
    Caller& c = world.createObject("C").addComponent<Caller>();
    // The name is refused at once, not when the delay ends: nothing is pending and the log already
    // names the method, without a frame having run.
    c.invoke("NoSuchMethod", 0.1f);
    EXPECT_FALSE(c.isInvoking("NoSuchMethod"));
    ASSERT_FALSE(world.log().recorded().empty());
    EXPECT_NE(world.log().recorded().back().find("NoSuchMethod"), std::string::npos);
}

// Never finishes by itself, so a test has to stop it or let its object end it. The first count
// comes after one full step, and counter must outlive the routine.
Routine countEvery(float step, int& counter) {
    for (;;) {
        co_await seconds(step);
        ++counter;
    }
}

// Counts once when the flag is seen and once a frame later, which lets a test tell the two waits
// apart. Both references must outlive the routine.
Routine waitFor(bool& flag, int& counter) {
    co_await until([&] { return flag; });
    ++counter;
    co_await nextFrame();
    ++counter;
}

TEST_F(SchedulerTest, RoutinesWaitScaledSecondsAndStopWithTheTimeScale) {
    Recorder& r = quietRecorder("R");
    int counter = 0;
    r.startRoutine(countEvery(0.25f, counter));
    // Steps of 0.25 s fit four times into 1 s. The later 0.5 s at normal scale adds two more,
    // making 6.
    advance(1.0);
    EXPECT_EQ(counter, 4);
    world.time().setTimeScale(0.0f);
    advance(2.0);
    EXPECT_EQ(counter, 4);
    world.time().setTimeScale(1.0f);
    advance(0.5);
    EXPECT_EQ(counter, 6);
}

TEST_F(SchedulerTest, UntilIsTestedOnceAFrame) {
    Recorder& r = quietRecorder("R");
    bool flag = false;
    int counter = 0;
    r.startRoutine(waitFor(flag, counter));
    frames(3);
    EXPECT_EQ(counter, 0);
    flag = true;
    frames(1);
    EXPECT_EQ(counter, 1);
    frames(1);
    EXPECT_EQ(counter, 2);
    // The routine ran off its end after the second count, so the scheduler must no longer hold it.
    EXPECT_EQ(world.scheduler().runningRoutineCount(), 0u);
}

TEST_F(SchedulerTest, RoutinesEndWithTheirObjectOrWhenStopped) {
    Recorder& r = quietRecorder("R");
    int counter = 0;
    const RoutineHandle h = r.startRoutine(countEvery(0.1f, counter));
    // Counts fall at 0.1 and 0.2 s; the third would be due at 0.3.
    advance(0.25);
    EXPECT_EQ(counter, 2);
    r.stopRoutine(h);
    advance(0.5);
    EXPECT_EQ(counter, 2);

    r.startRoutine(countEvery(0.1f, counter));
    r.object().setActive(false);
    advance(0.5);
    EXPECT_EQ(counter, 2) << "deactivation ends the routine";
    r.object().setActive(true);
    advance(0.5);
    EXPECT_EQ(counter, 2) << "and reactivation does not bring it back";
    EXPECT_EQ(r.startRoutine(countEvery(0.1f, counter)) != kNoRoutine, true);
    r.stopAllRoutines();
    EXPECT_EQ(world.scheduler().runningRoutineCount(), 0u);
    listen();
    EXPECT_THAT(calls.take(), IsEmpty());
}

// Calls stopAllRoutines() while its own body is running. The code after that call still runs up to
// the next co_await, which is never resumed.
Routine stopsItself(Component& owner, int& counter) {
    ++counter;
    co_await nextFrame();
    owner.stopAllRoutines();  // the running routine must survive its own stop
    ++counter;
    co_await nextFrame();
    ++counter;
}

TEST_F(SchedulerTest, ARoutineMayStopItself) {
    Recorder& r = quietRecorder("R");
    int counter = 0;
    r.startRoutine(stopsItself(r, counter));
    EXPECT_EQ(counter, 1) << "a routine runs at once up to its first wait";
    // The second count follows the stop in the same frame; the third lies behind a wait that no
    // longer ends, so further frames leave the counter at 2.
    frames(3);
    EXPECT_EQ(counter, 2);
}

}  // namespace
}  // namespace velmoro::engine::testing
