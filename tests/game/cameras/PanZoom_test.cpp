// Pinch and wheel zoom: the field of view held within the limits from the first frame, the
// pinch and wheel gains and their order, and what does not zoom.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/camera.h"
#include "game/cameras/PanZoom.h"
#include "tests/game/cameras/cameras_fixture.h"

namespace velmoro {
namespace {

using engine::Vec2;
using testing::CamerasFixture;

// The main camera with a PanZoom of limits 1 .. 8 beside it, at a field of view.
struct Zoom {
    explicit Zoom(float fieldOfView) {
        engine::SceneObject& object = f.world.createObject("Main Camera");
        object.setTag("MainCamera");
        camera = &object.addComponent<engine::Camera>();
        camera->fieldOfView = fieldOfView;
        zoom = &object.addComponent<PanZoom>();
    }

    // Fingers down at x positions (y 360), seen for a frame; then moved to new x positions
    // in the next frame, together with a wheel turn.
    void pinch(const std::vector<float>& from, const std::vector<float>& to, float notches) {
        for (std::size_t i = 0; i < from.size(); ++i) {
            f.input->pushFingerDown(static_cast<int>(i) + 1, {from[i], 360.0f});
        }
        f.frames(1);
        for (std::size_t i = 0; i < to.size(); ++i) {
            f.input->pushFingerMove(static_cast<int>(i) + 1, {to[i], 360.0f});
        }
        f.input->pushScroll(notches);
        f.frames(1);
    }

    CamerasFixture f;
    engine::Camera* camera = nullptr;
    PanZoom* zoom = nullptr;
};

TEST(PanZoomTest, TheFirstFrameBringsTheViewWithinTheLimits) {
    struct Row {
        float fieldOfView, expected;
    };
    const Row rows[] = {{60.0f, 8.0f}, {0.5f, 1.0f}, {5.0f, 5.0f}};
    for (const Row& row : rows) {
        Zoom z(row.fieldOfView);
        z.f.frames(1);
        EXPECT_FLOAT_EQ(z.camera->fieldOfView, row.expected) << row.fieldOfView;
    }
}

TEST(PanZoomTest, PinchAndWheelZoomInTheirFrame) {
    struct Row {
        const char* what;
        std::vector<float> from, to;  // finger x positions
        float notches;                // wheel notches (0.1 of "Mouse ScrollWheel" each)
        float expected;               // field of view, starting from 5
    };
    const Row rows[] = {
        {"spread by 100 px: 2 degrees in", {500.0f, 700.0f}, {500.0f, 800.0f}, 0.0f, 3.0f},
        {"closed by 50 px: 1 degree out", {500.0f, 700.0f}, {525.0f, 675.0f}, 0.0f, 6.0f},
        {"wheel away 5 notches: 1 degree in", {}, {}, 5.0f, 4.0f},
        {"wheel back", {}, {}, -5.0f, 6.0f},
        {"one finger does not zoom", {500.0f}, {800.0f}, 0.0f, 5.0f},
        {"three fingers do not zoom",
         {400.0f, 500.0f, 600.0f},
         {300.0f, 500.0f, 700.0f},
         0.0f,
         5.0f},
        {"three fingers and the wheel: the wheel only",
         {400.0f, 500.0f, 600.0f},
         {300.0f, 500.0f, 700.0f},
         5.0f,
         4.0f},
        {"pinch and wheel add up", {500.0f, 700.0f}, {500.0f, 800.0f}, 5.0f, 2.0f},
        {"held at the upper limit", {400.0f, 700.0f}, {550.0f, 550.0f}, 0.0f, 8.0f},
        {"held at the lower limit", {300.0f, 400.0f}, {100.0f, 800.0f}, 0.0f, 1.0f},
    };
    for (const Row& row : rows) {
        Zoom z(5.0f);
        z.pinch(row.from, row.to, row.notches);
        EXPECT_NEAR(z.camera->fieldOfView, row.expected, 1e-4f) << row.what;
    }
}

TEST(PanZoomTest, ThePinchIsAppliedBeforeTheWheel) {
    // At 7 with the limit at 8: closing by 100 px would take it to 9 (held at 8), then the wheel
    // takes 1 off: 7. Wheel first would give 6, then the pinch 8.
    Zoom z(7.0f);
    z.pinch({500.0f, 700.0f}, {550.0f, 650.0f}, 5.0f);
    EXPECT_NEAR(z.camera->fieldOfView, 7.0f, 1e-4f);
}

TEST(PanZoomTest, ZoomWithoutAMainCameraDoesNothing) {
    CamerasFixture f;
    PanZoom& zoom = f.world.createObject("Zoom").addComponent<PanZoom>();
    f.frames(1);
    zoom.zoom(1.0f);
    EXPECT_EQ(engine::Camera::main(f.world), nullptr);
}

}  // namespace
}  // namespace velmoro
