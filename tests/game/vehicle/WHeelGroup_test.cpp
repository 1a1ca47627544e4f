// The wheel group: torque and brake on all four wheels, steering on the front two, and the
// airborne rule (5 s with no wheel on the ground fails the level).
#include <gtest/gtest.h>

#include "vehicle_fixture.h"

namespace velmoro::testing {
namespace {

// A group of four wheels with no colliders, whose ground flags the test sets by hand, in a
// level whose HUD shows whether Fail ran.
class AirborneRig {
  public:
    explicit AirborneRig(VehicleFixture& f) : f_(f) {
        // The HUD object must exist before the manager, since startLevel runs the callback while
        // the manager's object is still inactive and then activates it. Clearing Cars there
        // matters because startLevel has just filled the list with all the car templates, and this
        // rig wants its own bare car instead.
        engine::SceneObject& hud = f.world.createObject("HUD");
        manager = &f.startLevel(0, {}, [&](GameManager& m) {
            m.Cars.clear();
            m._HUD = &hud;
        });
        engine::SceneObject& car = f.world.createObject("Car");
        // Kept inactive until all four slots are filled, so the group does not become active with
        // empty wheel references.
        car.setActive(false);
        group = &car.addComponent<WHeelGroup>();
        engine::Ref<WHeel>* slots[4] = {&group->FL, &group->FR, &group->RL, &group->RR};
        for (int i = 0; i < 4; ++i) {
            wheels[i] = &f.world.createObject("Wheel", &car).addComponent<WHeel>();
            *slots[i] = wheels[i];
        }
        car.setActive(true);
    }

    void setAirborne(int wheelsInTheAir) {
        // True means off the ground. The count fills from the front of the FL, FR, RL, RR order,
        // so 3 leaves only RR touching and 0 puts all four down.
        for (int i = 0; i < 4; ++i) wheels[i]->onBang = i < wheelsInTheAir;
    }
    // Fail ran since the last call (it hides the HUD, which this shows again).
    bool hasFailCalled() {
        // Read before the HUD is shown again, or the answer would be lost. isFailed could not
        // serve here, because some cases set it by hand before the wheels leave the ground.
        const bool hasRun = !manager->_HUD->activeSelf();
        manager->_HUD->setActive(true);
        return hasRun;
    }

    GameManager* manager = nullptr;
    WHeelGroup* group = nullptr;
    WHeel* wheels[4] = {};

