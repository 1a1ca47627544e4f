// The garage orbit camera: its angle rule, the start angles and their save, the menu's idle
// drift, the drag with its coasting turn and pitch limits, and the frozen view after a level.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/math/quaternion.h"
#include "game/cameras/garageOrbit.h"
#include "game/progress/pref_keys.h"
#include "tests/game/cameras/cameras_fixture.h"

namespace velmoro {
namespace {

using engine::Vec2;
using engine::Vec3;
using testing::CamerasFixture;

constexpr int kMenu = 1;
constexpr int kGamePlay = 2;
constexpr float kDt = testing::GameWorldFixture::kFrame;

// A scene of the given build index with the orbit centre at (0, 1, 0) and the camera under it,
// its orbit set up by setUp before the scene's first frame.
struct Garage {
    explicit Garage(int sceneIndex, const std::function<void(garageOrbit&)>& setUp = {},
                    bool hasManager = false) {
        f.scenes.set(sceneIndex, sceneIndex == kMenu ? "MainMenu" : "GamePlay",
                     [this, setUp, hasManager](engine::World& world) {
                         if (hasManager) {
                             manager =
                                 &world.createObject("GameManager").addComponent<GameManager>();
                         }
                         pivot = &world.createObject("Pivot");
                         pivot->transform().setPosition({0.0f, 1.0f, 0.0f});
                         engine::SceneObject& camera = world.createObject("Camera", pivot);
                         orbit = &camera.addComponent<garageOrbit>();
                         orbit->target = &pivot->transform();
                         orbit->distance = 10.0f;
                         if (setUp) setUp(*orbit);
                     });
        f.loadScene(sceneIndex);
    }

    const engine::Transform& camera() const { return orbit->transform(); }

    // One finger down, seen for a frame, then moved by `by` in the next frame.
    void fingerDownAndMove(Vec2 by) {
        f.input->pushFingerDown(1, {640.0f, 360.0f});
        f.frames(1);
        f.input->pushFingerMove(1, Vec2(640.0f, 360.0f) + by);
        f.frames(1);
    }

