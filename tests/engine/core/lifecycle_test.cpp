// Lifecycle and frame order of components.
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "recording.h"

namespace velmoro::engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test gets a fresh world, log and store from the fixture. Recorder::log is one static
// pointer that the fixture sets to its own calls, so two fixtures must not be alive at once.
class LifecycleTest : public ::testing::Test, public WorldFixture {};

TEST_F(LifecycleTest, CreatedObjectsAwakeAtOnceAndStartBeforeTheirFirstStep) {
    SceneObject& a = world.createObject("A");
    recorder(a, "a");
    EXPECT_THAT(calls.take(), ElementsAre("a.awake", "a.onEnable"));

    // 1/60 s is less than one physics step: the first frame has no step.
    frames(1);
    EXPECT_THAT(calls.take(), ElementsAre("a.start", "a.update", "a.lateUpdate"));
    frames(1);
    // The step length is 0.02 s and unused time carries over: two frames make 0.0333 s, enough for
    // one step, with 0.0133 s left.
    EXPECT_THAT(calls.take(), ElementsAre("a.fixedUpdate", "a.update", "a.lateUpdate"));
}

TEST_F(LifecycleTest, StartRunsBeforeThePhysicsStepWhenThatComesFirst) {
    recorder(world.createObject("A"), "a");
    // Throws away the awake and onEnable entries, so that the next take shows the frame alone.
    calls.take();
    // 0.05 s holds two steps of 0.02 s with 0.01 s over. The start must come ahead of the first
    // step, not merely ahead of update.
    frames(1, 0.05f);  // two physics steps in this frame
    EXPECT_THAT(calls.take(), ElementsAre("a.start", "a.fixedUpdate", "a.fixedUpdate", "a.update",
                                          "a.lateUpdate"));
}

TEST_F(LifecycleTest, EveryDueStartRunsBeforeAnyUpdateOfTheFrame) {
    recorder(world.createObject("A"), "a");
    recorder(world.createObject("B"), "b");
    calls.take();
    frames(1);
    EXPECT_THAT(calls.take(), ElementsAre("a.start", "b.start", "a.update", "b.update",
                                          "a.lateUpdate", "b.lateUpdate"));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsNextPhase) {
    Recorder& a = recorder(world.createObject("A"), "a");
    // Gets a's own start out of the way, so that the ticks below show only what the spawn adds.
    ticks(1);
    calls.take();
    bool isSpawned = false;
    a.onUpdate = [&](Recorder&) {
        // The hook runs again on the following tick; without this guard a second B would appear
        // and its awake would break the last expectation.
        if (isSpawned) return;
        isSpawned = true;
        recorder(world.createObject("B"), "b");
    };
    ticks(1);
    // b awakes inside a's update, gets no update or lateUpdate before its start.
    EXPECT_THAT(calls.take(), ElementsAre("a.update", "b.awake", "b.onEnable", "a.lateUpdate"));
    ticks(1);
    // The start that b missed comes at the head of this tick, even before the update of a, which
    // is older.
    EXPECT_THAT(calls.take(),
                ElementsAre("b.start", "a.update", "b.update", "a.lateUpdate", "b.lateUpdate"));
}

