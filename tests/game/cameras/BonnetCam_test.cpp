// The bonnet view: riding on "CAR_BONNET", and parked off the car once the level is complete.
#include <gtest/gtest.h>

#include "game/cameras/BonnetCam.h"
#include "tests/game/cameras/cameras_fixture.h"

namespace velmoro {
namespace {

using engine::Vec3;
using testing::CamerasFixture;

TEST(BonnetCamTest, RidesOnTheBonnetAndParksWithItWhenTheLevelIsComplete) {
    CamerasFixture f;
    GameManager& manager = f.levelManager();
    engine::SceneObject& car = f.car({10.0f, 0.0f, 20.0f}, 90.0f);
    engine::SceneObject& bonnet = f.world.createObject("CAR_BONNET", &car);
    bonnet.transform().setLocalPosition({0.0f, 1.1f, 0.6f});
    engine::SceneObject& camera = f.world.createObject("Bonnet Camera");
    camera.transform().setPosition({-3.0f, 4.0f, 0.0f});
    camera.addComponent<BonnetCam>();
    f.frames(1);

    ASSERT_EQ(camera.transform().parent(), &bonnet.transform());
    EXPECT_EQ(camera.transform().localPosition(), engine::kVec3Zero);
    EXPECT_NEAR(glm::length(camera.transform().forward() - engine::kVec3Right), 0.0f, 1e-5f)
        << "faces the car's way";
    car.transform().setPosition({12.0f, 0.0f, 20.0f});
    EXPECT_NEAR(camera.transform().position().x, 12.6f, 1e-4f) << "rides with the car";

    manager.isCompleted = true;
    f.frames(1);
    EXPECT_EQ(bonnet.transform().parent(), nullptr);
    EXPECT_EQ(camera.transform().parent(), &bonnet.transform());
    EXPECT_EQ(camera.transform().position(), Vec3(1.0f, 5.0f, 1.0f));
    car.transform().setPosition({30.0f, 0.0f, 20.0f});
    f.frames(1);
    EXPECT_EQ(camera.transform().position(), Vec3(1.0f, 5.0f, 1.0f)) << "off the car for good";
}

TEST(BonnetCamTest, WithoutABonnetTheCameraStaysWhereItIs) {
    CamerasFixture f;
    GameManager& manager = f.levelManager();
    engine::SceneObject& camera = f.world.createObject("Bonnet Camera");
    camera.transform().setPosition({-3.0f, 4.0f, 0.0f});
    camera.addComponent<BonnetCam>();
    manager.isCompleted = true;
    f.frames(3);
    EXPECT_EQ(camera.transform().parent(), nullptr);
    EXPECT_EQ(camera.transform().position(), Vec3(-3.0f, 4.0f, 0.0f));
}

}  // namespace
}  // namespace velmoro
