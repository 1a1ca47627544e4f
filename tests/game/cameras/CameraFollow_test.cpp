// The chase camera: where each physics step puts it, how its heading is smoothed, the ground
// clearance, the yaw into turns, and where it registers as the level camera.
#include <gtest/gtest.h>

#include "engine/math/quaternion.h"
#include "engine/math/smoothing.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "tests/game/cameras/cameras_fixture.h"

namespace velmoro {
namespace {

using engine::Vec3;
using testing::CamerasFixture;

void expectNear(const Vec3& actual, const Vec3& expected, const char* what,
                float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST(CameraFollowTest, AngleSignedTurnsAboutTheAxisGiven) {
    const Vec3 up = engine::kVec3Up;
    struct Row {
        Vec3 v1, v2, n;
        float degrees;
    };
    const Row rows[] = {
        {engine::kVec3Forward, engine::kVec3Right, up, 90.0f},                  // +z toward +x: +90
        {engine::kVec3Right, engine::kVec3Forward, up, -90.0f},                 // and back: -90
        {engine::kVec3Forward, engine::kVec3Right, engine::kVec3Down, -90.0f},  // axis flipped
        {engine::kVec3Forward, Vec3(1.0f, 0.0f, 1.0f), up, 45.0f},      // lengths do not count
        {engine::kVec3Forward, engine::kVec3Forward * 3.0f, up, 0.0f},  // same direction
        {engine::kVec3Forward, engine::kVec3Back, up, 180.0f},          // opposite
        {engine::kVec3Forward, engine::kVec3Zero, up, 0.0f},            // zero vector: 0, no NaN
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(CameraFollow::AngleSigned(row.v1, row.v2, row.n), row.degrees, 1e-3f)
            << row.degrees;
    }
}

TEST(CameraFollowTest, TheFirstStepSitsExactlyBehindAndAboveLookingAtThePointAboveTheCar) {
    CamerasFixture f;
    f.levelManager();
    engine::SceneObject& car = f.car({3.0f, 1.0f, 4.0f}, 30.0f);
    CameraFollow& follow = f.chaseCamera(&car.transform());
    engine::Transform& camera = follow.transform();
    camera.setPosition({-40.0f, 9.0f, 12.0f});  // anywhere: the first step does not smooth

    f.world.frame(0.001f);  // no physics step: nothing moves yet
    expectNear(camera.position(), {-40.0f, 9.0f, 12.0f}, "before the first step");

    f.steps(1);
    const Vec3 forward = car.transform().forward();
    const Vec3 expected = car.transform().position() - forward * 6.0f + Vec3(0.0f, 2.5f, 0.0f);
    expectNear(camera.position(), expected, "6 m behind along the car's heading, 2.5 m up");
    const Vec3 lookPoint = car.transform().position() + Vec3(0.0f, 1.25f, 0.0f);
    expectNear(camera.forward(), glm::normalize(lookPoint - expected), "looks 1.25 m above it");
}

TEST(CameraFollowTest, TheHeadingIsSmoothedOncePerPhysicsStepAndSettlesBehindTheNewHeading) {
    CamerasFixture f;
    f.levelManager();
    engine::SceneObject& car = f.car({0.0f, 0.0f, 0.0f});
    CameraFollow& follow = f.chaseCamera(&car.transform());
    const engine::Transform& camera = follow.transform();
    f.steps(1);

    // The car turns to face +x; the same damped approach with the physics step as its time
    // step, its velocity carried from step to step, gives where the camera must be.
    car.transform().setRotation(engine::quatAngleAxis(90.0f, engine::kVec3Up));
    Vec3 heading = engine::kVec3Forward;
    Vec3 velocity{0.0f};
    for (int step = 1; step <= 3; ++step) {
        heading = engine::damped_approach(heading, engine::kVec3Right, velocity, 0.2f, 0.02f);
        f.steps(1);
        expectNear(camera.position(), -heading * 6.0f + Vec3(0.0f, 2.5f, 0.0f), "smoothed step");
    }
    // Mid-swing the heading is shorter than 1: the camera is closer than 6 m.
    const Vec3 flat{camera.position().x, 0.0f, camera.position().z};
    EXPECT_LT(glm::length(flat), 5.9f);

    const Vec3 midSwing = camera.position();
    for (int i = 0; i < 10; ++i) f.world.frame(0.001f);  // frames too short for a step
    expectNear(camera.position(), midSwing, "no step, no move");
    f.world.time().setTimeScale(0.0f);
    f.frames(30);
    expectNear(camera.position(), midSwing, "paused, no move");
    f.world.time().setTimeScale(1.0f);

    f.advance(2.0);
    expectNear(camera.position(), {-6.0f, 2.5f, 0.0f}, "settled behind the new heading", 1e-3f);
}

TEST(CameraFollowTest, AFloorWithinReachBelowThePlaceLiftsTheCameraToClearIt) {
    struct Row {
        float gap;      // m from the wanted place down to the floor's top
        float cameraY;  // where the camera ends up (the wanted place is at 2.5)
    };
    const Row rows[] = {
        {0.5f, 2.8f},  // within the 0.8 m ray: 0.8 m above the floor, 0.3 m higher
        {0.2f, 3.1f},  // a ramp almost at the camera: 0.6 m higher
        {0.9f, 2.5f},  // out of reach: unchanged
    };
    for (const Row& row : rows) {
        CamerasFixture f;
        f.levelManager();
        engine::SceneObject& floor = f.world.createObject("Floor");
        floor.transform().setLocalScale({40.0f, 1.0f, 40.0f});
        floor.transform().setPosition({0.0f, 2.5f - row.gap - 0.5f, 0.0f});
        floor.addComponent<engine::BoxCollider>();
        engine::SceneObject& car = f.car({0.0f, 0.0f, 0.0f});
        CameraFollow& follow = f.chaseCamera(&car.transform());
        f.steps(1);
        expectNear(follow.transform().position(), {0.0f, row.cameraY, -6.0f}, "clearance");
    }
}

// A static box with its top at a height, centred at (x, z).
engine::SceneObject& block(CamerasFixture& f, float x, float z, float top, const Vec3& size) {
    engine::SceneObject& object = f.world.createObject("Block");
    object.transform().setLocalScale(size);
    object.transform().setPosition({x, top - size.y / 2.0f, z});
    object.addComponent<engine::BoxCollider>();
    return object;
}

// How many clearance rays the cameras cast near something solid: none over a parked car, one a
// step while it drives, none for a mount that nobody follows; a followed mount still clears the
// ground.
TEST(CameraFollowTest, TheClearanceCastsOnlyTheRaysThatCanFindSomethingNew) {
    CamerasFixture f;
    f.levelManager();
    block(f, 0.0f, 0.0f, 0.2f, {400.0f, 1.0f, 400.0f});  // the floor, its top 0.2 m up
    // A post beside the chase camera's path, out of its ray's reach but near enough that no box
    // around the ray is clear of it.
    block(f, 1.0f, -5.0f, 2.0f, {0.2f, 1.8f, 4.0f});
    engine::SceneObject& car = f.car({0.0f, 0.0f, 0.0f});
    CameraFollow& chase = f.chaseCamera(&car.transform());
    engine::SceneObject& mountObject = f.world.createObject("Mount");
    auto& mount = mountObject.addComponent<CameraFollow>();
    mount.height = 0.5f;  // the floor lies 0.3 m below it, within reach
    mount.target = &car.transform();
    const auto rays = [&f] { return f.physics->raycastCount(); };

    f.steps(3);
    const std::uint64_t parked = rays();
    f.steps(20);
    EXPECT_EQ(rays(), parked) << "nothing moved";

    for (int i = 1; i <= 10; ++i) {
        car.transform().setPosition({0.0f, 0.0f, 0.1f * static_cast<float>(i)});
        f.steps(1);
    }
    EXPECT_EQ(rays(), parked + 10) << "one a step while the car moves; none for the mount";
    expectNear(mount.transform().position(), {0.0f, 0.5f, 1.0f - 6.0f}, "mount not cleared");

    chase.target = &mount.transform();
    f.steps(1);
    // The level camera reads the mount lifted to 0.8 m over the floor, as the mount's own step
    // would have put it, and sits 2.5 m above that (less what the mount's downward look tilts
    // its heading by): 3.0 m up had it read the mount uncleared.
    EXPECT_NEAR(chase.transform().position().y, 0.2f + 0.8f + 2.5f, 0.05f) << "mount cleared";
}

// Over open ground the chase camera casts no rays while its place stays in a box known to hold
// nothing solid, and it still clears whatever comes under it: a static put there, or a body
// moved there.
TEST(CameraFollowTest, OverOpenGroundTheClearanceCastsNoRaysUntilSomethingSolidComesNear) {
    CamerasFixture f;
    f.levelManager();
    block(f, 0.0f, 0.0f, 0.2f, {400.0f, 1.0f, 400.0f});  // the floor, far below the camera
    engine::SceneObject& car = f.car({0.0f, 0.0f, 0.0f});
    CameraFollow& chase = f.chaseCamera(&car.transform());
    const engine::Transform& camera = chase.transform();
    const auto rays = [&f] { return f.physics->raycastCount(); };
    int step = 0;
    const auto drive = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ++step;
            car.transform().setPosition({0.0f, 0.0f, 0.05f * static_cast<float>(step)});
            f.steps(1);
        }
    };

