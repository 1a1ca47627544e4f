// The camera choice: one object of the list shown, restored from "CAM" and stored on a switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/cameras/CamSelecter.h"
#include "game/progress/pref_keys.h"
#include "tests/game/cameras/cameras_fixture.h"

namespace velmoro {
namespace {

using testing::CamerasFixture;

// The index of the one object shown, or -1 when none or several are.
int shownIndex(const CamSelecter& selecter) {
    int shown = -1;
    for (std::size_t i = 0; i < selecter.camList.size(); ++i) {
        if (!selecter.camList[i]->activeSelf()) continue;
        if (shown != -1) return -1;
        shown = static_cast<int>(i);
    }
    return shown;
}

TEST(CamSelecterTest, ShowsTheStoredChoiceAndNextCamShowsAndStoresTheNextOne) {
    struct Row {
        int cameras;
        int stored;  // under "CAM" before the scene starts; -1: nothing stored
        int shownAtStart;
        int shownAfterNext;
    };
    const Row rows[] = {
        {2, -1, 0, 1},                // nothing stored: the first
        {2, 1, 1, 0},                 // the last wraps to the first
        {3, 1, 1, 2},  {1, 0, 0, 0},  // a single camera stays, and 0 is stored
        {2, 5, 0, 1},                 // stored when the list was longer: the first
        {2, -3, 0, 1},                // a negative index: the first
    };
    for (const Row& row : rows) {
        CamerasFixture f;
        if (row.stored != -1) f.prefs.setInt(kCamKey, row.stored);
        engine::SceneObject& holder = f.world.createObject("Selecter");
        holder.setActive(false);
        auto& selecter = holder.addComponent<CamSelecter>();
        for (int i = 0; i < row.cameras; ++i) {
            selecter.camList.emplace_back(f.world.createObject("Cam " + std::to_string(i)));
        }
        holder.setActive(true);
        f.frames(1);
        EXPECT_EQ(shownIndex(selecter), row.shownAtStart) << row.stored;
        selecter.CamSelectButton__ChangeCam();
        EXPECT_EQ(shownIndex(selecter), row.shownAfterNext) << row.stored;
        EXPECT_EQ(f.prefs.getInt(kCamKey, -1), row.shownAfterNext) << row.stored;
    }
}

TEST(CamSelecterTest, AnEmptyListStoresTheFirstIndex) {
    CamerasFixture f;
    auto& selecter = f.world.createObject("Selecter").addComponent<CamSelecter>();
    f.frames(1);
    selecter.NextCam();
    EXPECT_EQ(f.prefs.getInt(kCamKey, -1), 0);
}

}  // namespace
}  // namespace velmoro
