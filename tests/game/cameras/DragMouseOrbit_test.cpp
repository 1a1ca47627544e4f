// The pointer-driven orbit: its start angles, the drag with the primary button, the turn on
// top of the target's orientation, and no movement without a target.
#include <gtest/gtest.h>

#include "engine/math/quaternion.h"
#include "engine/physics/rigidbody.h"
#include "game/cameras/DragMouseOrbit.h"
#include "tests/game/cameras/cameras_fixture.h"

namespace velmoro {
namespace {

using engine::Vec2;
using engine::Vec3;
using testing::CamerasFixture;

// The tests build a Rig, push pointer events where a drag is needed, run frames, and then compare
// the orbit's angles and the pivot's rotation with values worked out by hand. A pushed event has
// an effect only once a frame runs, so the order of pushes and frames is part of each case. The
// angles on the orbit exclude the target's yaw, while rotationIs sees the combined result. kDt
// enters the expected damping, so it has to equal the length of the frames being run.
constexpr float kDt = testing::GameWorldFixture::kFrame;

// A target and a pivot that orbits on top of its orientation.
struct Rig {
    explicit Rig(const Vec3& pivotEuler, float targetYaw = 0.0f) {
        target = &f.world.createObject("Target");
        target->transform().setEulerAngles({0.0f, targetYaw, 0.0f});
        pivot = &f.world.createObject("Pivot");
        pivot->transform().setPosition({3.0f, 1.0f, 2.0f});
        // The pose is set before any frame runs, because the orbit takes its starting angles from
        // it.
        pivot->transform().setEulerAngles(pivotEuler);
        body = &pivot->addComponent<engine::Rigidbody>();
        body->setUseGravity(false);
        orbit = &pivot->addComponent<DragMouseOrbit>();
        orbit->target = &target->transform();
    }

    bool rotationIs(float pitch, float yaw) const {
        // Orientations are compared rather than Euler triples, since one orientation can be
        // written as several triples. The expected roll is 0, so a rolled pivot fails too.
        return engine::angleBetween(pivot->transform().rotation(),
                                    engine::quatFromEuler({pitch, yaw, 0.0f})) < 1e-2f;
    }

    CamerasFixture f;
    engine::SceneObject* target = nullptr;
    engine::SceneObject* pivot = nullptr;
    engine::Rigidbody* body = nullptr;
    DragMouseOrbit* orbit = nullptr;
};

TEST(DragMouseOrbitTest, StartsFromItsOwnAnglesAndFreezesItsBodysRotation) {
    struct Row {
        float pitch, yaw;
    };
    const Row rows[] = {
        {20.0f, 30.0f},    // tilted down
        {-10.0f, 300.0f},  // tilted up a little: starts there, not at a limit
    };
    for (const Row& row : rows) {
        Rig rig({row.pitch, row.yaw, 0.0f});
        rig.f.frames(1);
        EXPECT_NEAR(rig.orbit->rotationXAxis, row.pitch, 1e-3f);
        EXPECT_NEAR(rig.orbit->rotationYAxis, row.yaw, 1e-3f);
        EXPECT_TRUE(rig.rotationIs(row.pitch, row.yaw)) << "with the target unturned, it stays";
        for (int axis = 0; axis < 3; ++axis) EXPECT_TRUE(rig.body->isRotationFrozen(axis));
        EXPECT_EQ(rig.pivot->transform().position(), Vec3(3.0f, 1.0f, 2.0f));
    }
}

TEST(DragMouseOrbitTest, HoldingThePrimaryButtonTurnsItAndTheTurnCoasts) {
    Rig rig({0.0f, 0.0f, 0.0f});
    // This first move only sets a known pointer position, so the next one is a clean step of 10 by
    // 5 pixels.
    rig.f.input->pushPointerMove({600.0f, 300.0f});
    rig.f.frames(1);
    rig.f.input->pushPointerMove({610.0f, 305.0f});  // the button up: no turn
    rig.f.frames(1);
    EXPECT_TRUE(rig.rotationIs(0.0f, 0.0f));

    rig.f.input->pushPointerButton(0, true);
    // The press gets a frame without movement, so the drag below starts from zero velocity.
    rig.f.frames(1);
    rig.f.input->pushPointerMove({620.0f, 310.0f});  // "Mouse X" 1, "Mouse Y" 0.5
    rig.f.frames(1);
    const float yawGain = 20.0f * 1.0f * 2.0f * 0.02f;  // distance is part of the yaw gain
    const float pitchGain = 20.0f * 0.5f * 0.02f;
    EXPECT_FLOAT_EQ(rig.orbit->rotationYAxis, yawGain);
    EXPECT_FLOAT_EQ(rig.orbit->rotationXAxis, -pitchGain);
    // The velocity is damped after it has been added to the angle: yaw gets the full 0.8, and only
    // the remainder carries over.
    EXPECT_FLOAT_EQ(rig.orbit->velocityX, yawGain * (1.0f - kDt * 2.0f));
    EXPECT_TRUE(rig.rotationIs(-pitchGain, yawGain));

    rig.f.input->pushPointerButton(0, false);
    rig.f.advance(5.0);
    const float coasted = rig.orbit->rotationYAxis;
    // Each coasting frame adds the previous velocity times r = 1 - 2 * kDt, a geometric series
    // that sums to r / (1 - r). The total is 0.8 / (2 * kDt), which would be 20 degrees for a 0.02
    // s frame.
    EXPECT_NEAR(coasted, yawGain * (1.0f + (1.0f - kDt * 2.0f) / (kDt * 2.0f)), 0.01f);
    rig.f.frames(1);
    EXPECT_NEAR(rig.orbit->rotationYAxis, coasted, 1e-4f) << "come to a stop";
}

TEST(DragMouseOrbitTest, TurnsOnTopOfTheTargetsOrientation) {
    Rig rig({10.0f, 20.0f, 0.0f}, 90.0f);
    rig.f.frames(1);
    // The target's yaw of 90 plus the orbit's own 20 gives 110; after the turn to 180 it gives
    // 200.
    EXPECT_TRUE(rig.rotationIs(10.0f, 110.0f));
    rig.target->transform().setEulerAngles({0.0f, 180.0f, 0.0f});
    rig.f.frames(1);
    EXPECT_TRUE(rig.rotationIs(10.0f, 200.0f)) << "follows the target's turn";
}

TEST(DragMouseOrbitTest, WithoutATargetNothingTurns) {
    Rig rig({10.0f, 20.0f, 0.0f});
    rig.orbit->target = nullptr;
    rig.f.input->pushPointerButton(0, true);
    rig.f.frames(1);
    rig.f.input->pushPointerMove({900.0f, 600.0f});
    // Several frames are run so that a velocity built up by the drag would show as well.
    rig.f.frames(3);
    EXPECT_TRUE(rig.rotationIs(10.0f, 20.0f));
}

}  // namespace
}  // namespace velmoro
