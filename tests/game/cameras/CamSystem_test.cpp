// The camera mounts: handing the car out, switching the level camera between mounts with its
// half second of snapping, and the index stored under "CMD".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/progress/pref_keys.h"
#include "tests/game/cameras/cameras_fixture.h"

namespace velmoro {
namespace {

using testing::CamerasFixture;

// A level manager, a car, a camera system over mounts named A, B, ... (each following with a
// CameraFollow of its own unless listed as bare) and the level camera, following mount A.
struct MountedLevel {
    explicit MountedLevel(int mountCount, std::vector<int> bareMounts = {}) {
        f.levelManager();
        car = &f.car({0.0f, 0.0f, 0.0f});
        engine::SceneObject& holder = f.world.createObject("Cameras");
        holder.setActive(false);
        system = &holder.addComponent<CamSystem>();
        for (int i = 0; i < mountCount; ++i) {
            engine::SceneObject& mount =
                f.world.createObject(std::string(1, static_cast<char>('A' + i)), &holder);
            if (std::find(bareMounts.begin(), bareMounts.end(), i) == bareMounts.end()) {
                mount.addComponent<CameraFollow>();
            }
            system->cams.emplace_back(mount);
        }
        holder.setActive(true);
        level = &f.chaseCamera(&system->cams[0]->transform());
    }

    CameraFollow* mountFollow(int i) const { return system->cams[i]->getComponent<CameraFollow>(); }

    CamerasFixture f;
    engine::SceneObject* car = nullptr;
    CamSystem* system = nullptr;
    CameraFollow* level = nullptr;
};

TEST(CamSystemTest, TheCarGoesToEveryMountThatFollowsAndIsRemembered) {
    MountedLevel m(3, {1});
    EXPECT_EQ(CamSystem::Instance.get(), m.system);
    m.system->Target(&m.car->transform());
    EXPECT_EQ(m.system->Target(), &m.car->transform());
    EXPECT_EQ(m.mountFollow(0)->target.get(), &m.car->transform());
    EXPECT_EQ(m.mountFollow(1), nullptr) << "a bare mount is left alone";
    EXPECT_EQ(m.mountFollow(2)->target.get(), &m.car->transform());
    EXPECT_EQ(m.level->target.get(), &m.system->cams[0]->transform()) << "not a mount";
}

TEST(CamSystemTest, NextCamWrapsStoresTheIndexUnderCmdAndNamesTheMount) {
    struct Row {
        int mounts;
        int startIndex;
        int nextIndex;
        const char* name;
    };
    const Row rows[] = {
        {2, 1, 0, "A"},  // past the last: the first
        {2, 0, 1, "B"},
        {3, 1, 2, "C"},
        {1, 0, 0, "A"},  // a single mount stays
    };
    for (const Row& row : rows) {
        MountedLevel m(row.mounts);
        m.system->camIndex = row.startIndex;
        EXPECT_EQ(m.system->NextCam(), row.name) << row.startIndex;
        EXPECT_EQ(m.system->camIndex, row.nextIndex);
        EXPECT_EQ(m.system->GetActiveName(), row.name);
        EXPECT_EQ(m.f.prefs.getInt(kCmdKey, -1), row.nextIndex);
        EXPECT_EQ(m.level->target.get(), &m.system->cams[row.nextIndex]->transform());
    }
}

TEST(CamSystemTest, ASwitchSnapsForHalfAScaledSecondAndASecondSwitchStartsItAgain) {
    MountedLevel m(2);
    m.f.steps(1);
    EXPECT_FLOAT_EQ(m.level->smoothing, 0.2f) << "the scene's value until the first switch";
    m.system->NextCam();
    EXPECT_FLOAT_EQ(m.level->smoothing, 0.0f);
    m.f.steps(15);  // 0.3 s
    EXPECT_FLOAT_EQ(m.level->smoothing, 0.0f);
    m.system->SetCamIndex(0);
    m.f.steps(15);  // 0.6 s after the first switch, 0.3 s after the second
    EXPECT_FLOAT_EQ(m.level->smoothing, 0.0f);
    m.f.world.time().setTimeScale(0.0f);
    m.f.frames(60);  // a paused second does not count
    EXPECT_FLOAT_EQ(m.level->smoothing, 0.0f);
    m.f.world.time().setTimeScale(1.0f);
    m.f.steps(11);
    EXPECT_FLOAT_EQ(m.level->smoothing, 0.5f);
}

TEST(CamSystemTest, TheLevelCameraAsAMountFollowsTheCarAndBadIndicesChangeNothing) {
    MountedLevel m(2);
    // The level camera itself is the third mount.
    m.system->cams.emplace_back(m.level->object());
    m.system->Target(&m.car->transform());
    EXPECT_EQ(m.system->SetCamIndex(2), "Chase Camera");
    EXPECT_EQ(m.level->target.get(), &m.car->transform()) << "never itself";

    for (const int bad : {-1, 3, 99}) {
        EXPECT_EQ(m.system->SetCamIndex(bad), "") << bad;
        EXPECT_EQ(m.system->camIndex, 2) << bad;
        EXPECT_EQ(m.f.prefs.getInt(kCmdKey, -1), 2) << bad;
    }
}

TEST(CamSystemTest, WithoutALevelCameraASwitchStillMovesTheIndex) {
    CamerasFixture f;
    engine::SceneObject& holder = f.world.createObject("Cameras");
    auto& system = holder.addComponent<CamSystem>();
    system.cams = {f.world.createObject("A"), f.world.createObject("B")};
    EXPECT_EQ(system.NextCam(), "B");
    f.advance(1.0);
    EXPECT_EQ(f.prefs.getInt(kCmdKey, -1), 1);
    system.cams.clear();
    EXPECT_EQ(system.NextCam(), "") << "no mounts";
    EXPECT_EQ(system.GetActiveName(), "");
}

}  // namespace
}  // namespace velmoro
