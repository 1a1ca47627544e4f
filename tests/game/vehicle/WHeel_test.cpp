// The visible wheels and brake calipers follow their colliders: the wheel spins and steers,
// the caliper steers by 80 per cent and never spins.
#include <gtest/gtest.h>

#include "vehicle_fixture.h"

namespace velmoro::testing {
namespace {

float degreesBetween(const engine::Quat& a, const engine::Quat& b) {
    return engine::angleBetween(a, b);
}

TEST(WHeelTest, VisibleWheelTakesTheColliderPoseAndTheCaliperOnlySteers) {
    VehicleFixture f;
    f.parkedCar();
    GameManager::isDesktopMode = true;
    f.input->holdAxis("Vertical", 1.0f);
    f.input->holdAxis("Horizontal", 0.5f);
    f.advance(0.5);

    const WHeelGroup& group = *f.car().WG;
    for (const WHeel* wheel : {group.FL.get(), group.FR.get(), group.RL.get(), group.RR.get()}) {
        ASSERT_NE(wheel, nullptr);
        engine::Vec3 position;
        engine::Quat rotation;
        wheel->wC->getWorldPose(position, rotation);
        const engine::Transform& visible = wheel->wMesh->transform();
        EXPECT_LT(glm::distance(visible.position(), position), 1e-3f) << wheel->object().name();
        EXPECT_LT(degreesBetween(visible.rotation(), rotation), 0.05f) << wheel->object().name();
        EXPECT_LT(glm::distance(wheel->pos, position), 1e-3f) << wheel->object().name();
        EXPECT_LT(degreesBetween(wheel->quat, rotation), 0.05f) << wheel->object().name();

        const engine::Transform& caliper = wheel->balata->transform();
        EXPECT_LT(glm::distance(caliper.position(), position), 1e-3f);
        const engine::Quat expected =
            wheel->wC->transform().rotation() *
            engine::quatFromEuler({0.0f, 0.8f * wheel->wC->steerAngle, 0.0f});
        EXPECT_LT(degreesBetween(caliper.rotation(), expected), 0.05f) << wheel->object().name();
    }

    // Rolling on: the wheel turns about its axle, the caliper stays put on the car.
    const WHeel& front = *group.FL;
    const engine::Quat carTurn = glm::inverse(f.carTransform().rotation());
    const engine::Quat wheelBefore = carTurn * front.wMesh->transform().rotation();
    const engine::Quat caliperBefore = carTurn * front.balata->transform().rotation();
    f.advance(0.1);
    const engine::Quat carTurnAfter = glm::inverse(f.carTransform().rotation());
    EXPECT_GT(degreesBetween(carTurnAfter * front.wMesh->transform().rotation(), wheelBefore),
              20.0f);
    EXPECT_LT(degreesBetween(carTurnAfter * front.balata->transform().rotation(), caliperBefore),
              0.5f);
    EXPECT_NEAR(
        degreesBetween(carTurnAfter * front.balata->transform().rotation(), engine::kQuatIdentity),
        0.8f * 0.5f * f.car().maxSteeringAngle, 0.5f);
}

// The wheel's parents are worked out once and kept: a move of one of them must still be
// followed, as the visible wheel stays where the physics puts it.
TEST(WHeelTest, VisibleWheelStaysOnTheColliderPoseWhenAParentBetweenItAndTheCarMoves) {
    VehicleFixture f;
    f.parkedCar();
    f.advance(0.2);
    const WHeel& wheel = *f.car().WG->FL;
    engine::Transform& group = *wheel.object().transform().parent();
    group.setLocalPosition(group.localPosition() + engine::Vec3(0.0f, 0.05f, 0.0f));
    group.setLocalRotation(engine::quatAngleAxis(3.0f, engine::kVec3Up));
    f.frames(1);
    engine::Vec3 position;
    engine::Quat rotation;
    wheel.wC->getWorldPose(position, rotation);
    EXPECT_LT(glm::distance(wheel.wMesh->transform().position(), position), 1e-3f);
    EXPECT_LT(degreesBetween(wheel.wMesh->transform().rotation(), rotation), 0.05f);
}

TEST(WHeelTest, GroundContactIsKeptBetweenPhysicsSteps) {
    VehicleFixture f;
    f.parkedCar();
    const WHeel& wheel = *f.car().WG->RL;
    // Frames of 1/60 s: some pass with no physics step, and none may lose the contact.
    for (int i = 0; i < 30; ++i) {
        f.frames(1);
        EXPECT_FALSE(wheel.onBang) << "frame " << i;
        ASSERT_NE(wheel.WHit.collider, nullptr);
        EXPECT_EQ(wheel.WHit.collider->object().name(), "Floor_Plane");
    }
    f.carTransform().setPosition({0.0f, 5.0f, 0.0f});
    f.body().setUseGravity(false);
    f.advance(0.1);
    EXPECT_TRUE(wheel.onBang);
}

TEST(WHeelTest, DriveOperationsClearTheOtherInput) {
    VehicleFixture f;
    f.floor();
    f.startLevel();
    f.car().ActiveCar = false;  // nothing else writes the collider
    WHeel& wheel = *f.car().WG->FL;
    engine::WheelCollider& collider = *wheel.wC;
    wheel._SetBrake(300.0f);
    EXPECT_EQ(collider.motorTorque, 0.0f);
    EXPECT_EQ(collider.brakeTorque, 300.0f);
    wheel._SetTorque(-200.0f);
    EXPECT_EQ(collider.motorTorque, -200.0f);
    EXPECT_EQ(collider.brakeTorque, 0.0f);
    wheel._SteerAngle(12.0f);
    EXPECT_EQ(collider.steerAngle, 12.0f);
}

}  // namespace
}  // namespace velmoro::testing