  private:
    VehicleFixture& f_;
};

TEST(WHeelGroupTest, AirborneRule) {
    // Phases of one case run back to back on the same rig, so the countdown carries over from one
    // to the next.
    struct Phase {
        int wheelsInTheAir;
        float seconds;
    };
    struct Case {
        const char* what;
        std::vector<Phase> phases;
        bool isFailedBefore;
        bool isCompletedBefore;
        bool isFailedAfter;
        bool isFailCalled;
    };
    // The times sit just either side of the 5 s limit. In the second row the car is airborne for
    // 4.9 + 4.9 = 9.8 s in total, so it passes only if the 0.1 s touch by a single wheel restarts
    // the count.
    const Case cases[] = {
        {"all four up for 5 s", {{4, 5.05f}}, false, false, true, true},
        {"4.9 s up, a touch, 4.9 s up again",
         {{4, 4.9f}, {3, 0.1f}, {4, 4.9f}},
         false,
         false,
         false,
         false},
        {"4.9 s up, a touch, 5 s up", {{4, 4.9f}, {0, 0.1f}, {4, 5.05f}}, false, false, true, true},
        {"one wheel on the ground for 8 s", {{3, 8.0f}}, false, false, false, false},
        {"already failed: Fail is not called again", {{4, 6.0f}}, true, false, true, false},
        {"completed: fails as well", {{4, 5.05f}}, false, true, true, true},
    };
    for (const Case& k : cases) {
        // A new world for each case, so no countdown or flag leaks into the next one.
        VehicleFixture f;
        AirborneRig rig(f);
        rig.manager->isFailed = k.isFailedBefore;
        rig.manager->isCompleted = k.isCompletedBefore;
        for (const Phase& p : k.phases) {
            rig.setAirborne(p.wheelsInTheAir);
            f.advance(p.seconds);
        }
        EXPECT_EQ(rig.manager->isFailed, k.isFailedAfter) << k.what;
        EXPECT_EQ(rig.hasFailCalled(), k.isFailCalled) << k.what;
    }
}

TEST(WHeelGroupTest, CountdownStandsStillWhileTheGameIsFrozen) {
    VehicleFixture f;
    AirborneRig rig(f);
    rig.setAirborne(4);
    // The running time adds up to 1.0 + 3.9 = 4.9 s at the last negative check and 5.1 s at the
    // end. The 10 s advanced at time scale 0 must add nothing, or the level would fail during the
    // freeze.
    f.advance(1.0);
    EXPECT_FALSE(rig.group->is_grounded);
    f.world.time().setTimeScale(0.0f);
    f.advance(10.0);
    EXPECT_FALSE(rig.manager->isFailed);
    f.world.time().setTimeScale(1.0f);
    f.advance(3.9);
    EXPECT_FALSE(rig.manager->isFailed);
    f.advance(0.2);
    EXPECT_TRUE(rig.manager->isFailed);
}

TEST(WHeelGroupTest, OnlyTheGamePlaySceneCountsDown) {
    VehicleFixture f("MainMenu");
    AirborneRig rig(f);
    rig.setAirborne(4);
    f.advance(6.0);
    // All four wheels report being in the air for longer than the limit, yet the group's flag
    // stays true outside the scene named GamePlay.
    EXPECT_TRUE(rig.group->is_grounded);
    EXPECT_FALSE(rig.manager->isFailed);
}

TEST(WHeelGroupTest, CarHeldInTheAirFailsAndOneDroppedDoesNot) {
    struct Case {
        const char* what;
        bool isHeld;
        bool isFailed;
    };
    for (const Case& k :
         {Case{"held 3 m up", true, true}, Case{"dropped from 3 m", false, false}}) {
        VehicleFixture f;
        f.parkedCar();
        f.carTransform().setPosition({0.0f, 3.0f, 0.0f});
        // Without gravity the settled car hangs at 3 m for the whole 5.2 s. With it, the fall
        // takes roughly 0.8 s, so the wheels are down long before the limit.
        f.body().setUseGravity(!k.isHeld);
        f.advance(5.2);
        EXPECT_EQ(GameManager::_instance->isFailed, k.isFailed) << k.what;
    }
}

TEST(WHeelGroupTest, TorqueAndBrakeGoToEveryWheelSteeringToTheFrontOnly) {
    VehicleFixture f;
    f.floor();
    f.startLevel();
    // Keeps the car's own driving from overwriting the values written below.
    f.car().ActiveCar = false;
    WHeelGroup& group = *f.car().WG;
    group._SetTourqe(400.0f);
    for (const engine::WheelCollider* w : f.wheels()) {
        EXPECT_EQ(w->motorTorque, 400.0f);
        EXPECT_EQ(w->brakeTorque, 0.0f);
    }
    // Runs after the torque call on purpose: the 400 left on the colliders shows that braking
    // clears it.
    group._SetBrake(250.0f);
    for (const engine::WheelCollider* w : f.wheels()) {
        EXPECT_EQ(w->motorTorque, 0.0f);
        EXPECT_EQ(w->brakeTorque, 250.0f);
    }
    group._SteerAngle(-20.0f);
    const auto wheels = f.wheels();
    EXPECT_EQ(wheels[0]->steerAngle, -20.0f);
    EXPECT_EQ(wheels[1]->steerAngle, -20.0f);
    EXPECT_EQ(wheels[2]->steerAngle, 0.0f);
    EXPECT_EQ(wheels[3]->steerAngle, 0.0f);
}

}  // namespace
}  // namespace velmoro::testing
