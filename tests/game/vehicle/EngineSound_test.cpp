// The engine sound: pitch and volume from the car's speed, and the "Sound" preference's mute.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "game/progress/pref_keys.h"
#include "game/vehicle/EngineSound.h"
#include "vehicle_fixture.h"

namespace velmoro::testing {
namespace {

// A car with no rigid body, whose speed the test sets, and an engine sound playing a loop.
struct SoundRig {
    explicit SoundRig(VehicleFixture& f) {
        car = &f.world.createObject("Car").addComponent<CarBase>();
        engine::SceneObject& o = f.world.createObject("Engine");
        o.setActive(false);
        source = &o.addComponent<engine::AudioSource>();
        source->setClip(f.audio->loadClip("sounds/engine_loop"));
        source->setLooping(true);
        sound = &o.addComponent<EngineSound>();
        o.setActive(true);
    }
    CarBase* car = nullptr;
    engine::AudioSource* source = nullptr;
    EngineSound* sound = nullptr;
};

TEST(EngineSoundTest, PitchAndVolumeFollowTheSpeed) {
    struct Case {
        float speed;  // m/s
        float pitch;
        float volume;
    };
    const Case cases[] = {
        {0.0f, 0.75f, 0.25f},  // at rest
        {0.5f, 0.85f, 0.35f},  //
        {1.25f, 1.0f, 0.5f},   // the volume's top
        {6.25f, 2.0f, 0.5f},   // the pitch's top
        {10.0f, 2.0f, 0.5f},   // clamped
    };
    VehicleFixture f;
    SoundRig rig(f);
    EXPECT_EQ(EngineSound::Instance.get(), rig.sound);
    for (const Case& k : cases) {
        rig.car->speed = k.speed;
        f.frames(1);
        EXPECT_FLOAT_EQ(rig.source->pitch(), k.pitch) << k.speed << " m/s";
        EXPECT_FLOAT_EQ(rig.source->volume(), k.volume) << k.speed << " m/s";
    }
}

TEST(EngineSoundTest, SoundPreferenceMutesFromCreationUntilTheNextCheck) {
    VehicleFixture f;
    f.prefs.setInt(kSoundKey, 1);
    SoundRig rig(f);
    EXPECT_TRUE(rig.source->isMuted());
    f.prefs.setInt(kSoundKey, 0);
    f.frames(2);
    EXPECT_TRUE(rig.source->isMuted());
    rig.sound->SoundCheck();
    EXPECT_FALSE(rig.source->isMuted());
}

TEST(EngineSoundTest, SoundOffStopsAndSoundOnStartsFromTheTop) {
    VehicleFixture f;
    SoundRig rig(f);
    f.advance(0.5);
    EXPECT_TRUE(rig.source->isPlaying());
    rig.sound->SoundOff();
    EXPECT_FALSE(rig.source->isPlaying());
    rig.sound->SoundOn();
    EXPECT_TRUE(rig.source->isPlaying());
    EXPECT_EQ(rig.source->time(), 0.0f);
}

}  // namespace
}  // namespace velmoro::testing