TEST_F(LifecycleTest, TemplateCopiedFromAwakeIsCalledBackInsideIt) {
    SceneObject& prefab = world.createObject("Prefab", nullptr, ObjectSpace::Template);
    // The label can be set after addComponent because no callback has used it yet. It is a
    // described field, so the copy receives it, and must have it before its awake for the log to
    // read "copy.awake".
    prefab.addComponent<Recorder>().label = "copy";
    EXPECT_THAT(calls.take(), IsEmpty()) << "a template is never called back";

    SceneObject& spawner = world.createObject("Spawner");
    // Made inactive before the recorder is added, which holds back its awake until the onAwake
    // hook below is in place.
    spawner.setActive(false);
    Recorder& s = recorder(spawner, "spawner");
    SceneObject* copy = nullptr;
    s.onAwake = [&](Recorder&) { copy = &world.instantiate(prefab); };
    spawner.setActive(true);
    // The copy's awake and onEnable are nested inside the spawner's awake: instantiate has
    // finished both by the time it returns, so the spawner's own onEnable comes last.
    EXPECT_THAT(calls.take(),
                ElementsAre("spawner.awake", "copy.awake", "copy.onEnable", "spawner.onEnable"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Prefab");
    EXPECT_EQ(copy->getComponent<Recorder>()->label, "copy");
    EXPECT_FALSE(copy->isTemplate());
}

TEST_F(LifecycleTest, InactiveObjectsWaitForActivationAndDisabledComponentsForEnabling) {
    SceneObject& parent = world.createObject("Parent");
    SceneObject& child = world.createObject("Child", &parent);
    parent.setActive(false);
    Recorder& c = recorder(child, "child");
    // The child's own flag is still on; the inactive parent alone holds back its awake.
    EXPECT_THAT(calls.take(), IsEmpty());
    EXPECT_FALSE(child.activeInTree());

    parent.setActive(true);
    EXPECT_THAT(calls.take(), ElementsAre("child.awake", "child.onEnable"));
    // Disabled before a frame has run, so the component has been awakened but not started.
    c.setEnabled(false);
    ticks(2);
    EXPECT_THAT(calls.take(), ElementsAre("child.onDisable"));
    c.setEnabled(true);
    ticks(1);
    // The start was postponed, not lost: it comes on the first tick after enabling. Awake does not
    // repeat, while onEnable follows each switch back on.
    EXPECT_THAT(calls.take(),
                ElementsAre("child.onEnable", "child.start", "child.update", "child.lateUpdate"));
    parent.setActive(false);
    EXPECT_THAT(calls.take(), ElementsAre("child.onDisable"));
    // Switching off the parent leaves the child's own flag alone; only the state worked out
    // through the tree changes.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInTree());
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    SceneObject& a = world.createObject("A");
    SceneObject& child = world.createObject("Child", &a);
    Recorder& r = recorder(a, "a");
    recorder(child, "child");
    Ref<SceneObject> ref(a);
    Ref<Recorder> componentRef(r);
    ticks(1);
    calls.take();

    // The destroy comes from inside a's update, before the child has had its turn, so the child's
    // update must be skipped in that same tick along with both lateUpdates.
    r.onUpdate = [&](Recorder&) { world.destroy(a); };
    ticks(1);
    EXPECT_THAT(calls.take(), ElementsAre("a.update", "a.onDisable", "a.onDestroy",
                                          "child.onDisable", "child.onDestroy"))
        << "nothing runs on a destroyed object but its farewells at the end of the frame";
    EXPECT_FALSE(ref);
    EXPECT_FALSE(componentRef);
    EXPECT_EQ(world.find("A"), nullptr);
    EXPECT_EQ(world.liveComponentCount(), 0u);
}

TEST_F(LifecycleTest, RefsToDestroyedObjectsStayNullWhileNewObjectsTakeTheirPlace) {
    // Wave after wave of objects and components come and go, as with scene loads: every Ref to
    // an old one reads null, and every Ref to a new one reads its own target.
    std::vector<Ref<SceneObject>> gone;
    // Refs pile up over the first two waves, 200 and then 400 of each kind, are dropped, and start
    // again at 200 in the third.
    std::vector<Ref<Recorder>> goneComponents;
    for (int wave = 0; wave < 3; ++wave) {
        std::vector<SceneObject*> made;
        for (int i = 0; i < 200; ++i) {
            SceneObject& o = world.createObject("O");
            made.push_back(&o);
            gone.emplace_back(o);
            goneComponents.emplace_back(recorder(o, "r"));
        }
        for (std::size_t i = 0; i < made.size(); ++i) {
            // The newest refs sit at the end of the list. In the second wave there are 400 refs
            // and 200 new objects, so made[0] is matched with gone[200].
            EXPECT_EQ(gone[gone.size() - made.size() + i].get(), made[i]);
        }
        for (SceneObject* o : made) world.destroy(*o);
        ticks(1);
        calls.take();
        // Only the refs may be looked at from here on; the raw pointers in made dangle once the
        // tick has removed their objects.
        for (const auto& ref : gone) EXPECT_FALSE(ref);
        for (const auto& ref : goneComponents) EXPECT_FALSE(ref);
        // Letting go of the old Refs frees their tokens for the next wave.
        if (wave == 1) {
            gone.clear();
            goneComponents.clear();
        }
    }
}

TEST_F(LifecycleTest, AChildMovedOutOfADestroyedTreeStillGoes) {
    SceneObject& parent = world.createObject("Parent");
    SceneObject& child = world.createObject("Child", &parent);
    Ref<SceneObject> childRef(child);
    world.destroy(parent);
    // The child is a root of its own by the end of the frame, so it can no longer be reached by
    // walking down from the parent. It must go all the same, because it was in the tree when
    // destroy was called.
    child.transform().detach();
    ticks(1);
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(world.roots().empty());
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheObject) {
    SceneObject& a = world.createObject("A");
    Recorder& first = recorder(a, "first");
    recorder(a, "second");
    ticks(1);
    calls.take();
    world.destroy(first);
    // Checked before the tick, while the reference is still good: destroy has only marked the
    // component, and the end of the frame removes it.
    EXPECT_TRUE(first.isDestroyPending());
    ticks(1);
    EXPECT_THAT(calls.take(), ElementsAre("second.update", "second.lateUpdate", "first.onDisable",
                                          "first.onDestroy"));
    ASSERT_EQ(a.components().size(), 1u);
    EXPECT_EQ(a.getComponent<Recorder>()->label, "second");
}

TEST_F(LifecycleTest, FocusAndPauseReachActiveEnabledComponents) {
    recorder(world.createObject("A"), "a");
    SceneObject& hidden = world.createObject("Hidden");
    recorder(hidden, "hidden");
    hidden.setActive(false);
    calls.take();
    // The notifications call the components directly, with no frame in between, so the log shows
    // them in the order they were sent.
    world.notifyFocus(false);
    world.notifyPause(true);
    world.notifyFocus(true);
    EXPECT_THAT(calls.take(), ElementsAre("a.focus-", "a.pause+", "a.focus+"));
    EXPECT_TRUE(world.hasFocus());
}

TEST_F(LifecycleTest, TimeScaleZeroStopsPhysicsStepsButNotFrames) {
    recorder(world.createObject("A"), "a");
    frames(1);
    calls.take();
    world.time().setTimeScale(0.0f);
    frames(10);
    const auto entries = calls.take();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "a.fixedUpdate"), 0);
    // With the scale at zero the frames still update, but with a deltaTime of zero; code that must
    // keep moving while paused has to use the unscaled time.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "a.update"), 10);
    EXPECT_FLOAT_EQ(world.time().deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(world.time().unscaledDeltaTime(), kFrame);

    world.time().setTimeScale(1.0f);
    frames(60);
    const auto resumed = calls.take();
    // One second of play at 0.02 s a step.
    EXPECT_EQ(std::count(resumed.begin(), resumed.end(), "a.fixedUpdate"), 50);
}

TEST_F(LifecycleTest, PausingInsideAStepEndsTheStepsOfThatFrame) {
    Recorder& r = recorder(world.createObject("A"), "a");
    frames(1);
    calls.take();
    r.onFixedUpdate = [&](Recorder&) { world.time().setTimeScale(0.0f); };
    frames(1, 0.1f);  // five steps due
    const auto entries = calls.take();
    // The time scale has to be looked at again after each step; a step count fixed at the start of
    // the frame would run all five.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "a.fixedUpdate"), 1);
}

TEST_F(LifecycleTest, FindsByNamePathTagAndComponent) {
    SceneObject& canvas = world.createObject("Canvas");
    SceneObject& panel = world.createObject("Panel", &canvas);
    SceneObject& button = world.createObject("Button", &panel);
    button.setTag("ui");
    recorder(button, "button");
    SceneObject& hidden = world.createObject("Hidden");
    hidden.setTag("ui");
    recorder(hidden, "hidden");
    hidden.setActive(false);

    EXPECT_EQ(world.find("Button"), &button);
    EXPECT_EQ(world.find("Canvas/Panel/Button"), &button);
    EXPECT_EQ(world.find("Hidden"), nullptr) << "find sees active objects only";
    EXPECT_EQ(world.findPath("Hidden"), &hidden) << "a path lookup sees inactive ones too";
    EXPECT_EQ(world.findWithTag("ui"), &button);
    // Both objects carry the tag, but the inactive one is left out, as it is from the component
    // searches below.
    EXPECT_EQ(world.findAllWithTag("ui").size(), 1u);
    ASSERT_EQ(world.findComponents<Recorder>().size(), 1u);
    EXPECT_EQ(world.findComponent<Recorder>()->label, "button");
    // The search goes down through Panel, which has no recorder, to Button two levels below.
    EXPECT_EQ(canvas.getComponentInChildren<Recorder>(), button.getComponent<Recorder>());
    // The upward search begins with the object itself, so Button finds its own recorder before a
    // parent is asked.
    EXPECT_EQ(button.getComponentInParent<Recorder>(), button.getComponent<Recorder>());
    EXPECT_EQ(button.path(), "Canvas/Panel/Button");
}

// A class with no callback of its own for any phase, and one derived from it that has an update.
class Quiet : public Component {};
// Overrides the update that its base leaves alone, so whatever the world learns about Quiet having
// no update must not be applied to this class.
class Loud final : public Quiet {
  public:
    int updates = 0;

  protected:
    void update() override { ++updates; }
};

TEST_F(LifecycleTest, AClassFoundWithoutACallbackLeavesOutOnlyItsOwnComponents) {
    world.createObject("Shown").addComponent<Quiet>();
    SceneObject& hidden = world.createObject("Hidden");
    hidden.setActive(false);
    hidden.addComponent<Quiet>();
    Loud& loud = hidden.addComponent<Loud>();
    frames(2);  // the shown Quiet turns out to have no update
    // Still zero because the object is inactive; the frames so far have only shown the world a
    // plain Quiet.
    EXPECT_EQ(loud.updates, 0);
    hidden.setActive(true);
    frames(2);
    EXPECT_EQ(loud.updates, 2);

    SceneObject& copy = world.instantiate(hidden);
    frames(1);
    // The counter is not a described field, so the copy does not take over the original's 2: it
    // begins at 0 and one frame brings it to 1.
    EXPECT_EQ(copy.getComponent<Loud>()->updates, 1);
}

TEST_F(LifecycleTest, ComponentsAreFoundByTheirClassAndEveryClassAbove) {
    SceneObject& object = world.createObject("Object");
    Quiet& quiet = object.addComponent<Quiet>();
    Loud& loud = object.addComponent<Loud>();
    SceneObject& copy = world.instantiate(object);
    for (const SceneObject* o : {&object, &copy}) {
        ASSERT_NE(o->getComponent<Loud>(), nullptr) << o->name();
        // A Loud is also a Quiet, so asking for the base gives both components, while asking for
        // Loud gives one.
        EXPECT_EQ(o->getComponents<Quiet>().size(), 2u) << o->name();
        EXPECT_EQ(o->getComponents<Loud>().size(), 1u) << o->name();
        EXPECT_EQ(o->getComponent<Recorder>(), nullptr) << o->name();
    }
    EXPECT_EQ(object.getComponent<Loud>(), &loud);
    // Both components would match here; the one added first is returned.
    EXPECT_EQ(object.getComponent<Quiet>(), &quiet);
    EXPECT_EQ(world.findComponents<Loud>().size(), 2u);
    std::vector<Quiet*> visited;
    world.visitComponents<Quiet>([&](Quiet& q) { visited.push_back(&q); });
    // Visiting and finding must agree on the order as well as on the members, since the vectors
    // are compared element by element.
    EXPECT_EQ(visited, world.findComponents<Quiet>());
}

// Subsystems are looked up by type within one world, so a type added to one stays unknown to the
// other.
TEST(WorldSubsystems, EachWorldFindsOnlyTheSubsystemsItWasGiven) {
    struct First : Subsystem {};
    struct Second : Subsystem {};
    World a;
    World b;
    EXPECT_EQ(a.subsystem<First>(), nullptr);
    First& first = a.addSubsystem(std::make_unique<First>());
    Second& second = b.addSubsystem(std::make_unique<Second>());
    EXPECT_EQ(a.subsystem<First>(), &first);
    EXPECT_EQ(a.subsystem<Second>(), nullptr);
    EXPECT_EQ(b.subsystem<First>(), nullptr);
    EXPECT_EQ(b.subsystem<Second>(), &second);
}

// A held frame runs all but its drawing; the gate is asked after the frame's other work.
TEST(WorldSubsystems, AFrameTheDrawingGateHoldsIsRunButNotDrawn) {
    struct Hooks : Subsystem {
        std::vector<std::string>* calls = nullptr;
        void input(World& /*world*/) override { calls->push_back("input"); }
        void render(World& /*world*/) override { calls->push_back("render"); }
        void endOfFrame(World& /*world*/) override { calls->push_back("end"); }
    };
    std::vector<std::string> calls;
    World world;
    world.addSubsystem(std::make_unique<Hooks>()).calls = &calls;
    world.setDrawingGate([&] {
        calls.push_back("gate");
        // Holds back the second frame only. The count must already include the running frame when
        // the gate is asked: it reads 1, 2 and 3 over the three frames.
        return world.time().frameCount() != 2;
    });
    for (int i = 0; i < 3; ++i) world.frame(0.02f);
    EXPECT_THAT(calls, ElementsAre("input", "gate", "render", "end", "input", "gate", "end",
                                   "input", "gate", "render", "end"));
}

TEST_F(LifecycleTest, TemplateCopyPointsInsideReferencesAtTheCopy) {
    // The three described refs cover the cases of a copy: an object inside the template, an object
    // outside it, and a component on a child.
    struct Holder : Component {
        Ref<SceneObject> inside;
        Ref<SceneObject> outside;
        Ref<Recorder> sibling;
        static void describe(ClassBuilder<Holder>& c) {
            c.field("inside", &Holder::inside);
            c.field("outside", &Holder::outside);
            c.field("sibling", &Holder::sibling);
        }
    };
    SceneObject& elsewhere = world.createObject("Elsewhere");
    SceneObject& prefab = world.createObject("Car", nullptr, ObjectSpace::Template);
    SceneObject& wheel = world.createObject("Wheel", &prefab, ObjectSpace::Template);
    Recorder& wheelRecorder = wheel.addComponent<Recorder>();
    Holder& h = prefab.addComponent<Holder>();
    h.inside = &wheel;
    h.outside = &elsewhere;
    h.sibling = &wheelRecorder;

    SceneObject& copy = world.instantiate(prefab, Vec3(1, 2, 3), kQuatIdentity);
    Holder* copied = copy.getComponent<Holder>();
    ASSERT_NE(copied, nullptr);
    // The ref must lead to the copy's own wheel, its first child; still pointing at the template's
    // wheel would tie every copy to the same part.
    EXPECT_EQ(copied->inside.get(), &copy.transform().child(0)->object());
    // Elsewhere is not part of the copied tree, so there is nothing to redirect and the ref keeps
    // its target.
    EXPECT_EQ(copied->outside.get(), &elsewhere);
    EXPECT_EQ(copied->sibling.get(), copy.transform().child(0)->object().getComponent<Recorder>());
    EXPECT_EQ(copy.transform().position(), Vec3(1, 2, 3));
}

}  // namespace
}  // namespace velmoro::engine::testing
