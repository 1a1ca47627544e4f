// Wheel colliders: a 1,200 kg four-wheel car driving, braking, steering, resting and lifted.
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace velmoro::engine::testing {
namespace {

using ::testing::HasSubstr;

class WheelColliderTest : public PhysicsFixture, public ::testing::Test {
  protected:
    // A car settled on a flat floor at y = 0.
    TestCar parkedCar() {
        floor();
        TestCar c = car({0.0f, 0.6f, 0.0f});
        seconds(1.0f);
        return c;
    }

    // Drives until the car is faster than `speed` or `limit` seconds have passed.
    float driveUpTo(TestCar& c, float torque, float speed, float limit = 10.0f) {
        c.setMotor(torque);
        float elapsed = 0.0f;
        while (c.horizontalSpeed() < speed && elapsed < limit) {
            steps(1);
            elapsed += kStep;
        }
        return elapsed;
    }

    // A static ramp rising toward +z at `degrees`, its top surface through the origin.
    void ramp(float degrees) {
        SceneObject& r = hidden("Ramp", {0.0f, 0.0f, 0.0f});
        r.transform().setRotation(quatFromEuler({-degrees, 0.0f, 0.0f}));
        r.transform().setPosition(r.transform().transformDirection({0.0f, -0.5f, 0.0f}));
        r.addComponent<BoxCollider>().size = Vec3(40.0f, 1.0f, 80.0f);
        r.setActive(true);
    }
};

TEST_F(WheelColliderTest, CarRestsOnItsWheelsAtTheTargetPosition) {
    TestCar c = parkedCar();
    EXPECT_EQ(c.groundedCount(), 4);
    // The suspension tops sit half the 0.3 m travel above the wheels' centres, 0.35 m up.
    EXPECT_NEAR(c.position().y, 0.35f + 0.15f, 0.01f);
    for (const WheelCollider* w : c.wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->getGroundHit(hit));
        EXPECT_EQ(hit.collider->object().name(), "Floor");
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
        EXPECT_NEAR(hit.point.y, 0.0f, 0.005f);
        EXPECT_NEAR(hit.force, 1200.0f * 9.81f / 4.0f, 150.0f);
        Vec3 position;
        Quat rotation;
        w->getWorldPose(position, rotation);
        EXPECT_NEAR(position.y, 0.35f, 0.01f);
        EXPECT_TRUE(w->isGrounded()) << "reading the pose leaves the ground contact alone";
    }
}

TEST_F(WheelColliderTest, MotorTorqueDrivesTheCarForward) {
    TestCar c = parkedCar();
    // Parked longer than Bullet lets a body stay awake at rest: a car never sleeps.
    seconds(3.0f);
    EXPECT_FALSE(c.body->isSleeping());
    const float elapsed = driveUpTo(c, 750.0f, 10.0f);
    EXPECT_GT(elapsed, 1.0f);
    EXPECT_LT(elapsed, 4.0f);
    EXPECT_GT(c.position().z, 5.0f);
    EXPECT_NEAR(c.position().x, 0.0f, 0.05f);
    EXPECT_EQ(c.groundedCount(), 4);
    // The wheels roll at the car's speed.
    const float expectedRpm = c.horizontalSpeed() / (2.0f * 3.14159265f * 0.35f) * 60.0f;
    EXPECT_NEAR(c.wheels[2]->rpm(), expectedRpm, expectedRpm * 0.05f);

    // Negative torque drives backward.
    c.setBrake(500.0f);
    seconds(3.0f);
    const float stoppedAt = c.position().z;
    driveUpTo(c, -750.0f, 2.0f);
    EXPECT_LT(c.position().z, stoppedAt);
}

TEST_F(WheelColliderTest, BrakeTorqueStopsTheCarInAFewMetresAndHoldsIt) {
    TestCar c = parkedCar();
    driveUpTo(c, 1000.0f, 10.0f);
    const float brakedAt = c.position().z;
    c.setBrake(500.0f);
    int stepsToStop = 0;
    while (c.horizontalSpeed() > 0.01f && stepsToStop < 500) {
        steps(1);
        ++stepsToStop;
    }
    const float distance = c.position().z - brakedAt;
    EXPECT_GT(distance, 2.0f);
    EXPECT_LT(distance, 6.0f);
    const Vec3 restingAt = c.position();
    seconds(5.0f);
    EXPECT_LT(glm::distance(c.position(), restingAt), 0.002f);
    EXPECT_LT(c.horizontalSpeed(), 0.01f);
}

TEST_F(WheelColliderTest, DampingRateSlowsALeftCarToRestAndHoldsAPartThrottleSteady) {
    struct Row {
        const char* what;
        float dampingRate;  // N m per rad/s
        float torque;       // N m per wheel after reaching 5 m/s
        float speedMin, speedMax;  // m/s, 10 s later
    };
    const Row rows[] = {
        // Undamped, a released car rolls on (the engine's default).
        {"no damping, released", 0.0f, 0.0f, 4.8f, 5.3f},
        // Damped, it comes to rest.
        {"damped, released", 25.0f, 0.0f, 0.0f, 0.01f},
        // A light torque holds the crawl where the drag matches it: 150 / 25 rad/s, 2.1 m/s...
        {"damped, part throttle", 25.0f, 150.0f, 2.0f, 2.2f},
        // ...while the drag of a driven wheel stops growing past it: a full one pulls on.
        {"damped, full throttle", 25.0f, 1000.0f, 30.0f, 100.0f},
    };
    for (const Row& row : rows) {
        PhysicsFixture f;
        f.floor();
        TestCar c = f.car({0.0f, 0.6f, 0.0f});
        for (WheelCollider* w : c.wheels) w->dampingRate = row.dampingRate;
        f.seconds(1.0f);
        c.setMotor(1000.0f);
        while (c.horizontalSpeed() < 5.0f) f.steps(1);
        c.setMotor(row.torque);
        f.seconds(10.0f);
        EXPECT_GE(c.horizontalSpeed(), row.speedMin) << row.what;
        EXPECT_LE(c.horizontalSpeed(), row.speedMax) << row.what;
    }
}

TEST_F(WheelColliderTest, PositiveSteerAngleTurnsRight) {
    TestCar c = parkedCar();
    c.setSteer(20.0f);
    c.setMotor(750.0f);
    seconds(3.0f);
    EXPECT_GT(c.position().x, 2.0f);
    // Heading turned toward +x: a positive yaw.
    const Vec3 heading = c.root->transform().forward();
    EXPECT_GT(heading.x, 0.3f);
    // The visible front wheel's axle (which its spin leaves alone) is turned by the steer
    // angle, toward the back on the right.
    Vec3 position;
    Quat rotation;
    c.wheels[1]->getWorldPose(position, rotation);
    const Vec3 axle = rotation * kVec3Right;
    const Vec3 carRight = c.root->transform().right();
    EXPECT_NEAR(angleBetween(Vec3(axle.x, 0.0f, axle.z), Vec3(carRight.x, 0.0f, carRight.z)), 20.0f,
                1.0f);
    EXPECT_LT(glm::dot(axle, heading), 0.0f);
}

TEST_F(WheelColliderTest, LiftedCarHasNoWheelOnTheGround) {
    TestCar c = parkedCar();
    c.root->transform().setPosition({0.0f, 5.0f, 0.0f});
    // Contact is known only from the next step on.
    EXPECT_EQ(c.groundedCount(), 4);
    steps(1);
    EXPECT_EQ(c.groundedCount(), 0);
    WheelHit hit;
    EXPECT_FALSE(c.wheels[0]->getGroundHit(hit));
    // Hanging free, the wheel centre is the full travel below the suspension top.
    Vec3 position;
    Quat rotation;
    c.wheels[0]->getWorldPose(position, rotation);
    EXPECT_LT(position.y, c.position().y - 0.15f);

    seconds(3.0f);
    EXPECT_EQ(c.groundedCount(), 4);
}

TEST_F(WheelColliderTest, FreeWheelsSpinUpUnderTorqueAndStopUnderTheBrake) {
    TestCar c = car({0.0f, 20.0f, 0.0f});
    c.body->setUseGravity(false);
    c.setMotor(200.0f);
    steps(10);
    EXPECT_GT(c.wheels[0]->rpm(), 100.0f);
    c.setBrake(500.0f);
    steps(10);
    EXPECT_NEAR(c.wheels[0]->rpm(), 0.0f, 1.0f);
}

TEST_F(WheelColliderTest, SlopesHoldABrakedCarAndRollAFreeOne) {
    struct Case {
        float degrees;
        float brake;        // N m per wheel
        float dampingRate;  // N m per rad/s
        bool isRollingBack;
    };
    const Case cases[] = {
        {15.0f, 500.0f, 0.0f, false},  // braked on a steep ramp: no creep
        {15.0f, 0.0f, 0.0f, true},     // no pedals: rolls back down
        {15.0f, 0.0f, 25.0f, true},    // a wheel's drag is no brake: it still rolls down
        {15.0f, 500.0f, 25.0f, false},
    };
    for (const Case& k : cases) {
        PhysicsFixture f;
        SceneObject& r = f.hidden("Ramp", {0.0f, 0.0f, 0.0f});
        r.transform().setRotation(quatFromEuler({-k.degrees, 0.0f, 0.0f}));
        r.transform().setPosition(r.transform().transformDirection({0.0f, -0.5f, 0.0f}));
        r.addComponent<BoxCollider>().size = Vec3(40.0f, 1.0f, 80.0f);
        r.setActive(true);
        const Quat uphill = quatFromEuler({-k.degrees, 0.0f, 0.0f});
        TestCar c = f.car(uphill * Vec3(0.0f, 0.55f, 0.0f), uphill);
        for (WheelCollider* w : c.wheels) w->dampingRate = k.dampingRate;
        c.setBrake(k.brake);
        f.seconds(2.0f);
        const Vec3 settled = c.position();
        f.seconds(10.0f);
        const float drift = settled.z - c.position().z;
        if (k.isRollingBack) {
            EXPECT_GT(drift, 5.0f) << k.degrees << " degrees, brake " << k.brake;
        } else {
            EXPECT_LT(std::abs(drift), 0.01f) << k.degrees << " degrees, brake " << k.brake;
        }
    }
}

TEST_F(WheelColliderTest, TriggersOnTheFloorNeitherBlockTheWheelsNorMissTheBody) {
    floor();
    trigger("Mat", {0.0f, 0.05f, 5.0f}, {10.0f, 0.1f, 10.0f});
    SceneObject& finish = trigger("Finish", {0.0f, 1.0f, 5.0f}, {10.0f, 2.0f, 2.0f});
    auto& finishLog = finish.addComponent<ContactLog>();
    TestCar c = car({0.0f, 0.6f, 0.0f});
    auto& carLog = c.root->addComponent<ContactLog>();
    seconds(0.5f);
    EXPECT_EQ(c.groundedCount(), 4);
    WheelHit hit;
    ASSERT_TRUE(c.wheels[0]->getGroundHit(hit));
    EXPECT_EQ(hit.collider->object().name(), "Floor");

    driveUpTo(c, 750.0f, 5.0f);
    seconds(1.0f);
    EXPECT_EQ(finishLog.heard, (std::vector<std::string>{"trigger:Car"}));
    EXPECT_THAT(carLog.heard, ::testing::Contains("trigger:Finish"));
    // The wheels roll over the floor without ever touching it as far as events go.
    EXPECT_THAT(carLog.heard, ::testing::Not(::testing::Contains("collision:Floor")));
}

TEST_F(WheelColliderTest, FreezingADrivenCarStopsIt) {
    TestCar c = parkedCar();
    driveUpTo(c, 1000.0f, 8.0f);
    c.body->setIsKinematic(true);
    const Vec3 frozenAt = c.position();
    seconds(1.0f);
    EXPECT_EQ(c.position(), frozenAt);
}

TEST_F(WheelColliderTest, HiddenCarLeavesThePhysicsQuietlyAndComesBack) {
    TestCar c = parkedCar();
    c.root->setActive(false);
    steps(5);
    EXPECT_TRUE(world.log().recorded().empty());
    EXPECT_EQ(physics->raycast({0.0f, 5.0f, 0.0f}, kVec3Down, 10.0f)->collider->object().name(),
              "Floor");
    c.root->setActive(true);
    driveUpTo(c, 750.0f, 3.0f);
    EXPECT_GT(c.position().z, 0.5f);
    EXPECT_EQ(c.groundedCount(), 4);
}

TEST_F(WheelColliderTest, WheelWithNoBodyAboveItSaysSoAndDoesNothing) {
    floor();
    SceneObject& loose = hidden("Loose", {0.0f, 0.3f, 0.0f});
    auto& wheel = loose.addComponent<WheelCollider>();
    loose.setActive(true);
    steps(5);
    EXPECT_THAT(world.log().recorded(),
                ::testing::Contains(HasSubstr("WheelCollider on 'Loose' has no Rigidbody")));
    EXPECT_FALSE(wheel.isGrounded());
    EXPECT_EQ(wheel.rpm(), 0.0f);
    Vec3 position;
    Quat rotation;
    wheel.getWorldPose(position, rotation);
    EXPECT_EQ(position, loose.transform().position());
}

}  // namespace
}  // namespace velmoro::engine::testing
