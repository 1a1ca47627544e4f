// The real OpenAL path: OpenAL Soft's silent device for state that reaches the AL sources, and
// its loopback device for what is actually mixed.
#include "engine/audio/openal_output.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"

namespace velmoro::engine {
namespace {

// OpenAL Soft reads its driver list on the first ALC call; the silent driver works anywhere.
const bool kSilentDriver = [] { return setenv("ALSOFT_DRIVERS", "null", 1) == 0; }();

constexpr int kRate = 44100;
constexpr float kFrame = 0.05f;

// A mono sine of `hertz`, a whole number of cycles long so that it loops cleanly.
AudioClipRef sine(float hertz, float seconds = 0.5f) {
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
    for (int n = 0; n < frames; ++n) {
        const double phase = 2.0 * std::numbers::pi * hertz * n / kRate;
        samples[static_cast<std::size_t>(n)] =
            static_cast<std::int16_t>(std::lround(16000.0 * std::sin(phase)));
    }
    return std::make_shared<const AudioClip>("test/sine", kRate, 1, std::move(samples));
}

struct Mix {
    double left = 0.0;  // root mean square
    double right = 0.0;
    int crossings = 0;  // of the left channel
};

Mix render(OpenAlOutput& output, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    output.render(out);
    Mix mix;
    for (int n = 0; n < frames; ++n) {
        const float l = out[2 * static_cast<std::size_t>(n)];
        mix.left += l * l;
        mix.right +=
            out[2 * static_cast<std::size_t>(n) + 1] * out[2 * static_cast<std::size_t>(n) + 1];
        if (n > 0 && (out[2 * static_cast<std::size_t>(n - 1)] < 0.0f) != (l < 0.0f))
            ++mix.crossings;
    }
    mix.left = std::sqrt(mix.left / frames);
    mix.right = std::sqrt(mix.right / frames);
    return mix;
}

// OpenAL Soft ramps gain and fades a pause over a few milliseconds: measure after that.
Mix renderSettled(OpenAlOutput& output, int frames) {
    render(output, 2048);
    return render(output, frames);
}

class OpenAlTest : public ::testing::Test {
  protected:
    void open(std::unique_ptr<OpenAlOutput> output, const std::string& whyNot) {
        ASSERT_TRUE(kSilentDriver);
        ASSERT_NE(output, nullptr) << whyNot;
        audio = &world.addSubsystem(
            std::make_unique<AudioSystem>(VELMORO_TEST_CONTENT_DIR, std::move(output)));
        world.log().setEchoToStderr(false);
    }
    AudioSource& source(AudioClipRef clip) {
        AudioSource& s = world.createObject("sound").addComponent<AudioSource>();
        s.setClip(std::move(clip));
        return s;
    }

    World world;
    AudioSystem* audio = nullptr;
};

TEST_F(OpenAlTest, StateReachesTheAlSourceOnTheSilentDevice) {
    std::string whyNot;
    open(OpenAlOutput::openDevice(whyNot), whyNot);
    AudioSource& s = source(audio->loadClip("sounds/engine_loop"));
    s.setLooping(true);
    s.setVolume(0.25f);
    s.setPitch(1.75f);
    s.play();
    world.frame(kFrame);
    auto al = audio->readBack(s);
    ASSERT_TRUE(al.has_value());
    EXPECT_TRUE(al->isPlaying && al->isLooping);
    EXPECT_FLOAT_EQ(al->gain, 0.25f);
    EXPECT_FLOAT_EQ(al->pitch, 1.75f);

    s.setMuted(true);
    s.pause();
    al = audio->readBack(s);
    EXPECT_FLOAT_EQ(al->gain, 0.0f);
    EXPECT_TRUE(al->isPaused);

    s.setMuted(false);
    s.unpause();
    audio->setPaused(true);  // the device stops, the source keeps its state
    world.frame(kFrame);
    al = audio->readBack(s);
    EXPECT_FLOAT_EQ(al->gain, 0.25f);
    EXPECT_TRUE(al->isPlaying);
    audio->setPaused(false);

    s.stop();
    al = audio->readBack(s);
    EXPECT_FALSE(al->isPlaying || al->isPaused);
}

TEST_F(OpenAlTest, LoopbackMixesGainPitchAndPause) {
    std::string whyNot;
    open(OpenAlOutput::openLoopback(kRate, whyNot), whyNot);
    AudioSource& s = source(sine(441.0f));
    s.setLooping(true);
    s.play();
    const Mix full = renderSettled(*audio->output(), kRate / 2);
    s.setVolume(0.5f);
    const Mix half = renderSettled(*audio->output(), kRate / 2);
    s.setPitch(2.0f);
    const Mix octave = renderSettled(*audio->output(), kRate / 2);
    EXPECT_GT(full.left, 0.1);
    EXPECT_NEAR(half.left / full.left, 0.5, 0.02);
    // 441 Hz crosses zero 441 times in half a second; twice that an octave up.
    EXPECT_NEAR(full.crossings, 441, 3);
    EXPECT_NEAR(octave.crossings, 882, 6);

    s.pause();
    EXPECT_LT(renderSettled(*audio->output(), kRate / 10).left, 1e-4);
    s.unpause();
    EXPECT_GT(renderSettled(*audio->output(), kRate / 10).left, 0.05);
    s.setMuted(true);
    EXPECT_LT(renderSettled(*audio->output(), kRate / 10).left, 1e-4);
}

TEST_F(OpenAlTest, SpatialSourcesAreHeardFromWhereTheyAre) {
    std::string whyNot;
    open(OpenAlOutput::openLoopback(kRate, whyNot), whyNot);
    world.createObject("camera").addComponent<AudioListener>();
    AudioSource& s = source(sine(441.0f));
    s.setLooping(true);
    s.setSpatial(true);
    struct Row {
        const char* what;
        Vec3 position;
        bool isLouderRight;
    };
    // The listener looks along +z (left-handed world): +x is on its right.
    const Row rows[] = {
        {"to the right", {5, 0, 0}, true},
        {"to the left", {-5, 0, 0}, false},
    };
    for (const Row& row : rows) {
        s.transform().setPosition(row.position);
        s.play();
        world.frame(kFrame);  // places the listener and the source
        const Mix mix = renderSettled(*audio->output(), kRate / 4);
        EXPECT_EQ(mix.right > 2.0 * mix.left, row.isLouderRight) << row.what;
        EXPECT_EQ(mix.left > 2.0 * mix.right, !row.isLouderRight) << row.what;
    }
}

}  // namespace
}  // namespace velmoro::engine
