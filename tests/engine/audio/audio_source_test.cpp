// AudioSource and AudioSystem running silent: play state, position in the clip, pitch, volume,
// mute, looping, the global pause, and clips named by scene data.
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/core/errors.h"
#include "engine/core/world.h"

namespace velmoro::engine {
namespace {

using ::testing::HasSubstr;

// Seconds per frame. At pitch 1 a playing source moves on by this much each frame, so the expected
// times below are frames × 0.05 × pitch.
constexpr float kFrame = 0.05f;
constexpr const char* kLoop = "sounds/engine_loop";  // one second long

// A world with an audio system that has no output device, so a clip's position can be checked
// exactly by counting frames.
class SilentAudioTest : public ::testing::Test {
  protected:
    SilentAudioTest()
        : audio(world.addSubsystem(std::make_unique<AudioSystem>(VELMORO_TEST_CONTENT_DIR))) {
        world.log().setEchoToStderr(false);
    }
    // A source with the engine loop on a new object, not started.
    AudioSource& source(SceneObject* parent = nullptr) {
        SceneObject& object = world.createObject("sound", parent);
        AudioSource& s = object.addComponent<AudioSource>();
        s.setClip(audio.loadClip(kLoop));
        return s;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) world.frame(kFrame);
    }

    // The world is declared before the reference because the constructor fills audio from
    // world.addSubsystem; members are initialized in this order.
    World world;
    AudioSystem& audio;
};

TEST_F(SilentAudioTest, PlayPauseUnpauseStopMoveThroughTheClip) {
    AudioSource& s = source();
    // The times below hold for the silent system; this guards against a run that found a device.
    ASSERT_FALSE(audio.hasOutput());
    EXPECT_FALSE(s.isPlaying());
    s.play();
    frames(5);
    EXPECT_TRUE(s.isPlaying());
    // Five frames at pitch 1: 5 × 0.05 = 0.25 s.
    EXPECT_NEAR(s.time(), 0.25f, 1e-4f);

    s.pause();
    frames(5);
    EXPECT_TRUE(s.isPaused());
    EXPECT_FALSE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.25f, 1e-4f);

    // Unpause carries on; pitch 2 moves twice as fast.
    s.unpause();
    s.setPitch(2.0f);
    frames(2);
    EXPECT_TRUE(s.isPlaying());
    // Continues from the 0.25 s held by the pause: 0.25 + 2 × 0.05 × 2 = 0.45 s.
    EXPECT_NEAR(s.time(), 0.45f, 1e-4f);

    // Play starts from the top even while playing.
    s.play();
    EXPECT_EQ(s.time(), 0.0f);

    // Stop differs from pause in that it forgets the position, so the unpause that follows has no
    // effect.
    s.stop();
    frames(2);
    EXPECT_FALSE(s.isPlaying() || s.isPaused());
    EXPECT_EQ(s.time(), 0.0f);
    s.unpause();  // nothing to carry on from
    EXPECT_FALSE(s.isPlaying());

    // A pitch at or below 0 holds the clip still.
    s.play();
    s.setPitch(0.0f);
    frames(3);
    // Held still is not the same as stopped or paused: the source still reports that it plays.
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
}

TEST_F(SilentAudioTest, ClipsEndOrLoopAndIgnoreTheTimeScale) {
    AudioSource& once = source();
    AudioSource& looping = source();
    looping.setLooping(true);
    once.play();
    looping.play();
    world.time().setTimeScale(0.0f);  // the game's pause does not hold the sound
    // 25 frames are 1.25 s, past the end of the one-second clip. The first source has ended and is
    // back at 0; the looping one has wrapped round to 0.25 s.
    frames(25);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_EQ(once.time(), 0.0f);
    EXPECT_TRUE(looping.isPlaying());
    EXPECT_NEAR(looping.time(), 0.25f, 1e-3f);
}

TEST_F(SilentAudioTest, VolumeMuteAndPitchAreKept) {
    AudioSource& s = source();
    s.play();
    // Volume is clamped to the range 0 to 1, so 1.5 becomes 1 and -1 becomes 0.
    s.setVolume(1.5f);
    EXPECT_EQ(s.volume(), 1.0f);
    s.setVolume(-1.0f);
    EXPECT_EQ(s.volume(), 0.0f);
    s.setVolume(0.4f);
    s.setMuted(true);
    s.setPitch(1.5f);
    frames(2);
    // Muted is silent, not stopped.
    EXPECT_TRUE(s.isPlaying() && s.isMuted());
    // The clip moves on under mute: 2 × 0.05 × 1.5 = 0.15 s.
    EXPECT_NEAR(s.time(), 0.15f, 1e-4f);
    EXPECT_EQ(s.volume(), 0.4f);
    EXPECT_EQ(s.pitch(), 1.5f);
    // Mute acts on the gain handed to the voice, not on the stored volume, so unmuting brings 0.4
    // back without setting it again.
    EXPECT_EQ(s.voiceState().gain, 0.0f);
    s.setMuted(false);
    EXPECT_EQ(s.voiceState().gain, 0.4f);
}

