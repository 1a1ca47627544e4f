// The touch orbit camera: which fingers count, dragging, pinching in steps and its limits, the
// pitch clamp and the placement about the target, and the orbit as a view of the camera choice.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input_system.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "game/cameras/CamSelecter.h"
#include "game/cameras/CameraController.h"
#include "tests/game/cameras/cameras_fixture.h"

namespace velmoro {
namespace {

using engine::Vec2;
using engine::Vec3;
using testing::CamerasFixture;

// An orbit camera about a stand-in car, and a control covering the left quarter of the screen.
struct Orbit {
    // Sets up in an order that matters: the object gets its rotation before the controller is
    // added, and the target before the first frame, so that frame already places the camera about
    // the car.
    Orbit() {
        car = &f.car({2.0f, 0.0f, 3.0f});
        engine::SceneObject& canvas = f.world.createObject("HUD");
        canvas.addComponent<engine::Canvas>();
        engine::SceneObject& control = f.world.createObject("Pedal", &canvas);
        auto& rect = control.addComponent<engine::RectTransform>();
        // With a size of zero the rectangle is just what the anchors span, so a finger at x = 100
        // lands on the control and one at x = 600 or 800 does not.
        rect.setAnchorMin({0.0f, 0.0f});
        rect.setAnchorMax({0.25f, 1.0f});
        rect.setSize({0.0f, 0.0f});
        control.addComponent<engine::UiImage>();

        engine::SceneObject& object = f.world.createObject("Orbit Camera");
        // The controller takes its starting angles from this rotation: pitch (y) becomes 20 and
        // yaw (x) 0.
        object.transform().setRotation(engine::quatFromEuler({20.0f, 0.0f, 0.0f}));
        object.addComponent<engine::Camera>();
        orbit = &object.addComponent<CameraController>();
        orbit->target = &car->transform();
        f.frames(1);
    }

    // Puts fingers down (one frame), then moves each by its own step every frame.
    void down(const std::vector<Vec2>& at) {
        // The positions are kept because move() adds its steps to them. A finger's id is its index
        // plus one, here and in move() and up(), so a test must list its fingers in the same order
        // throughout.
        fingers = at;
        for (std::size_t i = 0; i < at.size(); ++i) f.input->pushFingerDown(int(i) + 1, at[i]);
        f.frames(1);
    }
    // Input takes positions, not movements, so each step is added to the stored position first.
    // There must be no more steps than fingers down; a finger without a step, or with a zero one,
    // rests.
    void move(const std::vector<Vec2>& steps, int frames = 1) {
        for (int n = 0; n < frames; ++n) {
            for (std::size_t i = 0; i < steps.size(); ++i) {
                fingers[i] += steps[i];
                f.input->pushFingerMove(int(i) + 1, fingers[i]);
            }
            f.frames(1);
        }
    }
    // The stored positions stay after the lift, and the next down() replaces them.
    void up() {
        for (std::size_t i = 0; i < fingers.size(); ++i) f.input->pushFingerUp(int(i) + 1);
        f.frames(1);
    }

