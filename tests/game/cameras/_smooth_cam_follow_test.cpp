// The smooth follow rig: its gate in a level, the glide, the spin rule, velocity-following, the
// flattened heading, the roll, and the rig as a view of the level's camera choice.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/math/smoothing.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/cameras/CamSelecter.h"
#include "game/cameras/_smooth_cam_follow.h"
#include "tests/game/cameras/cameras_fixture.h"

namespace velmoro {
namespace {

using engine::Vec3;
using testing::CamerasFixture;

constexpr float kStep = engine::Time::kFixedDeltaTime;

void expectNear(const Vec3& actual, const Vec3& expected, const char* what,
                float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A rig following a stand-in car outside a level (no gate), set up before it is enabled.
struct FreeRig {
    explicit FreeRig(const std::function<void(_smooth_cam_follow&)>& setUp = {}) {
        car = &f.car({0.0f, 0.0f, 0.0f});
        engine::SceneObject& object = f.world.createObject("Rig");
        object.setActive(false);
        rig = &object.addComponent<_smooth_cam_follow>();
        rig->m_Target = &car->transform();
        if (setUp) setUp(*rig);
        object.setActive(true);
    }
    // A body on the car, floating, at a constant velocity.
    engine::Rigidbody& carBody(const Vec3& velocity) {
        car->addComponent<engine::BoxCollider>();
        auto& body = car->addComponent<engine::Rigidbody>();
        body.setUseGravity(false);
        body.setVelocity(velocity);
        rig->targetRigidbody = &body;
        return body;
    }
    engine::Transform& pose() const { return rig->transform(); }

    CamerasFixture f;
    engine::SceneObject* car = nullptr;
    _smooth_cam_follow* rig = nullptr;
};

// The gameplay scene with a level manager, the car it spawned and a rig.
struct LevelRig {
    explicit LevelRig(bool en) {
        f.scenes.set(2, "GamePlay", [&](engine::World& world) {
            manager = &world.createObject("GameManager").addComponent<GameManager>();
            car = &world.createObject("Car");
            car->transform().setPositionAndRotation({10.0f, 0.0f, 20.0f},
                                                    engine::quatAngleAxis(60.0f, engine::kVec3Up));
            car->addComponent<engine::BoxCollider>();
            body = &car->addComponent<engine::Rigidbody>();
            body->setIsKinematic(true);
            manager->_vehicles = car;
            rig = &world.createObject("Rig").addComponent<_smooth_cam_follow>();
            rig->en = en;
        });
        f.loadScene(2);
    }
    engine::Transform& pose() const { return rig->transform(); }

    CamerasFixture f;
    GameManager* manager = nullptr;
    engine::SceneObject* car = nullptr;
    engine::Rigidbody* body = nullptr;
    _smooth_cam_follow* rig = nullptr;
};

TEST(SmoothCamFollowTest, InALevelItTakesTheCarAndRunsOnlyWhileEnabledAndThePlayGoesOn) {
    struct Row {
        bool en;
        bool isFailed;
        bool isCompleted;
        bool isMoving;
    };
    const Row rows[] = {
        {false, false, false, false},  // switched off: never moves
        {true, false, false, true},    // switched on, level in play
        {true, true, false, false},    // failed
        {true, false, true, false},    // completed
    };
    for (const Row& row : rows) {
        LevelRig level(row.en);
        level.manager->isFailed = row.isFailed;
        level.manager->isCompleted = row.isCompleted;
        level.f.steps(10);
        EXPECT_EQ(level.rig->m_Target.get(), &level.car->transform());
        EXPECT_EQ(level.rig->targetRigidbody.get(), level.body);
        const bool hasMoved = glm::length(level.pose().position()) > 0.0f ||
                              level.pose().rotation() != engine::kQuatIdentity;
        EXPECT_EQ(hasMoved, row.isMoving) << row.en << row.isFailed << row.isCompleted;
    }
}

TEST(SmoothCamFollowTest, TheRigFreezesInItsLastPoseFromTheStepAfterTheLevelEnds) {
    for (const bool isFailed : {true, false}) {
        LevelRig level(true);
        level.f.steps(25);
        const Vec3 position = level.pose().position();
        const engine::Quat rotation = level.pose().rotation();
        (isFailed ? level.manager->isFailed : level.manager->isCompleted) = true;
        level.f.steps(25);
        EXPECT_EQ(level.pose().position(), position) << isFailed;
        EXPECT_EQ(level.pose().rotation(), rotation) << isFailed;
        // Carried on, the state is where the rig left it: it goes on gliding from there.
        level.manager->isFailed = level.manager->isCompleted = false;
        level.f.steps(1);
        expectNear(level.pose().position(),
                   glm::mix(position, level.car->transform().position(), kStep * 3.0f),
                   "one glide step on");
    }
}

TEST(SmoothCamFollowTest, WithoutATargetNothingMovesAndOutsideALevelTheSwitchIsNotNeeded) {
    FreeRig rig([](_smooth_cam_follow& r) { r.m_Target = nullptr; });
    rig.f.steps(10);
    EXPECT_EQ(rig.pose().position(), Vec3(0.0f));

    FreeRig outside;  // en is false, but only a level reads it
    outside.car->transform().setPosition({0.0f, 0.0f, 10.0f});
    outside.f.steps(1);
    expectNear(outside.pose().position(), {0.0f, 0.0f, 10.0f * kStep * 3.0f}, "glides 6 %");
}

TEST(SmoothCamFollowTest, TheTurnAmountFallsFastWhileTheCarSpinsAboveTheLimitAndRisesSlowlyBelow) {
    struct Row {
        float degreesPerSecond;
        float startAmount;
        float desired;     // share of the turn rate the spin rule asks for (default limit 90)
        float smoothTime;  // 0.1 s falling, 1 s rising
    };
    const Row rows[] = {
        {120.0f, 1.0f, 0.0f, 0.1f},          // beyond 90: no turning, reached quickly
        {60.0f, 0.0f, 1.0f, 1.0f},           // below 67.5: full turning, reached slowly
        {80.0f, 0.0f, 10.0f / 22.5f, 1.0f},  // in between: the share of the way from 90 down
        {-120.0f, 1.0f, 0.0f, 0.1f},         // spinning the other way counts the same
    };
    for (const Row& row : rows) {
        FreeRig rig([&](_smooth_cam_follow& r) { r.m_CurrentTurnAmount = row.startAmount; });
        float amount = row.startAmount;
        float velocity = 0.0f;
        float yaw = 0.0f;
        for (int step = 0; step < 30; ++step) {
            yaw += row.degreesPerSecond * kStep;
            rig.car->transform().setRotation(engine::quatAngleAxis(yaw, engine::kVec3Up));
            rig.f.steps(1);
            amount = engine::damped_approach(amount, row.desired, velocity, row.smoothTime, kStep);
            ASSERT_NEAR(rig.rig->m_CurrentTurnAmount, amount, 1e-4f) << row.degreesPerSecond;
        }
        EXPECT_NEAR(rig.rig->m_LastFlatAngle, engine::deltaAngle(0.0f, yaw), 1e-3f);
    }

    // At 120 °/s the rig all but stops turning with the car once the amount has fallen.
    FreeRig spinning([](_smooth_cam_follow& r) { r.m_CurrentTurnAmount = 1.0f; });
    float yaw = 0.0f;
    for (int step = 0; step < 100; ++step) {
        yaw += 120.0f * kStep;
        spinning.car->transform().setRotation(engine::quatAngleAxis(yaw, engine::kVec3Up));
        spinning.f.steps(1);
    }
    EXPECT_LT(spinning.rig->m_CurrentTurnAmount, 1e-3f);
    EXPECT_LT(engine::angleBetween(spinning.pose().rotation(), engine::kQuatIdentity), 5.0f)
        << "the car turned 240 degrees";
}

TEST(SmoothCamFollowTest, VelocityFollowingHeadsAlongTheTravelAboveFourMetresASecond) {
    struct Row {
        float speed;       // reversing, the car's nose along +z
        float headingDot;  // the rig's forward against +z after 4 s
    };
    const Row rows[] = {
        {3.0f, 1.0f},   // slow: the car's nose
        {5.0f, -1.0f},  // fast: along the path, backward
    };
    for (const Row& row : rows) {
        FreeRig rig([](_smooth_cam_follow& r) { r.m_FollowVelocity = true; });
        rig.carBody({0.0f, 0.0f, -row.speed});
        float amount = 0.0f;
        float velocity = 0.0f;
        for (int step = 0; step < 200; ++step) {
            rig.f.steps(1);
            amount = engine::damped_approach(amount, 1.0f, velocity, 0.2f, kStep);
            ASSERT_NEAR(rig.rig->m_CurrentTurnAmount, amount, 1e-4f) << "smooth time 0.2 s";
        }
        EXPECT_NEAR(glm::dot(rig.pose().forward(), engine::kVec3Forward), row.headingDot, 0.05f)
            << row.speed;
        EXPECT_NEAR(glm::dot(rig.pose().up(), engine::kVec3Up), 1.0f, 1e-3f) << "upright";
    }
}

TEST(SmoothCamFollowTest, AFlattenedHeadingOfACarPointingStraightUpKeepsTheRigsOwn) {
    struct Row {
        Vec3 carEuler;
        Vec3 wantedForward;  // where the rig ends up looking
    };
    const float h = std::sqrt(0.5f);
    const Vec3 rigOwn(0.5f, 0.0f, std::sqrt(0.75f));  // the rig starts at yaw 30
    const Row rows[] = {
        {{-90.0f, 0.0f, 0.0f}, rigOwn},               // nose up: nothing left on the flat
        {{90.0f, 45.0f, 0.0f}, rigOwn},               // nose down, turned: the same
        {{-45.0f, 90.0f, 0.0f}, engine::kVec3Right},  // pitched: only its flat part counts
        {{0.0f, -45.0f, 0.0f}, Vec3(-h, 0.0f, h)},    // level: its heading
    };
    for (const Row& row : rows) {
        FreeRig rig([](_smooth_cam_follow& r) {
            r.m_FollowTilt = false;
            r.m_SpinTurnLimit = 0.0f;  // the full turn rate from the start
            r.m_TurnSpeed = 10.0f;
            r.m_RollSpeed = 0.0f;
        });
        rig.pose().setRotation(engine::quatAngleAxis(30.0f, engine::kVec3Up));
        rig.car->transform().setRotation(engine::quatFromEuler(row.carEuler));
        rig.f.steps(150);
        expectNear(rig.pose().forward(), row.wantedForward, "heading", 1e-3f);
    }
}

TEST(SmoothCamFollowTest, TheUpHintFollowsTheCarsUpOrStaysWorldUp) {
    const Vec3 tilted = glm::normalize(Vec3(1.0f, 1.0f, 0.0f));
    const Vec3 rolledUp = engine::quatAngleAxis(90.0f, engine::kVec3Forward) * engine::kVec3Up;
    struct Row {
        float rollSpeed;
        bool followVelocity;
        Vec3 afterOneStep;
    };
    const Row rows[] = {
        {0.0f, false, engine::kVec3Up},                                      // world up at once
        {-1.0f, false, engine::kVec3Up},                                     // so does below 0
        {0.2f, false, engine::slerp(tilted, rolledUp, 0.2f * kStep)},        // toward the car's up
        {0.2f, true, engine::slerp(tilted, engine::kVec3Up, 0.2f * kStep)},  // velocity: world up
    };
    for (const Row& row : rows) {
        FreeRig rig([&](_smooth_cam_follow& r) {
            r.m_RollSpeed = row.rollSpeed;
            r.m_FollowVelocity = row.followVelocity;
            r.m_RollUp = tilted;
        });
        if (row.followVelocity) rig.carBody(engine::kVec3Zero);
        rig.car->transform().setRotation(engine::quatAngleAxis(90.0f, engine::kVec3Forward));
        rig.f.steps(1);
        expectNear(rig.rig->m_RollUp, row.afterOneStep, "up hint", 1e-5f);
    }
}

// The level's camera template in the gameplay scene, with the car spawned by the level
// manager at a distance from the rig and the car handed to the camera system.
struct CameraChoiceLevel {
    CameraChoiceLevel() {
        f.scenes.set(2, "GamePlay", [&](engine::World& world) {
            manager = &world.createObject("GameManager").addComponent<GameManager>();
            car = &world.createObject("Car");
            car->transform().setPosition({30.0f, 0.0f, 40.0f});
            manager->_vehicles = car;
            cameras = &world.instantiate(f.content.templateRoot(world, "cameras/level_cameras"));
        });
        f.loadScene(2);
        CamSystem::Instance->Target(&car->transform());
        f.frames(1);
        selecter = cameras->getComponent<CamSelecter>();
    }
    engine::SceneObject& object(const char* path) const { return *f.world.findPath(path); }

    CamerasFixture f;
    GameManager* manager = nullptr;
    engine::SceneObject* car = nullptr;
    engine::SceneObject* cameras = nullptr;
    CamSelecter* selecter = nullptr;
};

TEST(SmoothCamFollowTest, TheCameraChoiceRunsTheRigWhileItIsTheViewShownAndLooksThroughIt) {
    CameraChoiceLevel level;
    ASSERT_NE(level.selecter, nullptr);
    engine::SceneObject& rigObject = level.object("LevelCameras/Smooth Follow");
    auto* rig = rigObject.getComponent<_smooth_cam_follow>();
    ASSERT_NE(rig, nullptr);
    EXPECT_FALSE(rig->en);
    EXPECT_FALSE(rigObject.activeSelf());

    level.selecter->NextCam();  // the bonnet view
    level.selecter->NextCam();  // the rig
    EXPECT_TRUE(rig->en);
    EXPECT_TRUE(rigObject.activeSelf());
    engine::Transform& lens =
        level.object("LevelCameras/Smooth Follow/Smooth Follow Lens").transform();
    EXPECT_EQ(level.manager->_camera.get(), &lens) << "the end-of-level moves take this view";
    level.f.advance(4.0);
    EXPECT_EQ(engine::Camera::main(level.f.world), lens.object().getComponent<engine::Camera>());
    EXPECT_LT(glm::length(rigObject.transform().position() - level.car->transform().position()),
              0.01f);
    const Vec3 seen = engine::Camera::main(level.f.world)
                          ->worldToViewportPoint(level.car->transform().position());
    EXPECT_NEAR(seen.x, 0.5f, 0.05f);
    EXPECT_GT(seen.y, 0.2f);
    EXPECT_LT(seen.y, 0.6f);
    EXPECT_GT(seen.z, 4.0f);

    level.selecter->NextCam();  // the orbit view
    EXPECT_FALSE(rig->en);
    level.selecter->NextCam();  // the chase camera takes the level camera back
    EXPECT_EQ(level.manager->_camera.get(), &level.object("Main Camera").transform());
}

}  // namespace
}  // namespace velmoro