TEST_F(SilentAudioTest, GlobalPauseHoldsEverySourceWithoutChangingWhatPlays) {
    AudioSource& playing = source();
    AudioSource& later = source();
    playing.play();
    frames(2);
    audio.setPaused(true);
    // A source started during the global pause counts as playing, but waits at 0 until the pause
    // ends.
    later.play();
    frames(4);
    EXPECT_TRUE(audio.isPaused());
    EXPECT_TRUE(playing.isPlaying() && later.isPlaying());
    EXPECT_NEAR(playing.time(), 0.1f, 1e-4f);
    EXPECT_EQ(later.time(), 0.0f);
    audio.setPaused(false);
    frames(1);
    // One frame after the pause each source has moved 0.05 s from where it was held: 0.1 to 0.15
    // and 0 to 0.05.
    EXPECT_NEAR(playing.time(), 0.15f, 1e-4f);
    EXPECT_NEAR(later.time(), 0.05f, 1e-4f);
}

TEST_F(SilentAudioTest, PlaysOnEnableAndStopsOnDisable) {
    SceneObject& car = world.createObject("car");
    // The object is inactive while clips and flags are set, so activating it is what starts the
    // sound. The first source keeps the default, which is to play on enable; the second opts out.
    car.setActive(false);
    AudioSource& s = car.addComponent<AudioSource>();
    s.setClip(audio.loadClip(kLoop));
    AudioSource& quiet = car.addComponent<AudioSource>();
    quiet.setClip(audio.loadClip(kLoop));
    quiet.setPlaysOnAwake(false);
    car.setActive(true);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FALSE(quiet.isPlaying());
    frames(2);
    car.setActive(false);
    EXPECT_FALSE(s.isPlaying());
    // Disabling acts as a stop, not a pause: the position goes back to 0.
    EXPECT_EQ(s.time(), 0.0f);
}

// The in-level pause reaches the sources of the car and its active descendants.
TEST_F(SilentAudioTest, SourcesOfAnObjectAndItsActiveChildrenPauseAndResume) {
    SceneObject& car = world.createObject("car");
    AudioSource& engine = source(&car);
    AudioSource& horn = source(&world.createObject("horn", &car));
    SceneObject& hidden = world.createObject("hidden", &car);
    AudioSource& hiddenSound = source(&hidden);
    hiddenSound.setPlaysOnAwake(false);
    hidden.setActive(false);
    engine.play();
    horn.play();
    frames(2);

    // The sources are paused one by one here, unlike the global pause, so each reports isPaused.
    for (AudioSource* s : car.getComponentsInChildren<AudioSource>()) s->pause();
    frames(2);
    EXPECT_TRUE(engine.isPaused() && horn.isPaused());
    EXPECT_FALSE(hiddenSound.isPaused());
    for (AudioSource* s : car.getComponentsInChildren<AudioSource>()) s->unpause();
    frames(1);
    EXPECT_TRUE(engine.isPlaying() && horn.isPlaying());
    // Two frames before the pause and one after it: 3 × 0.05 = 0.15 s. The two frames between add
    // nothing.
    EXPECT_NEAR(engine.time(), 0.15f, 1e-4f);
}