    drive(10);
    EXPECT_EQ(rays(), 0u) << "open ground";
    EXPECT_NEAR(camera.position().y, 2.5f, 1e-4f);

    // A body far off comes (a change of layout) and is then moved under the camera.
    engine::SceneObject& crate = block(f, 30.0f, 30.0f, 1.0f, Vec3(1.0f));
    crate.addComponent<engine::Rigidbody>().setIsKinematic(true);
    drive(3);
    EXPECT_NEAR(camera.position().y, 2.5f, 1e-4f) << "the crate far off";
    const std::uint64_t beforeCrate = rays();
    // Top at 2.0; a body's move reaches the physics in the step after.
    crate.transform().setPosition({0.0f, 1.5f, camera.position().z + 0.1f});
    drive(2);
    EXPECT_GT(rays(), beforeCrate) << "a body under the box";
    EXPECT_NEAR(camera.position().y, 2.8f, 1e-3f) << "0.8 m over the crate";

    crate.transform().setPosition({30.0f, 0.5f, 30.0f});
    drive(20);
    EXPECT_NEAR(camera.position().y, 2.5f, 1e-4f) << "the crate gone again";

    // A static placed under the camera.
    block(f, 0.0f, camera.position().z + 0.1f, 2.2f, {2.0f, 0.4f, 2.0f});
    drive(2);
    EXPECT_NEAR(camera.position().y, 3.0f, 1e-3f) << "0.8 m over the static";
}

TEST(CameraFollowTest, AngleFollowStrengthYawsTheCameraIntoTheTurnByThatShareOfTheLag) {
    const float strengths[] = {0.0f, 0.5f, 1.0f};
    for (const float strength : strengths) {
        CamerasFixture f;
        f.levelManager();
        engine::SceneObject& car = f.car({0.0f, 0.0f, 0.0f});
        CameraFollow& follow = f.chaseCamera(
            &car.transform(), nullptr, [&](CameraFollow& c) { c.angleFollowStrength = strength; });
        const engine::Transform& camera = follow.transform();
        f.steps(1);

        // The car turns right; the camera, still behind the old heading, lags to the left.
        car.transform().setRotation(engine::quatAngleAxis(20.0f, engine::kVec3Up));
        const Vec3 before = camera.position();
        const float lag =
            CameraFollow::AngleSigned(car.transform().forward(), -before, engine::kVec3Up);
        ASSERT_LT(lag, -5.0f);
        f.steps(1);

        const Vec3 lookPoint{0.0f, 1.25f, 0.0f};
        const Vec3 straight = glm::normalize(lookPoint - camera.position());
        const Vec3 expected = engine::quatAngleAxis(-lag * strength, engine::kVec3Up) * straight;
        expectNear(camera.forward(), expected, "yawed by the share of the lag");
        if (strength > 0.0f) {
            EXPECT_GT(camera.forward().x, straight.x) << "into the turn";
        }
    }
}

TEST(CameraFollowTest, RegistersAsTheLevelCameraOutsideTheMenuAndRemovesItselfInTheMenu) {
    struct Row {
        const char* scene;
        bool hasCamera;       // a Camera beside the CameraFollow (not a bare mount)
        bool isManagerAfter;  // the level manager comes later in the scene
        bool isDestroyed;
        bool isRegistered;
    };
    const Row rows[] = {
        {"GamePlay", true, false, false, true},
        {"GamePlay", true, true, false, true},     // registered by the first frame all the same
        {"GamePlay", false, false, false, false},  // a mount follows but is not the level camera
        {"MainMenu", true, false, true, false},
    };
    for (const Row& row : rows) {
        CamerasFixture f;
        CameraFollow* follow = nullptr;
        f.scenes.set(0, row.scene, [&](engine::World& world) {
            if (!row.isManagerAfter) world.createObject("GameManager").addComponent<GameManager>();
            engine::SceneObject& rig = world.createObject("Rig");
            rig.transform().setPosition({5.0f, 0.0f, 0.0f});
            engine::SceneObject& object = world.createObject("Camera", &rig);
            object.transform().setLocalPosition({0.0f, 2.0f, 0.0f});
            if (row.hasCamera) object.addComponent<engine::Camera>();
            follow = &object.addComponent<CameraFollow>();
            if (row.isManagerAfter) world.createObject("GameManager").addComponent<GameManager>();
        });
        f.loadScene(0);
        f.frames(1);
        const bool isGone = f.world.find("Camera") == nullptr;
        EXPECT_EQ(isGone, row.isDestroyed) << row.scene;
        if (isGone) continue;
        ASSERT_NE(GameManager::_instance.get(), nullptr);
        const engine::Transform& camera = follow->transform();
        EXPECT_EQ(GameManager::_instance->_camera.get() == &camera, row.isRegistered) << row.scene;
        EXPECT_EQ(camera.parent(), nullptr) << "detached";
        expectNear(camera.position(), {5.0f, 2.0f, 0.0f}, "its world pose kept");
    }
}

}  // namespace
}  // namespace velmoro
