// Cameras: world and viewport points, and which camera is the main one.
#include <gtest/gtest.h>

#include <cmath>

#include "../math/vec_near.h"
#include "engine/render/camera.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/render_system.h"

namespace velmoro::engine {
namespace {

// Gives each test a world with a render system whose picture is 1000 by 500, so cameras made in it
// have an aspect of 2 without a real window.
class CameraTest : public ::testing::Test {
  protected:
    CameraTest() {
        world.log().setEchoToStderr(false);
        // A picture twice as wide as it is high.
        world.addSubsystem(
            std::make_unique<RenderSystem>(std::make_unique<NullRenderBackend>(Vec2(1000, 500))));
    }
    // Adds one more camera to the shared world and leaves the earlier ones there. The tests use
    // the returned reference directly and never ask which camera is the main one.
    Camera& camera(const Vec3& position, const Vec3& euler, float fieldOfView) {
        SceneObject& object = world.createObject("Camera");
        object.transform().setPosition(position);
        object.transform().setEulerAngles(euler);
        Camera& c = object.addComponent<Camera>();
        c.fieldOfView = fieldOfView;
        return c;
    }
    World world;
};

TEST_F(CameraTest, WorldPointsLandWhereTheViewShowsThem) {
    const struct {
        const char* label;
        Vec3 position;
        Vec3 euler;
        Vec3 world;
        Vec3 viewport;
    } cases[] = {
        // 90° high and twice as wide: at 5 m the picture spans ±10 m across and ±5 m up.
        {"straight ahead", kVec3Zero, kVec3Zero, {0, 0, 5}, {0.5f, 0.5f, 5}},
        {"top edge", kVec3Zero, kVec3Zero, {0, 5, 5}, {0.5f, 1, 5}},
        {"right edge", kVec3Zero, kVec3Zero, {10, 0, 5}, {1, 0.5f, 5}},
        {"bottom left corner", kVec3Zero, kVec3Zero, {-10, -5, 5}, {0, 0, 5}},
        // Turned to look along +x: its right is -z.
        {"turned right", kVec3Zero, {0, 90, 0}, {5, 0, -10}, {1, 0.5f, 5}},
        // Above and behind the origin, looking down at it.
        {"looking down", {0, 10, -10}, {45, 0, 0}, kVec3Zero, {0.5f, 0.5f, std::sqrt(200.0f)}},
        // Behind the camera: mirrored, at a negative distance.
        {"behind", kVec3Zero, kVec3Zero, {5, 0, -5}, {0.25f, 0.5f, -5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Camera& cam = camera(c.position, c.euler, 90.0f);
        // Checked in both directions. For the case behind the camera, x is 5 at depth -5, so the
        // offset is 5 / (2 * 2 * -5) = -0.25 and the viewport x is 0.25. The third component is
        // the distance along the view direction, not to the point.
        EXPECT_TRUE(vecNear(cam.worldToViewportPoint(c.world), c.viewport, 1e-4f));
        EXPECT_TRUE(vecNear(cam.viewportToWorldPoint(c.viewport), c.world, 1e-4f));
    }
}

TEST_F(CameraTest, ViewportPointsComeBackThroughTheWorld) {
    const Camera* cameras[] = {
        &camera(kVec3Zero, kVec3Zero, 60.0f), &camera({3, 1.5f, -8}, {12, 200, 5}, 35.0f),
        &camera({-20, 40, 7}, {80, -30, 0}, 8.0f),  // zoomed far in
    };
    // Corner, centre and near-edge points at depths from 0.3 to 250, to cover both very near and
    // distant positions.
    const Vec3 points[] = {
        {0, 0, 1}, {1, 1, 10}, {0.04f, 0.93f, 3.5f}, {0.5f, 0.5f, 0.3f}, {0.96f, 0.07f, 250}};
    for (const Camera* cam : cameras) {
        for (const Vec3& p : points) {
            const Vec3 back = cam->worldToViewportPoint(cam->viewportToWorldPoint(p));
            // The tolerance grows with depth, as float rounding does: 0.001 up to a depth of 1,
            // 0.01 at 10 and 0.25 at 250.
            EXPECT_TRUE(vecNear(back, p, 1e-3f * std::max(1.0f, p.z)));
        }
    }
}

TEST_F(CameraTest, AspectFollowsThePicture) {
    EXPECT_FLOAT_EQ(camera(kVec3Zero, kVec3Zero, 60).aspect(), 2.0f);
    // A separate world without a render system, so there is no picture to take the aspect from and
    // the default has to apply.
    World bare;
    bare.log().setEchoToStderr(false);
    EXPECT_FLOAT_EQ(bare.createObject("Camera").addComponent<Camera>().aspect(),
                    Camera::kDefaultAspect)
        << "no render system";
}

TEST_F(CameraTest, MainCameraIsTheTaggedOneElseTheDeepest) {
    struct CameraSetup {
        const char* tag;
        // The depth that ranks cameras without the tag; in the cases below the highest wins, and
        // among equals the one created first.
        float depth;
        bool isEnabled = true;
        bool isActive = true;
    };
    const struct {
        const char* label;
        std::vector<CameraSetup> cameras;
        // Counts in order of creation, which is also the order that decides between equal
        // candidates.
        int main;  // index into cameras, -1 for none
    } cases[] = {
        {"the only one", {{"Untagged", 0}}, 0},
        {"tagged beats deeper", {{"Untagged", 5}, {"MainCamera", -1}}, 1},
        {"highest depth", {{"Untagged", 1}, {"Untagged", 3}, {"Untagged", 2}}, 1},
        {"equal depths: the first", {{"Untagged", 2}, {"Untagged", 2}}, 0},
        {"two tagged: the first", {{"Untagged", 9}, {"MainCamera", 0}, {"MainCamera", 1}}, 1},
        {"disabled tagged is passed over", {{"MainCamera", 0, false}, {"Untagged", -2}}, 1},
        {"inactive tagged is passed over", {{"MainCamera", 0, true, false}, {"Untagged", -2}}, 1},
        {"none enabled", {{"MainCamera", 0, false}, {"Untagged", 0, true, false}}, -1},
    };
    for (const auto& c : cases) {
        // A new world for each case, since cameras left over from an earlier one would compete for
        // the main camera.
        World w;
        w.log().setEchoToStderr(false);
        std::vector<Camera*> made;
        for (const CameraSetup& setup : c.cameras) {
            SceneObject& object = w.createObject("Camera");
            object.setTag(setup.tag);
            Camera& cam = object.addComponent<Camera>();
            cam.depth = setup.depth;
            // Switches off the component alone, while setActive below switches off the whole
            // object; either is enough to take a camera out of the choice.
            cam.setEnabled(setup.isEnabled);
            object.setActive(setup.isActive);
            made.push_back(&cam);
        }
        // The -1 is tested before the cast, so it never becomes a huge index; a null pointer is
        // expected in that case.
        EXPECT_EQ(Camera::main(w), c.main < 0 ? nullptr : made[static_cast<std::size_t>(c.main)])
            << c.label;
    }
}

}  // namespace
}  // namespace velmoro::engine
