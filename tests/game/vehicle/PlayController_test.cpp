// The play controller: the car handed to the camera system, and the first "Collision" object
// the car touches set blinking.
#include <gtest/gtest.h>

#include "game/cameras/CamSystem.h"
#include "game/vehicle/OnBlink.h"
#include "game/vehicle/PlayController.h"
#include "vehicle_fixture.h"

namespace velmoro::testing {
namespace {

// The tests spawn a car through the fixture and read what its controller passes on: its transform
// to the camera system, and tagged objects it touches to the blinker. A receiver, where a test has
// one, is in the world before the level starts, and one frame runs before the checks.
TEST(PlayControllerTest, HandsTheCarToTheCameraSystem) {
    VehicleFixture f;
    engine::SceneObject& cameras = f.world.createObject("Cameras");
    auto& system = cameras.addComponent<CamSystem>();
    f.floor();
    f.startLevel();
    f.frames(1);
    EXPECT_EQ(system.Target(), &f.carTransform());
}

TEST(PlayControllerTest, StartsWithoutACameraSystem) {
    VehicleFixture f;
    f.floor();
    f.startLevel();
    f.frames(1);
    EXPECT_EQ(CamSystem::Instance.get(), nullptr);
}

TEST(PlayControllerTest, OnlyTheFirstCollisionObjectBlinks) {
    VehicleFixture f;
    auto blink = std::make_shared<engine::Material>("blink");
    auto& blinker = f.world.createObject("Blinker").addComponent<OnBlink>();
    blinker.BlinkMaterial = blink;
    blinker.NormalMaterial = f.ownMaterial;
    engine::SceneObject& first = f.solid("Crate_1", {5.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 1.0f});
    engine::SceneObject& second = f.solid("Crate_2", {-5.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 1.0f});
    engine::SceneObject& wall = f.solid("Wall", {0.0f, 0.5f, 9.0f}, {1.0f, 1.0f, 1.0f});
    first.setTag("Collision");
    second.setTag("Collision");
    f.floor();
    f.startLevel();
    f.frames(1);
    const PlayController& controller = *f.car().getComponent<PlayController>();

    f.touch(wall);  // not a "Collision" object
    // The wall's contact leaves both fields at their initial state, so the later values can come
    // from the tagged crates alone.
    EXPECT_EQ(controller.CollisionObject.get(), nullptr);
    EXPECT_FALSE(controller.collisionEnable);
    GameManager::_instance->isFailed = true;  // the touches below are about blinking only
    f.touch(first);
    f.touch(second);
    // Both tagged touches are recorded, the later replacing the earlier, but the blinker still
    // holds the first crate.
    EXPECT_EQ(controller.CollisionObject.get(), &second);
    EXPECT_TRUE(controller.collisionEnable);
    EXPECT_EQ(blinker.BlinkObject.get(), &first);
    // 0.3 s is past the blinker's 0.25 s wait, so the first crate already shows the blink
    // material.
    f.advance(0.3);
    EXPECT_EQ(first.getComponent<engine::MeshRenderer>()->material, blink);
    EXPECT_EQ(second.getComponent<engine::MeshRenderer>()->material, f.ownMaterial);
}

}  // namespace
}  // namespace velmoro::testing
