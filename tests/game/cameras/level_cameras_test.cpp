// The level's camera template as the gameplay scene includes it: the chase camera registers
// as the level camera, every mount of the view switch keeps the car in the picture, and the
// camera choice switches to the bonnet view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "game/cameras/CamSelecter.h"
#include "game/progress/pref_keys.h"
#include "tests/game/cameras/cameras_fixture.h"

namespace velmoro {
namespace {

using engine::Vec3;
using testing::CamerasFixture;

// A floor, the level manager, a car on the floor with its bonnet, and the camera template
// after them, with the car handed to the camera system as the car does before its first frame.
struct CameraLevel {
    CameraLevel() {
        engine::SceneObject& floor = f.world.createObject("Floor");
        floor.transform().setLocalScale({200.0f, 1.0f, 200.0f});
        floor.transform().setPosition({0.0f, -0.5f, 0.0f});
        floor.addComponent<engine::BoxCollider>();
        manager = &f.levelManager();
        car = &f.car({4.0f, 0.5f, -3.0f}, 40.0f);
        bonnet = &f.world.createObject("CAR_BONNET", car);
        bonnet->transform().setLocalPosition({0.0f, 0.7f, 0.9f});
        cameras = &f.world.instantiate(f.content.templateRoot(f.world, "cameras/level_cameras"));
        CamSystem::Instance->Target(&car->transform());
        f.advance(1.5);
    }

    engine::SceneObject& object(const char* name) const { return *f.world.findPath(name); }
    const engine::Camera* mainCamera() const { return engine::Camera::main(f.world); }

    CamerasFixture f;
    GameManager* manager = nullptr;
    engine::SceneObject* car = nullptr;
    engine::SceneObject* bonnet = nullptr;
    engine::SceneObject* cameras = nullptr;
};

TEST(LevelCamerasTest, TheChaseCameraIsTheLevelCameraAndFollowsTheCar) {
    CameraLevel level;
    engine::SceneObject& chase = level.object("Main Camera");
    EXPECT_EQ(level.manager->_camera.get(), &chase.transform());
    EXPECT_EQ(level.mainCamera(), chase.getComponent<engine::Camera>());
    EXPECT_FALSE(level.object("LevelCameras/Bonnet Camera").activeSelf());
    const engine::Transform& car = level.car->transform();
    const Vec3 behind = car.position() - car.forward() * 6.0f + Vec3(0.0f, 2.5f, 0.0f);
    EXPECT_LT(glm::length(chase.transform().position() - behind), 1e-3f);
}

TEST(LevelCamerasTest, EveryViewOfTheSwitchKeepsTheCarInThePicture) {
    CameraLevel level;
    const engine::Transform& chase = level.object("Main Camera").transform();
    const std::vector<std::string> expectedNames = {"CamMount_Far", "CamMount_Front",
                                                    "Main Camera"};
    std::vector<Vec3> places = {chase.position()};
    for (const std::string& name : expectedNames) {
        EXPECT_EQ(CamSystem::Instance->NextCam(), name);
        level.f.advance(1.5);
        const Vec3 seen =
            level.mainCamera()->worldToViewportPoint(level.car->transform().position());
        EXPECT_GT(seen.z, 3.0f) << name << ": in front of the camera, not on top of it";
        EXPECT_GT(seen.x, 0.2f) << name;
        EXPECT_LT(seen.x, 0.8f) << name;
        EXPECT_GT(seen.y, 0.15f) << name;
        EXPECT_LT(seen.y, 0.8f) << name;
        EXPECT_GE(chase.position().y - level.car->transform().position().y, 0.8f) << name;
        places.push_back(chase.position());
    }
    EXPECT_GT(glm::length(places[1] - places[0]), 3.0f) << "the far view is another view";
    EXPECT_GT(glm::length(places[2] - places[1]), 3.0f) << "the front view is another view";
    EXPECT_LT(glm::length(places[3] - places[0]), 1e-3f) << "back to the chase view";
    EXPECT_EQ(level.f.prefs.getInt(kCmdKey, -1), 0);
}

TEST(LevelCamerasTest, TheCameraChoiceSwitchesToTheBonnetViewAndIsKept) {
    CameraLevel level;
    auto* selecter = level.cameras->getComponent<CamSelecter>();
    ASSERT_NE(selecter, nullptr);
    selecter->CamSelectButton__ChangeCam();
    level.f.frames(1);
    EXPECT_FALSE(level.object("Main Camera").activeSelf());
    engine::SceneObject& rider = level.object("Car/CAR_BONNET/Bonnet Camera");
    EXPECT_LT(glm::length(rider.transform().position() - level.bonnet->transform().position()),
              1e-4f);
    engine::SceneObject& lens = rider.transform().child(0)->object();
    EXPECT_EQ(level.mainCamera(), lens.getComponent<engine::Camera>());
    // The lens looks out ahead of the windscreen, the car's way.
    const Vec3 ahead = lens.transform().position() - level.bonnet->transform().position();
    EXPECT_GT(glm::dot(ahead, level.car->transform().forward()), 0.5f);
    EXPECT_GT(glm::dot(lens.transform().forward(), level.car->transform().forward()), 0.99f);
    EXPECT_EQ(level.f.prefs.getInt(kCamKey, -1), 1);
}

}  // namespace
}  // namespace velmoro
