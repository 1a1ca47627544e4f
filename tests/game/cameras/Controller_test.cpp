// The free-look drift: its scene data, turning while the button is held, the ease back, the
// flight forward, and the screen boundary the body is kept inside.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/input_system.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/cameras/Controller.h"
#include "tests/game/cameras/cameras_fixture.h"

namespace velmoro {
namespace {

using engine::Vec3;
using testing::CamerasFixture;

constexpr float kFrame = CamerasFixture::kFrame;

struct Drift {
    Drift() { controller = &f.world.createObject("Drifter").addComponent<Controller>(); }
    engine::Transform& pose() const { return controller->transform(); }
    float yaw() const {
        const Vec3 forward = pose().forward();
        return std::atan2(forward.x, forward.z) * engine::kRadToDeg;
    }
    void hold(bool isHeld) {
        f.input->pushPointerButton(0, isHeld);
        f.frames(1);
    }

    CamerasFixture f;
    Controller* controller = nullptr;
};

TEST(ControllerTest, SceneDataKnowsItAndItsFields) {
    CamerasFixture f;
    const engine::ClassInfo* info = f.registry.find("Controller");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->canCreate());
    EXPECT_NE(info->field("speed"), nullptr);
    EXPECT_NE(info->field("rb"), nullptr);
}

TEST(ControllerTest, HeldInputTurnsBySpeedDegreesPerUnitUpToFortyFiveEitherWay) {
    struct Row {
        float h;        // "Horizontal", held through every frame
        int frames;     // with the button held
        float degrees;  // the turn angle after them
    };
    const Row rows[] = {
        {0.45f, 1, 45.0f},                      // 0.45 units at speed 100: the full turn at once
        {-0.45f, 1, -45.0f}, {3.0f, 1, 45.0f},  // more is no farther
        {0.2f, 1, 20.0f},    {0.2f, 2, 40.0f},  // frames add up
        {0.2f, 4, 45.0f},                       // up to the limit
        {0.0f, 3, 0.0f},
    };
    for (const Row& row : rows) {
        Drift d;
        d.f.input->holdAxis("Horizontal", row.h);
        d.f.input->pushPointerButton(0, true);
        d.f.frames(row.frames);
        EXPECT_NEAR(d.controller->y, row.degrees, 1e-3f) << row.h << " x" << row.frames;
        EXPECT_NEAR(d.yaw(), row.degrees, 1e-3f) << row.h << " x" << row.frames;
    }
}

TEST(ControllerTest, AFingerDraggingStandsInForTheAxisByItsMovementInPixels) {
    Drift d;
    d.f.input->holdAxis("Horizontal", -1.0f);
    d.f.input->pushFingerDown(1, {400.0f, 300.0f});  // the first finger holds the pointer button
    d.f.frames(1);
    EXPECT_NEAR(d.controller->y, -45.0f, 1e-3f) << "a resting finger: the axis";
    d.f.input->pushFingerMove(1, {400.6f, 300.0f});
    d.f.frames(1);
    EXPECT_NEAR(d.controller->y, 15.0f, 1e-2f) << "0.6 px: 60 degrees on from -45";
}

TEST(ControllerTest, LettingGoDropsTheAngleAtOnceAndEasesTheTurnBackByAboutHalfAFrame) {
    Drift d;
    d.f.input->holdAxis("Horizontal", 1.0f);
    d.hold(true);
    ASSERT_NEAR(d.yaw(), 45.0f, 1e-3f);
    d.hold(false);
    EXPECT_EQ(d.controller->y, 0.0f);
    const float fraction = kFrame * 100.0f / 3.5f;
    EXPECT_NEAR(fraction, 0.476f, 1e-3f);
    EXPECT_NEAR(d.yaw(), 45.0f * (1.0f - fraction), 1e-2f);
    d.f.frames(1);
    EXPECT_NEAR(d.yaw(), 45.0f * (1.0f - fraction) * (1.0f - fraction), 1e-2f);
    d.f.frames(30);
    EXPECT_NEAR(d.yaw(), 0.0f, 1e-3f);
}

TEST(ControllerTest, WithoutTheButtonInputDoesNothingAndTheObjectFliesOnAlongItsNose) {
    Drift d;
    d.f.input->holdAxis("Horizontal", 1.0f);
    d.f.frames(3);
    EXPECT_EQ(d.controller->y, 0.0f);
    EXPECT_NEAR(d.yaw(), 0.0f, 1e-4f);
    EXPECT_NEAR(d.pose().position().z, 3.0f * kFrame * 100.0f, 1e-3f);

    d.hold(true);  // turned to 45 degrees, then a frame's flight along the new nose
    const Vec3 before = d.pose().position();
    d.f.frames(1);
    const Vec3 travelled = d.pose().position() - before;
    const float h = std::sqrt(0.5f);
    EXPECT_NEAR(travelled.x, h * kFrame * 100.0f, 1e-3f);
    EXPECT_NEAR(travelled.z, h * kFrame * 100.0f, 1e-3f);
}

TEST(ControllerTest, CheckBoundaryKeepsTheBodyInsideTheScreensMargins) {
    struct Row {
        Vec3 viewport;  // where the position asked for is seen
        Vec3 placed;    // where the body is seen after the step
    };
    const Row rows[] = {
        {{0.5f, 0.5f, 10.0f}, {0.5f, 0.5f, 10.0f}},    // inside: unchanged
        {{0.05f, 0.92f, 4.0f}, {0.05f, 0.92f, 4.0f}},  // just inside the corner
        {{-0.3f, 0.5f, 10.0f}, {0.04f, 0.5f, 10.0f}},  // off the left: 4 % in
        {{1.5f, 1.2f, 20.0f}, {0.96f, 0.93f, 20.0f}},  // off the top right: 4 % and 7 % in
        {{0.5f, 0.01f, 8.0f}, {0.5f, 0.07f, 8.0f}},    // below the bottom margin
    };
    for (const Row& row : rows) {
        Drift d;
        engine::SceneObject& view = d.f.world.createObject("Main Camera");
        view.setTag("MainCamera");
        view.transform().setPositionAndRotation({1.0f, 2.0f, -3.0f},
                                                engine::quatFromEuler({10.0f, 30.0f, 0.0f}));
        const engine::Camera& camera = view.addComponent<engine::Camera>();
        engine::SceneObject& ball = d.f.world.createObject("Ball");
        ball.addComponent<engine::BoxCollider>();
        auto& body = ball.addComponent<engine::Rigidbody>();
        body.setIsKinematic(true);
        d.controller->rb = &body;

        d.controller->checkBoundary(camera.viewportToWorldPoint(row.viewport));
        d.f.steps(1);
        const Vec3 seen = camera.worldToViewportPoint(ball.transform().position());
        EXPECT_NEAR(seen.x, row.placed.x, 1e-4f) << row.viewport.x << "," << row.viewport.y;
        EXPECT_NEAR(seen.y, row.placed.y, 1e-4f) << row.viewport.x << "," << row.viewport.y;
        EXPECT_NEAR(seen.z, row.placed.z, 1e-3f) << row.viewport.x << "," << row.viewport.y;
    }
}

TEST(ControllerTest, CheckBoundaryWithoutACameraOrABodyLeavesThingsAlone) {
    Drift d;
    engine::SceneObject& ball = d.f.world.createObject("Ball");
    ball.addComponent<engine::BoxCollider>();
    auto& body = ball.addComponent<engine::Rigidbody>();
    body.setIsKinematic(true);
    d.controller->rb = &body;
    d.controller->checkBoundary({5.0f, 5.0f, 5.0f});  // no main camera
    d.f.steps(1);
    EXPECT_EQ(ball.transform().position(), Vec3(0.0f));

    d.f.world.createObject("Main Camera").addComponent<engine::Camera>();
    d.controller->rb = nullptr;
    d.controller->checkBoundary({5.0f, 5.0f, 5.0f});  // no body: nothing to move
    d.f.steps(1);
    EXPECT_EQ(ball.transform().position(), Vec3(0.0f));
}

}  // namespace
}  // namespace velmoro
