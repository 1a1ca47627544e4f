// The shake: around the rest position within its radius for its time in scaled seconds, then
// exactly at rest.
#include <gtest/gtest.h>

#include "game/cameras/CameraShake.h"
#include "tests/game/cameras/cameras_fixture.h"

namespace velmoro {
namespace {

using engine::Vec3;
using testing::CamerasFixture;

TEST(CameraShakeTest, ShakesForTheGivenScaledTimeWithinItsRadiusThenRestsExactly) {
    CamerasFixture f;
    engine::SceneObject& rig = f.world.createObject("Rig");
    engine::SceneObject& lens = f.world.createObject("Lens", &rig);
    lens.transform().setLocalPosition({0.0f, 0.2f, 0.1f});
    auto& shake = lens.addComponent<CameraShake>();  // camTransform left empty: its own
    const Vec3 rest{0.0f, 0.2f, 0.1f};
    f.frames(5);
    EXPECT_EQ(lens.transform().localPosition(), rest) << "still until told";

    shake.CarDamage__OnDamage(0.5f);
    int shaken = 0;
    for (int frame = 0; frame < 60; ++frame) {
        f.frames(1);
        const float offset = glm::length(lens.transform().localPosition() - rest);
        if (offset == 0.0f) break;
        EXPECT_LE(offset, shake.shakeAmount + 1e-5f);
        ++shaken;
    }
    // 0.5 s at 60 frames a second; the last frame may fall on either side of the float sum.
    EXPECT_GE(shaken, 30);
    EXPECT_LE(shaken, 31);
    EXPECT_EQ(lens.transform().localPosition(), rest);
    EXPECT_EQ(shake.shakeDuration, 0.0f);

    shake.CarDamage__OnDamage(0.5f);
    f.world.time().setTimeScale(0.0f);
    f.frames(90);
    f.world.time().setTimeScale(1.0f);
    EXPECT_GT(shake.shakeDuration, 0.49f) << "a paused game does not run the shake down";
}

TEST(CameraShakeTest, BeingEnabledEndsAShakeAndTakesTheRestPositionAnew) {
    CamerasFixture f;
    engine::SceneObject& lens = f.world.createObject("Lens");
    auto& shake = lens.addComponent<CameraShake>();
    shake.CarDamage__OnDamage(5.0f);
    f.frames(3);
    lens.setActive(false);
    lens.transform().setLocalPosition({2.0f, 0.0f, 0.0f});
    lens.setActive(true);
    f.frames(1);
    EXPECT_EQ(shake.shakeDuration, 0.0f);
    EXPECT_EQ(lens.transform().localPosition(), Vec3(2.0f, 0.0f, 0.0f));
}

}  // namespace
}  // namespace velmoro
