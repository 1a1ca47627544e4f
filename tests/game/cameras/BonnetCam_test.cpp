// The bonnet view: riding on "CAR_BONNET", and parked off the car once the level is complete.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/mesh/mesh_filter.h"
#include "engine/render/camera.h"
#include "game/cameras/BonnetCam.h"
#include "tests/game/cameras/cameras_fixture.h"

namespace velmoro {
namespace {

using engine::Vec3;
using testing::CamerasFixture;

TEST(BonnetCamTest, RidesOnTheBonnetAndParksWithItWhenTheLevelIsComplete) {
    CamerasFixture f;
    GameManager& manager = f.levelManager();
    // At a heading of 90 degrees the car faces along +x, which is why the camera is compared with
    // kVec3Right below.
    engine::SceneObject& car = f.car({10.0f, 0.0f, 20.0f}, 90.0f);
    engine::SceneObject& bonnet = f.world.createObject("CAR_BONNET", &car);
    bonnet.transform().setLocalPosition({0.0f, 1.1f, 0.6f});
    engine::SceneObject& camera = f.world.createObject("Bonnet Camera");
    camera.transform().setPosition({-3.0f, 4.0f, 0.0f});
    camera.addComponent<BonnetCam>();
    // The camera attaches itself while the frame runs, not when the component is added.
    f.frames(1);

    ASSERT_EQ(camera.transform().parent(), &bonnet.transform());
    EXPECT_EQ(camera.transform().localPosition(), engine::kVec3Zero);
    EXPECT_NEAR(glm::length(camera.transform().forward() - engine::kVec3Right), 0.0f, 1e-5f)
        << "faces the car's way";
    car.transform().setPosition({12.0f, 0.0f, 20.0f});
    // The bonnet's local z of 0.6 points along world x at this heading, so 12 + 0.6 = 12.6.
    EXPECT_NEAR(camera.transform().position().x, 12.6f, 1e-4f) << "rides with the car";

    manager.isCompleted = true;
    f.frames(1);
    // The bonnet itself leaves the car and the camera stays its child, so moving the car
    // afterwards moves neither.
    EXPECT_EQ(bonnet.transform().parent(), nullptr);
    EXPECT_EQ(camera.transform().parent(), &bonnet.transform());
    EXPECT_EQ(camera.transform().position(), Vec3(1.0f, 5.0f, 1.0f));
    car.transform().setPosition({30.0f, 0.0f, 20.0f});
    f.frames(1);
    EXPECT_EQ(camera.transform().position(), Vec3(1.0f, 5.0f, 1.0f)) << "off the car for good";
}

// Every car of the game under the level's bonnet view: of the corners of its meshes' triangles
// in the picture, the highest is above the bottom twentieth of it (the bonnet shows) and at most
// the bottom fifth (the road shows).
TEST(BonnetCamTest, EveryCarShowsSomeBonnetAndAtMostTheBottomFifthOfThePicture) {
    for (int n = 0; n < 13; ++n) {
        // A new world for each car, so only one bonnet exists for the camera to find.
        CamerasFixture f;
        f.levelManager();
        engine::SceneObject& car =
            f.world.instantiate(f.content.templateRoot(f.world, "cars/car" + std::to_string(n)));
        engine::SceneObject& rigs =
            f.world.instantiate(f.content.templateRoot(f.world, "cameras/level_cameras"));
        f.frames(1);
        // Taken while the rig is still under rigs: once active it moves under the car's bonnet,
        // and find() here would no longer reach it.
        engine::SceneObject& rig = rigs.transform().find("Bonnet Camera")->object();
        rig.setActive(true);
        f.frames(1);
        const engine::Camera* lens = rig.getComponentInChildren<engine::Camera>();
        ASSERT_NE(lens, nullptr);
        ASSERT_NE(rig.transform().parent(), nullptr) << "car " << n << " has no bonnet";
        // Half the picture's height at a distance of 1 from the lens; multiplied by a corner's
        // depth it gives the picture's edge there.
        const float halfHeight = std::tan(glm::radians(lens->fieldOfView * 0.5f));
        const float halfWidth = halfHeight * engine::Camera::kDefaultAspect;
        // Starts below the bottom edge, so a car with no corner in view fails the lower bound.
        float top = -2.0f;  // of the picture: -1 bottom, 1 top
        for (const engine::MeshFilter* filter : car.getComponentsInChildren<engine::MeshFilter>()) {
            for (const Vec3& corner : filter->mesh->positions) {
                // From the mesh's own space to the world and then to the lens's space, where z is
                // the distance ahead.
                const Vec3 seen = lens->transform().inverseTransformPoint(
                    filter->transform().transformPoint(corner));
                // Leaves out corners behind or almost at the lens, which would spoil the division
                // by z, and those past the sides. Height is not limited, so a corner above the
                // picture still counts and fails the upper bound.
                if (seen.z > 0.05f && std::abs(seen.x) <= seen.z * halfWidth) {
                    // With a halfHeight of 0.5, a corner 2 ahead and 0.8 below gives -0.8, a tenth
                    // of the way up the picture.
                    top = std::max(top, seen.y / seen.z / halfHeight);
                }
            }
        }
        // The picture spans 2 units, so a share s from the bottom ends at -1 + 2s: 0.2 gives -0.6,
        // and the twentieth below gives -0.9.
        EXPECT_LE(top, -1.0f + 2.0f * BonnetCam::kBonnetShare + 1e-3f) << "car " << n;
        EXPECT_GE(top, -1.0f + 2.0f * 0.05f) << "car " << n << ": no bonnet in sight";
    }
    // The loop measures against the constant itself, so this keeps a larger constant from
    // loosening the test.
    EXPECT_LE(BonnetCam::kBonnetShare, 0.2f);
}

TEST(BonnetCamTest, WithoutABonnetTheCameraStaysWhereItIs) {
    CamerasFixture f;
    GameManager& manager = f.levelManager();
    engine::SceneObject& camera = f.world.createObject("Bonnet Camera");
    camera.transform().setPosition({-3.0f, 4.0f, 0.0f});
    camera.addComponent<BonnetCam>();
    // Set before the first frame, so neither attaching nor parking may move the camera when there
    // is no bonnet.
    manager.isCompleted = true;
    f.frames(3);
    EXPECT_EQ(camera.transform().parent(), nullptr);
    EXPECT_EQ(camera.transform().position(), Vec3(-3.0f, 4.0f, 0.0f));
}

}  // namespace
}  // namespace velmoro