    // Owns the world that the pointers below point into, so they are good only as long as it
    // lives.
    CamerasFixture f;
    engine::SceneObject* car = nullptr;
    CameraController* orbit = nullptr;
    std::vector<Vec2> fingers;
};

TEST(CameraControllerTest, StartsFromItsOwnAnglesAndSitsAtTheDistanceBehindThemFromTheTarget) {
    Orbit o;
    EXPECT_NEAR(o.orbit->x, 0.0f, 1e-3f);
    EXPECT_NEAR(o.orbit->y, 20.0f, 1e-3f);
    const engine::Quat rotation = engine::quatFromEuler({20.0f, 0.0f, 0.0f});
    // At pitch 20 the offset of 13 m comes to about 4.4 m up and 12.2 m back, which puts the
    // camera near (2, 4.4, -9.2) for the car at (2, 0, 3).
    const Vec3 expected = o.car->transform().position() + rotation * Vec3(0.0f, 0.0f, -13.0f);
    EXPECT_LT(glm::length(o.orbit->transform().position() - expected), 1e-4f);
    EXPECT_GT(glm::dot(o.orbit->transform().forward(), rotation * engine::kVec3Forward), 0.9999f);
}

TEST(CameraControllerTest, OnlyFingersOffTheControlsCountAndOneMovingFingerTurnsTheCamera) {
    struct Row {
        std::vector<Vec2> at;     // where the fingers go down
        std::vector<Vec2> steps;  // how each moves every frame
        Vec2 turn;                // the change of yaw and pitch in that frame
        const char* what;
    };
    // 0.1 axis units per pixel, times 200 × 0.02 for yaw and -100 × 0.02 for pitch.
    const Row rows[] = {
        {{{100, 300}, {800, 300}}, {{0, 0}, {40, -20}}, {16, 4}, "one resting on the control"},
        {{{100, 300}, {800, 300}}, {{30, 0}, {40, -20}}, {16, 4}, "one dragging on the control"},
        {{{800, 300}}, {{40, -20}}, {16, 4}, "one finger alone"},
        {{{800, 300}}, {{0, 0}}, {0, 0}, "a finger resting off the controls"},
        {{{100, 300}}, {{40, 10}}, {0, 0}, "a finger dragging on the control"},
    };
    for (const Row& row : rows) {
        // A new orbit for each row, so that no angle or remembered finger position carries over to
        // the next.
        Orbit o;
        o.down(row.at);
        // Read after the frame in which the fingers land, so only the drag itself is measured.
        const float x0 = o.orbit->x;
        const float y0 = o.orbit->y;
        o.move(row.steps);
        // For a step of (40, -20): 40 × 0.1 × 4 = 16 degrees of yaw and -20 × 0.1 × -2 = 4 of
        // pitch. Pitch goes from 20 to 24, well inside its limits, so the clamp does not hide a
        // wrong turn.
        EXPECT_NEAR(o.orbit->x - x0, row.turn.x, 1e-4f) << row.what;
        EXPECT_NEAR(o.orbit->y - y0, row.turn.y, 1e-4f) << row.what;
        EXPECT_EQ(o.orbit->distance, 13.0f) << row.what << ": no pinch";
    }
}

TEST(CameraControllerTest, TheMouseDragsLikeAFingerByTheMouseAxes) {
    Orbit o;
    // The pointer is in place and the button down a frame before the measured drag, so the jump to
    // x = 700 is not counted.
    o.f.input->pushPointerMove({700.0f, 300.0f});
    o.f.input->pushPointerButton(0, true);
    o.f.frames(1);
    const float x0 = o.orbit->x;
    o.f.input->pushPointerMove({730.0f, 300.0f});
    o.f.frames(1);
    EXPECT_NEAR(o.orbit->x - x0, o.f.input->getAxis("Mouse X") * 200.0f * 0.02f, 1e-4f);
    // The same turn as a plain number: 30 pixels × 0.1 × 200 × 0.02.
    EXPECT_NEAR(o.orbit->x - x0, 12.0f, 1e-4f);
}

TEST(CameraControllerTest, PinchingStepsByHalfAMetreFromThirteenDownToOneAndBackUpToTen) {
    Orbit o;
    o.down({{600, 360}, {680, 360}});
    EXPECT_EQ(o.orbit->distance, 13.0f) << "fingers going down do not pinch";

    // Spreading: the first frame compares against (0, 0) and (0, 0), like every spread after it.
    std::vector<float> seen;
    for (int frame = 0; frame < 26; ++frame) {
        o.move({{-10, 0}, {10, 0}});
        seen.push_back(o.orbit->distance);
    }
    EXPECT_EQ(seen[0], 12.5f);
    EXPECT_EQ(seen[1], 12.0f);
    // The 24th step: 13 - 24 × 0.5 = 1. Halves are exact in a float, so these distances can be
    // compared with EXPECT_EQ.
    EXPECT_EQ(seen[23], 1.0f);
    EXPECT_EQ(seen[25], 1.0f) << "no step from the limit";

    // Moving together without changing the spread counts as closing: up to 10 and no further.
    for (int frame = 0; frame < 18; ++frame) o.move({{0, 5}, {0, 5}});
    // 18 steps of half a metre up from 1.
    EXPECT_EQ(o.orbit->distance, 10.0f);
    o.move({{0, 5}, {0, 5}});
    EXPECT_EQ(o.orbit->distance, 10.0f);
    // The finger positions are still remembered in a frame where the limit holds the distance, so
    // the next comparison is with the latest frame.
    EXPECT_EQ(o.orbit->oldPosition1, o.fingers[0]);
    EXPECT_EQ(o.orbit->oldPosition2, o.fingers[1]);

    // A new pinch starts from where the last one ended: fingers closer than that, spreading a
    // little, still close.
    o.up();
    // Set midway between the limits, so that a step either way would show. The last pinch ended
    // with the fingers 600 pixels apart; the new ones go from 100 to 110, which is still less,
    // hence 5.5 and not 4.5.
    o.orbit->distance = 5.0f;
    o.down({{600, 360}, {700, 360}});
    o.move({{-5, 0}, {5, 0}});
    EXPECT_EQ(o.orbit->distance, 5.5f);
}

TEST(CameraControllerTest, TheVeryFirstPinchZoomsInEvenWhenTheFingersClose) {
    Orbit o;
    o.down({{500, 360}, {800, 360}});
    // The remembered positions are both (0, 0), a spread of 0, so the 260 pixels left after this
    // step count as opening. The next step compares 220 with 260 and counts as closing.
    o.move({{20, 0}, {-20, 0}});
    EXPECT_EQ(o.orbit->distance, 12.5f);
    o.move({{20, 0}, {-20, 0}});
    EXPECT_EQ(o.orbit->distance, 12.5f) << "then closing, and zooming out does nothing above 10";
}

TEST(CameraControllerTest, AStepMayEndUpToHalfAMetrePastALimit) {
    Orbit o;
    // The limit is checked before the step, not after it: 1.25 is still above 1, so a whole half
    // metre comes off.
    o.orbit->distance = 1.25f;
    o.down({{600, 360}, {680, 360}});
    o.move({{-10, 0}, {10, 0}});
    EXPECT_EQ(o.orbit->distance, 0.75f);
}

TEST(CameraControllerTest, PitchIsClampedOnceAFrameWhenTheCameraIsPlaced) {
    EXPECT_EQ(CameraController::ClampAngle(80.0f, -10.0f, 60.0f), 60.0f);
    // An angle beyond a full turn is first brought back by 360 and then clamped: -370 becomes -10,
    // and 370 becomes 10.
    EXPECT_EQ(CameraController::ClampAngle(-370.0f, -10.0f, 60.0f), -10.0f);
    EXPECT_EQ(CameraController::ClampAngle(370.0f, -10.0f, 60.0f), 10.0f);
    EXPECT_EQ(CameraController::ClampAngle(-365.0f, -360.0f, 360.0f), -5.0f);
    EXPECT_EQ(CameraController::ClampAngle(30.0f, -10.0f, 60.0f), 30.0f);

    struct Row {
        float pitch;
        float placed;
    };
    const Row rows[] = {{80.0f, 60.0f}, {-370.0f, -10.0f}, {45.0f, 45.0f}};
    for (const Row& row : rows) {
        Orbit o;
        // Written straight to the field, past any input, so the frame that places the camera has
        // to do the clamping.
        o.orbit->y = row.pitch;
        o.orbit->x = 90.0f;
        o.f.frames(1);
        EXPECT_EQ(o.orbit->y, row.placed) << row.pitch;
        // A second frame shows that the clamped pitch was stored and is not changed again.
        o.f.frames(1);
        EXPECT_EQ(o.orbit->y, row.placed) << row.pitch << ": and stays";
        const engine::Quat rotation = engine::quatFromEuler({row.placed, 90.0f, 0.0f});
        // With yaw 90 the camera looks along +x. At pitch 60 it is 6.5 m to the -x side of the car
        // and about 11.3 m up.
        const Vec3 expected = o.car->transform().position() + rotation * Vec3(0.0f, 0.0f, -13.0f);
        EXPECT_LT(glm::length(o.orbit->transform().position() - expected), 1e-4f) << row.pitch;
    }
}

TEST(CameraControllerTest, WithoutATargetInputCountsAndTheCameraJumpsOnceOneIsGiven) {
    Orbit o;
    o.orbit->target = nullptr;
    const Vec3 before = o.orbit->transform().position();
    o.down({{600, 360}, {680, 360}});
    o.move({{-10, 0}, {10, 0}});
    EXPECT_EQ(o.orbit->distance, 12.5f);
    // Both fingers must lift before the drag, since two off the controls would pinch.
    o.up();
    o.down({{800, 300}});
    o.move({{30, 0}});
    const float yaw = o.orbit->x;
    EXPECT_NE(yaw, 0.0f);
    // Exact equality, because without a target the camera is not placed at all.
    EXPECT_EQ(o.orbit->transform().position(), before);

    o.orbit->target = &o.car->transform();
    o.f.frames(1);
    // The drag was level, so pitch is still 20; the yaw and the 12.5 m gathered without a target
    // apply in a single frame.
    const engine::Quat rotation = engine::quatFromEuler({20.0f, yaw, 0.0f});
    const Vec3 expected = o.car->transform().position() + rotation * Vec3(0.0f, 0.0f, -12.5f);
    EXPECT_LT(glm::length(o.orbit->transform().position() - expected), 1e-4f);
}

TEST(CameraControllerTest, TheCameraChoiceGivesTheOrbitViewTheLevelsCar) {
    CamerasFixture f;
    engine::SceneObject* car = nullptr;
    // The car exists only once loadScene has run this builder, so the pointer must not be used
    // before then.
    f.scenes.set(2, "GamePlay", [&](engine::World& world) {
        GameManager& manager = world.createObject("GameManager").addComponent<GameManager>();
        car = &world.createObject("Car");
        car->transform().setPosition({-20.0f, 0.0f, 50.0f});
        manager._vehicles = car;
        world.instantiate(f.content.templateRoot(world, "cameras/level_cameras"));
    });
    f.loadScene(2);
    f.frames(1);
    auto* selecter = f.world.findPath("LevelCameras")->getComponent<CamSelecter>();
    ASSERT_NE(selecter, nullptr);
    for (int i = 0; i < 3; ++i) selecter->NextCam();  // past the bonnet and the rig
    engine::SceneObject& view = *f.world.findPath("LevelCameras/Orbit Camera");
    auto* orbit = view.getComponent<CameraController>();
    ASSERT_NE(orbit, nullptr);
    EXPECT_EQ(orbit->target.get(), &car->transform());
    // The orbit needs a frame as the chosen view to place itself before its picture can be
    // checked.
    f.frames(1);
    EXPECT_EQ(engine::Camera::main(f.world), view.getComponent<engine::Camera>());
    const Vec3 seen =
        engine::Camera::main(f.world)->worldToViewportPoint(car->transform().position());
    // The camera looks straight at its target, so the car is seen at the centre of the view, with
    // a depth equal to the orbit distance.
    EXPECT_NEAR(seen.x, 0.5f, 1e-3f);
    EXPECT_NEAR(seen.y, 0.5f, 1e-3f);
    EXPECT_NEAR(seen.z, 13.0f, 1e-3f);
    EXPECT_NE(GameManager::_instance->_camera.get(), &view.transform())
        << "the end-of-level moves stay with the chase camera";
}

}  // namespace
}  // namespace velmoro
