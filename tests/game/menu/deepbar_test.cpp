// deepbar: up to world height 0.5 for the first 3 s, then down to -0.45 and back every 7.5 s at
// 0.5 units a second, held while the game is paused.
#include "game/menu/deepbar.h"

#include <gtest/gtest.h>

#include "tests/game/game_world_fixture.h"

namespace velmoro {
namespace {

// A bar placed at height 1, away from the origin in x and z.
struct BarWorld : testing::GameWorldFixture {
    BarWorld() {
        engine::SceneObject& object = world.createObject("Bar");
        object.transform().setPosition({2.0f, 1.0f, -3.0f});
        bar = &object.addComponent<deepbar>();
    }
    float height() const { return bar->transform().position().y; }
    deepbar* bar = nullptr;
};

TEST(deepbarTest, RisesFirstThenSinksAndRisesEverySevenAndAHalfSeconds) {
    struct Sample {
        double at;  // s since the start
        float height;
        const char* what;
    };
    const Sample samples[] = {
        {0.5, 0.75f, "moving down to the raised height"},
        {1.2, 0.5f, "reached after 1 s"},
        {2.95, 0.5f, "resting there until 3 s"},
        {3.95, 0.025f, "sinking for 0.95 s"},
        {4.95, -0.45f, "sunk after 1.9 s"},
        {10.45, -0.45f, "resting sunk"},
        {11.45, 0.025f, "rising 7.5 s after it began sinking"},
        {12.45, 0.5f, "raised again"},
        {18.45, 0.275f, "sinking again 7.5 s later"},
    };
    BarWorld f;
    for (const Sample& s : samples) {
        f.advance(s.at - f.world.time().unscaledTime());
        EXPECT_NEAR(f.height(), s.height, 0.01f) << s.what;
        EXPECT_FLOAT_EQ(f.bar->transform().position().x, 2.0f) << s.what;
        EXPECT_FLOAT_EQ(f.bar->transform().position().z, -3.0f) << s.what;
    }
    EXPECT_EQ(f.bar->upV, engine::Vec3(2.0f, 0.5f, -3.0f));
    EXPECT_EQ(f.bar->downV, engine::Vec3(2.0f, -0.45f, -3.0f));
}

TEST(deepbarTest, APausedGameHoldsTheBarAndItsCycle) {
    BarWorld f;
    f.advance(3.5);
    const float sinking = f.height();
    f.world.time().setTimeScale(0.0f);
    f.advance(20.0);
    EXPECT_FLOAT_EQ(f.height(), sinking);
    EXPECT_FALSE(f.bar->isUp);
    f.world.time().setTimeScale(1.0f);
    // 7.5 s of play after the turn at 3 s, it turns up again.
    f.advance(6.9);
    EXPECT_FALSE(f.bar->isUp);
    f.advance(0.2);
    EXPECT_TRUE(f.bar->isUp);
}

}  // namespace
}  // namespace velmoro