    CamerasFixture f;
    engine::SceneObject* pivot = nullptr;
    garageOrbit* orbit = nullptr;
    GameManager* manager = nullptr;
};

void expectPose(const Garage& g, float pitch, float yaw, const char* what) {
    const engine::Quat rotation = engine::quatFromEuler({pitch, yaw, 0.0f});
    const Vec3 expected = rotation * Vec3(0.0f, 0.0f, -10.0f);
    const Vec3 actual = g.camera().localPosition();
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
    EXPECT_LT(engine::angleBetween(g.camera().localRotation(), rotation), 1e-2f) << what;
}

TEST(garageOrbitTest, ClampAngleUnwrapsOneTurnThenClamps) {
    struct Row {
        float angle, min, max, expected;
    };
    const Row rows[] = {
        {50.0f, -20.0f, 80.0f, 50.0f},     // inside: unchanged
        {100.0f, -20.0f, 80.0f, 80.0f},    // above: the upper limit
        {-30.0f, -20.0f, 80.0f, -20.0f},   // below: the lower limit
        {370.0f, -20.0f, 80.0f, 10.0f},    // one turn too many comes off
        {-350.0f, -20.0f, 80.0f, -20.0f},  // -350 is not below -360: only clamped
        {-370.0f, -20.0f, 80.0f, -10.0f},  // one turn too few is added
        {730.0f, -20.0f, 80.0f, 80.0f},    // only one turn comes off: 370, then clamped
        {360.0f, 0.0f, 400.0f, 360.0f},    // exactly 360 stays
        {22.0f, 20.0f, 25.0f, 22.0f},      // the idle band
    };
    for (const Row& row : rows) {
        EXPECT_FLOAT_EQ(garageOrbit::ClampAngle(row.angle, row.min, row.max), row.expected)
            << row.angle << " in " << row.min << ".." << row.max;
    }
}

TEST(garageOrbitTest, StartsFromTheDefaultAngleAndTheNextVisitFromTheSavedAngles) {
    Garage g(kGamePlay, [](garageOrbit& o) { o.defaultAngle = {15.0f, 200.0f, 0.0f}; });
    g.f.world.setTargetFrameRate(30);
    g.f.prefs.setFloat(kDistanceKey, 7.5f);
    g.f.frames(1);
    expectPose(g, 15.0f, 200.0f, "the default angle on an empty store");
    EXPECT_EQ(g.f.world.targetFrameRate(), 60);
    EXPECT_FALSE(g.orbit->orbitEn);

    g.orbit->isDrag(true);
    g.fingerDownAndMove({40.0f, 20.0f});
    const float pitch = g.orbit->rotationXAxis;
    const float yaw = g.orbit->rotationYAxis;
    ASSERT_NE(yaw, 200.0f) << "the drag turned it";
    g.orbit->object().setActive(false);  // as leaving the scene does
    EXPECT_FLOAT_EQ(g.f.prefs.getFloat(kXaixKey, -1.0f), pitch);
    EXPECT_FLOAT_EQ(g.f.prefs.getFloat(kYaixKey, -1.0f), yaw);
    EXPECT_FLOAT_EQ(g.f.prefs.getFloat(kDistanceKey, -1.0f), 7.5f) << "passed through";

    // The next visit of the scene starts where this one was left.
    g.f.world.loadScene(kGamePlay);
    g.f.frames(2);
    expectPose(g, pitch, yaw, "the saved angles on the next visit");
    EXPECT_FALSE(g.orbit->orbitEn) << "dragging starts off again";
}

TEST(garageOrbitTest, WithoutSavingNeitherReadsNorWritesTheStore) {
    Garage g(kGamePlay, [](garageOrbit& o) {
        o.saveEn = false;
        o.defaultAngle = {30.0f, 90.0f, 0.0f};
    });
    g.f.prefs.setFloat(kXaixKey, 5.0f);
    g.f.prefs.setFloat(kYaixKey, 6.0f);
    g.f.frames(1);
    expectPose(g, 30.0f, 90.0f, "the default angle, not the stored one");
    g.orbit->object().setActive(false);
    EXPECT_FLOAT_EQ(g.f.prefs.getFloat(kXaixKey), 5.0f);
    EXPECT_FLOAT_EQ(g.f.prefs.getFloat(kYaixKey), 6.0f);
    EXPECT_FALSE(g.f.prefs.hasKey(kDistanceKey));
}

TEST(garageOrbitTest, LeavingBeforeTheFirstFrameKeepsTheStoredAngles) {
    Garage g(kMenu);
    g.f.prefs.setFloat(kXaixKey, 33.0f);
    g.f.prefs.setFloat(kYaixKey, 123.0f);
    g.orbit->object().setActive(false);  // the scene went away before the camera's first frame
    EXPECT_FLOAT_EQ(g.f.prefs.getFloat(kXaixKey), 33.0f);
    EXPECT_FLOAT_EQ(g.f.prefs.getFloat(kYaixKey), 123.0f);
    EXPECT_FALSE(g.f.prefs.hasKey(kDistanceKey));
}

TEST(garageOrbitTest, InTheMenuTheYawDriftsAndThePitchEasesIntoItsBand) {
    struct Row {
        int scene;
        float pitch;
        float band;  // the pitch it eases toward
    };
    const Row rows[] = {
        {kMenu, 40.0f, 25.0f},      // from above: down toward 25
        {kMenu, 10.0f, 20.0f},      // from below: up toward 20
        {kMenu, 22.0f, 22.0f},      // inside the band: stays
        {kGamePlay, 40.0f, 40.0f},  // no drift outside the menu
    };
    for (const Row& row : rows) {
        Garage g(row.scene, [&](garageOrbit& o) { o.defaultAngle = {row.pitch, 100.0f, 0.0f}; });
        const bool isMenu = row.scene == kMenu;
        g.f.frames(1);
        EXPECT_FLOAT_EQ(g.orbit->rotationYAxis, isMenu ? 100.0f + 2.0f * kDt : 100.0f);
        EXPECT_FLOAT_EQ(g.orbit->rotationXAxis, row.pitch + (row.band - row.pitch) * kDt);
        EXPECT_TRUE(g.orbit->isRotate);
        expectPose(g, g.orbit->rotationXAxis, g.orbit->rotationYAxis, "the pose follows");

        g.f.advance(10.0);
        EXPECT_NEAR(g.orbit->rotationYAxis, isMenu ? 100.0f + 2.0f * 10.0f : 100.0f, 0.1f);
        EXPECT_NEAR(g.orbit->rotationXAxis, row.band, 0.01f) << row.pitch;
    }
}

TEST(garageOrbitTest, AMovingFingerTurnsWhileDraggingIsOnAndTheTurnCoastsToAStop) {
    Garage g(kMenu, [](garageOrbit& o) { o.defaultAngle = {30.0f, 0.0f, 0.0f}; });
    g.f.frames(1);
    const float yaw = g.orbit->rotationYAxis;

    g.orbit->isDrag(true);
    g.f.input->pushFingerDown(1, {640.0f, 360.0f});
    g.f.frames(1);  // the finger comes down without moving: the drift goes on
    EXPECT_TRUE(g.orbit->isRotate);
    EXPECT_FLOAT_EQ(g.orbit->rotationYAxis, yaw + 2.0f * kDt);

    const float before = g.orbit->rotationYAxis;
    const float pitchBefore = g.orbit->rotationXAxis;
    g.f.input->pushFingerMove(1, {670.0f, 390.0f});  // 30 px right and up
    g.f.frames(1);
    const float gain = 30.0f * 120.0f * kDt * 0.025f;  // 1.5 degrees
    EXPECT_FALSE(g.orbit->isRotate);
    EXPECT_FLOAT_EQ(g.orbit->rotationYAxis, before + gain) << "no drift while turned";
    EXPECT_FLOAT_EQ(g.orbit->rotationXAxis, pitchBefore - gain) << "a finger going up lowers it";
    EXPECT_FLOAT_EQ(g.orbit->velocityX, gain * (1.0f - kDt * 2.0f));
    EXPECT_FLOAT_EQ(g.orbit->velocityY, gain * (1.0f - kDt * 2.0f));

    // The finger rests, then lifts: the turn coasts on and dies away, the drift returns.
    const float coasting = g.orbit->velocityX;
    g.f.frames(1);
    EXPECT_TRUE(g.orbit->isRotate);
    EXPECT_FLOAT_EQ(g.orbit->rotationYAxis, before + gain + coasting + 2.0f * kDt);
    g.f.input->pushFingerUp(1);
    g.f.advance(6.0);
    EXPECT_LT(std::abs(g.orbit->velocityX), 1e-3f);
    const float coasted = g.orbit->rotationYAxis;
    g.f.frames(1);
    EXPECT_NEAR(g.orbit->rotationYAxis - coasted, 2.0f * kDt, 1e-3f);
}

TEST(garageOrbitTest, FingersThatDoNotTurnTheCamera) {
    struct Row {
        const char* what;
        bool isDragOn;
        int fingers;
    };
    const Row rows[] = {
        {"dragging off", false, 1},
        {"two fingers", true, 2},
        {"three fingers", true, 3},
    };
    for (const Row& row : rows) {
        Garage g(kGamePlay, [](garageOrbit& o) { o.defaultAngle = {30.0f, 50.0f, 0.0f}; });
        g.f.frames(1);
        g.orbit->isDrag(row.isDragOn);
        for (int i = 1; i <= row.fingers; ++i) {
            g.f.input->pushFingerDown(i, {300.0f + 100.0f * i, 300.0f});
        }
        g.f.frames(1);
        for (int i = 1; i <= row.fingers; ++i) {
            g.f.input->pushFingerMove(i, {350.0f + 100.0f * i, 340.0f});
        }
        g.f.frames(3);
        EXPECT_FLOAT_EQ(g.orbit->rotationYAxis, 50.0f) << row.what;
        EXPECT_FLOAT_EQ(g.orbit->rotationXAxis, 30.0f) << row.what;
    }
}

TEST(garageOrbitTest, ADragStopsAtThePitchLimits) {
    struct Row {
        float dy;  // pixels the finger moves up
        float limit;
    };
    const Row rows[] = {
        {-400.0f, 80.0f},   // finger down a long way: the camera climbs to yMaxLimit
        {2000.0f, -20.0f},  // finger up a long way: it sinks to yMinLimit
    };
    for (const Row& row : rows) {
        Garage g(kGamePlay, [](garageOrbit& o) { o.defaultAngle = {70.0f, 0.0f, 0.0f}; });
        g.f.frames(1);
        g.orbit->isDrag(true);
        g.fingerDownAndMove({0.0f, row.dy});
        EXPECT_FLOAT_EQ(g.orbit->rotationXAxis, row.limit) << row.dy;
        expectPose(g, row.limit, 0.0f, "at the limit");
        g.f.frames(30);
        EXPECT_FLOAT_EQ(g.orbit->rotationXAxis, row.limit) << "stays there while coasting";
    }
}

TEST(garageOrbitTest, AfterTheLevelEndsTheViewFreezesEvenDuringADrag) {
    struct Row {
        const char* what;
        bool isCompleted, isFailed;
        bool moves;
    };
    const Row rows[] = {
        {"playing", false, false, true},
        {"completed", true, false, false},
        {"failed", false, true, false},
    };
    for (const Row& row : rows) {
        const auto setUp = [](garageOrbit& o) { o.defaultAngle = {30.0f, 50.0f, 0.0f}; };
        Garage g(kGamePlay, setUp, true);
        g.f.frames(1);
        const Vec3 place = g.camera().localPosition();
        g.manager->isCompleted = row.isCompleted;
        g.manager->isFailed = row.isFailed;
        g.orbit->isDrag(true);
        g.fingerDownAndMove({60.0f, 0.0f});
        EXPECT_EQ(g.orbit->rotationYAxis != 50.0f, row.moves) << row.what;
        EXPECT_EQ(g.camera().localPosition() != place, row.moves) << row.what;
    }
}

TEST(garageOrbitTest, WithoutATargetNothingMoves) {
    Garage g(kMenu, [](garageOrbit& o) {
        o.target = nullptr;
        o.defaultAngle = {30.0f, 50.0f, 0.0f};
    });
    engine::Transform& camera = g.orbit->transform();
    camera.setLocalPosition({1.0f, 2.0f, 3.0f});
    g.orbit->isDrag(true);
    g.fingerDownAndMove({60.0f, 20.0f});
    g.f.frames(10);
    EXPECT_EQ(camera.localPosition(), Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(camera.localRotation(), engine::kQuatIdentity);
    EXPECT_FLOAT_EQ(g.orbit->rotationYAxis, 50.0f);
}

TEST(garageOrbitTest, TheOffsetIsTurnedWithTheCamera) {
    Garage g(kGamePlay, [](garageOrbit& o) {
        o.defaultAngle = {0.0f, 90.0f, 0.0f};
        o.offset = {0.0f, 2.0f, 1.0f};
    });
    g.f.frames(1);
    // Yawed a quarter turn: behind is -x; the offset's forward part turns with it.
    const Vec3 expected(-9.0f, 2.0f, 0.0f);
    EXPECT_LT(glm::length(g.camera().localPosition() - expected), 1e-4f);
    EXPECT_GT(glm::dot(g.camera().forward(), engine::kVec3Right), 0.999f) << "facing +x";
}

}  // namespace
}  // namespace velmoro