// A content folder of its own for clips that are wrong on disk.
class ClipFilesTest : public ::testing::Test {
  protected:
    // The audio system is built on the folder's path before the body creates the folder and its
    // files, so clips have to be read when loadClip asks for them. Naming the folder after the
    // test keeps the tests of this fixture apart.
    ClipFilesTest()
        : dir(std::filesystem::temp_directory_path() /
              ("velmoro_clips_" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          audio(dir) {
        std::filesystem::create_directories(dir / "sounds");
        std::ofstream(dir / "sounds/noise.wav", std::ios::binary) << "RIFF....not a wave file";
        // Opening the stream is enough to leave a file of zero bytes.
        std::ofstream(dir / "sounds/empty.wav", std::ios::binary);
        std::filesystem::copy_file(
            std::filesystem::path(VELMORO_TEST_CONTENT_DIR) / "sounds/engine_loop.wav",
            dir / "sounds/good.wav");
    }
    ~ClipFilesTest() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    AudioSystem audio;
};

TEST_F(ClipFilesTest, ClipsLoadOnceAndBadOnesSayWhy) {
    const AudioClipRef good = audio.loadClip("sounds/good");
    EXPECT_EQ(good->path(), "sounds/good");
    EXPECT_EQ(good->channels(), 1);
    EXPECT_EQ(good->sampleRate(), 22050);
    EXPECT_NEAR(good->lengthSeconds(), 1.0f, 1e-4f);
    // Loading the same path again must give the same clip.
    EXPECT_EQ(audio.loadClip("sounds/good"), good);

    // The first three rows fail on the file: absent, not a wave, empty. The others fail on the
    // form of the path: a parent step, a leading slash, an empty segment, nothing at all, and an
    // extension that loadClip does not want.
    const std::pair<const char*, const char*> rows[] = {
        {"sounds/missing", "cannot load the clip 'sounds/missing' from"},
        {"sounds/noise", "cannot load the clip 'sounds/noise'"},
        {"sounds/empty", "cannot load the clip 'sounds/empty'"},
        {"../sounds/good", "is not a clip path"},
        {"/sounds/good", "is not a clip path"},
        {"sounds//good", "is not a clip path"},
        {"", "is not a clip path"},
        {"sounds/good.wav", "without its .wav"},
    };
    for (const auto& [path, message] : rows) {
        try {
            audio.loadClip(path);
            // Reached only if no exception was thrown, so a bad path that loads fails the test.
            ADD_FAILURE() << "loaded " << path;
        } catch (const AudioError& e) {
            EXPECT_THAT(e.what(), HasSubstr(message)) << path;
        }
    }
}

// The committed engine loop repeats without a click: the step from its last sample to its
// first is no bigger than the steps inside it.
TEST_F(SilentAudioTest, TheEngineLoopJoinsWithoutAClick) {
    const AudioClipRef clip = audio.loadClip(kLoop);
    const std::vector<std::int16_t>& s = clip->samples();
    ASSERT_EQ(clip->channels(), 1);
    // Enough samples for the percentile below to mean something.
    ASSERT_GT(s.size(), 1000u);
    std::vector<int> steps;
    // The samples are 16-bit, but the subtraction is done in int, so a swing from one extreme to
    // the other does not overflow.
    for (std::size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
    std::sort(steps.begin(), steps.end());
    const int seam = std::abs(s.front() - s.back());
    // The seam is held to the 99th percentile of the steps, not the largest, so a few steep steps
    // inside the clip cannot excuse a click. With 22050 samples there are 22049 steps, and the
    // limit is the sorted step at index 21828.
    EXPECT_LE(seam, steps[steps.size() * 99 / 100]);
}

// A field read outside a scene file: failures become SceneDataError with the message.
class FieldContext final : public LoadContext {
  public:
    explicit FieldContext(World& w) : world_(w) {}
    World& world() override { return world_; }
    // No objects exist for a clip field to refer to, so any lookup fails. As fail never returns,
    // no reference has to be returned.
    SceneObject& resolveObject(std::string_view path) override { fail(std::string(path)); }
    void checkTemplate(std::string_view) override {}
    [[noreturn]] void fail(std::string_view message) override {
        throw SceneDataError("field clip: " + std::string(message));
    }

  private:
    World& world_;
};

TEST_F(SilentAudioTest, SceneDataNamesClipsByPath) {
    FieldContext ctx(world);
    AudioClipRef clip;
    // A bare string is taken as the clip's path, and dump writes the same string back.
    FieldCodec<AudioClipRef>::load(clip, DataValue(kLoop), ctx);
    EXPECT_EQ(clip, audio.loadClip(kLoop));
    EXPECT_EQ(FieldCodec<AudioClipRef>::dump(clip).asString(), kLoop);
    // Null clears the field. It also leaves the clip empty, so the check after the next load
    // proves that the map form set it.
    FieldCodec<AudioClipRef>::load(clip, DataValue(nullptr), ctx);
    EXPECT_EQ(clip, nullptr);
    FieldCodec<AudioClipRef>::load(clip, DataValue(DataValue::Map{{"clip", kLoop}}), ctx);
    EXPECT_NE(clip, nullptr);

    // Both a value of the wrong type and a clip that cannot be loaded must surface as
    // SceneDataError, with the text that the context's fail adds to.
    const std::pair<DataValue, const char*> rows[] = {
        {DataValue(5), "expected a path or {\"clip\": path}"},
        {DataValue("sounds/nothing"), "cannot load the clip 'sounds/nothing'"},
    };
    for (const auto& [value, message] : rows) {
        EXPECT_THAT([&] { FieldCodec<AudioClipRef>::load(clip, value, ctx); },
                    ::testing::ThrowsMessage<SceneDataError>(HasSubstr(message)));
    }

    // A world without an AudioSystem: a valid path still fails, since the codec finds the clip
    // loader through the context's world.
    World bare;
    FieldContext bareCtx(bare);
    EXPECT_THAT(
        [&] { FieldCodec<AudioClipRef>::load(clip, DataValue(kLoop), bareCtx); },
        ::testing::ThrowsMessage<SceneDataError>(HasSubstr("this run has no audio system")));
}

}  // namespace
}  // namespace velmoro::engine
