// The car templates on the real physics: each one rests on its wheels, drives, brakes, reverses
// and turns under the controls without its body touching the road, and carries every part the
// game looks for.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "game/vehicle/EngineSound.h"
#include "game/vehicle/PlayController.h"
#include "game/vehicle/VehicleBody.h"
#include "vehicle_fixture.h"

namespace velmoro::testing {
namespace {

constexpr int kCarCount = VehicleFixture::kCarCount;

// A road the body may not touch: untagged, so that a scrape fails the level.
void road(VehicleFixture& f) {
    // Centred half a metre down and one metre thick, so its top is at y = 0 like the fixture's
    // floor, but without "Plane" in its name.
    f.solid("Asphalt", {0.0f, -0.5f, 0.0f}, {400.0f, 1.0f, 400.0f});
}

TEST(CarTemplatesTest, EachCarHasThePartsTheGameLooksFor) {
    for (int i = 0; i < kCarCount; ++i) {
        VehicleFixture f;
        road(f);
        f.startLevel(i);
        f.frames(1);
        const CarBase& car = f.car();
        const engine::SceneObject& root = car.object();
        EXPECT_EQ(root.tag(), "Player") << i;
        EXPECT_NE(root.getComponent<engine::Collider>(), nullptr) << i;
        EXPECT_NE(root.getComponent<VehicleBody>(), nullptr) << i;
        EXPECT_NE(root.getComponent<PlayController>(), nullptr) << i;
        EXPECT_NE(f.world.find("CAR_BONNET"), nullptr) << i;
        // An ASSERT, because the lines below dereference it. A failure here ends the whole test,
        // so the remaining cars go unchecked.
        ASSERT_TRUE(car.WG) << i;
        // The static instance must point at this car's group, not at one left from the car of the
        // previous pass.
        EXPECT_EQ(WHeelGroup::Instance.get(), car.WG.get()) << i;
        for (const WHeel* w :
             {car.WG->FL.get(), car.WG->FR.get(), car.WG->RL.get(), car.WG->RR.get()}) {
            ASSERT_NE(w, nullptr) << i;
            EXPECT_TRUE(w->wC && w->wMesh && w->balata) << i << " " << w->object().name();
        }
        EXPECT_GT(car.maxSteeringAngle, 20.0f) << i;
        EXPECT_GT(car.speedLimit, 3.0f) << i;
        ASSERT_TRUE(car.COM && car.stopLights && car.stopMaterial && car._body_material) << i;
        // The cast makes a negative index a huge number, so this one comparison rejects both ends
        // of the range.
        EXPECT_LT(static_cast<std::size_t>(car.DefaultColor), car.colors.size()) << i;
        // The garage's paint order: every car lists the same colours.
        EXPECT_EQ(car.colors.size(), 8u) << i;
        const EngineSound* sound = EngineSound::Instance.get();
        ASSERT_NE(sound, nullptr) << i;
        const auto* source = sound->getComponent<engine::AudioSource>();
        ASSERT_NE(source, nullptr) << i;
        EXPECT_TRUE(source->isPlaying() && source->isLooping()) << i;
        EXPECT_TRUE(sound->transform().isChildOf(root.transform())) << i;
    }
}

TEST(CarTemplatesTest, EachCarDrivesBrakesReversesAndTurns) {
    for (int i = 0; i < kCarCount; ++i) {
        VehicleFixture f;
        road(f);
        f.startLevel(i);
        f.advance(1.5);
        // Front left and rear right are diagonal, so the two together cover both axles and both
        // sides.
        for (const WHeel* w : {f.car().WG->FL.get(), f.car().WG->RR.get()}) {
            EXPECT_FALSE(w->onBang) << "car " << i;
        }
        const auto* source = EngineSound::Instance->getComponent<engine::AudioSource>();
        EXPECT_LT(source->pitch(), 0.8f) << "car " << i;

        // With desktop mode off, the test drives through the static accelerate, brake and gear
        // fields instead of keys.
        GameManager::isDesktopMode = false;
        GameManager::accelerate = true;
        f.advance(2.5);
        const engine::Vec3 driven = f.carTransform().position();
        // The car spawns facing +z, so z is the distance driven and x is the sideways drift.
        EXPECT_GT(driven.z, 4.0f) << "car " << i;
        EXPECT_LT(std::abs(driven.x), 0.1f) << "car " << i;
        EXPECT_GT(source->pitch(), 1.8f) << "car " << i;
        // The reported speed is in the same unit as the body's velocity, metres per second, with
        // 0.3 of slack.
        EXPECT_NEAR(f.car().speed, glm::length(f.body().velocity()), 0.3f) << "car " << i;

        GameManager::accelerate = false;
        GameManager::brake = true;
        f.advance(3.0);
        EXPECT_LT(f.horizontalSpeed(), 0.05f) << "car " << i;
        // Measured from where the throttle was released, so this bounds the stopping distance.
        EXPECT_LT(f.carTransform().position().z - driven.z, 8.0f) << "car " << i;
        const engine::Vec3 stopped = f.carTransform().position();
        // The brake is still held. A car that crept, or whose brake turned into reverse, would
        // move more than a centimetre in these two seconds.
        f.advance(2.0);
        EXPECT_LT(glm::distance(f.carTransform().position(), stopped), 0.01f) << "car " << i;

        GameManager::brake = false;
        GameManager::accelerate = true;
        // The same throttle with gear false drives backwards, so z must fall by more than a metre
        // from the stopping point.
        GameManager::gear = false;
        f.advance(1.5);
        EXPECT_LT(f.carTransform().position().z, stopped.z - 1.0f) << "car " << i;

        // The car is still rolling backwards when forward gear returns, so the 3 s cover both the
        // change of direction and the turn.
        GameManager::gear = true;
        GameManager::control_type = GameManager::Control::IsTilt;
        f.input->holdTilt(0.5f);  // full lock to the right
        f.advance(3.0);
        // For a level car the x part of forward is the sine of its heading: 0.3 is about 17
        // degrees to the right. Likewise up.y above 0.95 allows a lean of about 18 degrees at
        // most.
        EXPECT_GT(f.carTransform().forward().x, 0.3f) << "car " << i;
        const engine::Vec3 up = f.carTransform().up();
        EXPECT_GT(up.y, 0.95f) << "car " << i;  // turning at its limit, it stays on its wheels

        // Checked once, after every manoeuvre, so a scrape in any of the stages above shows up
        // here.
        EXPECT_FALSE(GameManager::_instance->isFailed) << "car " << i;
    }
}

TEST(CarTemplatesTest, DesktopKeysDriveSteerAndBrake) {
    VehicleFixture f;
    road(f);
    f.startLevel();
    f.advance(1.0);
    // The previous test switches this static off. The key presses below depend on it being on, so
    // the test stops here if it is not.
    ASSERT_TRUE(GameManager::isDesktopMode);
    f.input->pushKey(engine::Key::W, true);
    f.advance(2.0);
    EXPECT_GT(f.carTransform().position().z, 3.0f);
    // W stays down while A is added, since a pushed key holds until it is pushed again with false.
    // That is also why both are released before Space.
    f.input->pushKey(engine::Key::A, true);
    f.advance(1.0);
    EXPECT_LT(f.carTransform().forward().x, -0.2f);  // turned left
    f.input->pushKey(engine::Key::W, false);
    f.input->pushKey(engine::Key::A, false);
    f.input->pushKey(engine::Key::Space, true);
    f.advance(3.0);
    EXPECT_LT(f.horizontalSpeed(), 0.05f);
    // Space is still held, so the stop lights must stay on even though the car has come to rest.
    EXPECT_TRUE(f.car().stopLights->activeSelf());
}

}  // namespace
}  // namespace velmoro::testing
