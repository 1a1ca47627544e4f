// Inro: the scene one build index above opens after loadingTime, with the loading bar filling
// over the wait; and the game's own intro scene.
#include "game/menu/Inro.h"

#include <gtest/gtest.h>

#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "tests/game/cameras/code_scenes.h"
#include "tests/game/game_world_fixture.h"

namespace velmoro {
namespace {

TEST(InroTest, OpensTheNextSceneAfterLoadingTimeWhileItsBarFills) {
    struct Row {
        int scene;
        float loadingTime;  // 0: the default
        float wait;         // s until the next scene
    };
    const Row rows[] = {
        {0, 0.0f, 8.0f},  // the intro opens the menu after 8 s
        {1, 2.5f, 2.5f},  // any scene opens the one above it
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scene);
        testing::GameWorldFixture f;
        testing::CodeScenes scenes(f.content);
        f.world.setSceneSource(&scenes);
        engine::Slider* bar = nullptr;
        const auto intro = [&](engine::World& w) {
            bar = &w.createObject("Bar").addComponent<engine::Slider>();
            bar->setRange(0.0f, 200.0f);
            auto& inro = w.createObject("Intro").addComponent<Inro>();
            if (row.loadingTime > 0.0f) inro.loadingTime = row.loadingTime;
            inro.loadingBar = bar;
        };
        const auto empty = [](engine::World&) {};
        scenes.set(0, "Intro", row.scene == 0 ? testing::CodeScenes::Build(intro) : empty);
        scenes.set(1, "MainMenu", row.scene == 1 ? testing::CodeScenes::Build(intro) : empty);
        scenes.set(2, "GamePlay", empty);

        f.loadScene(row.scene);
        f.frames(1);
        EXPECT_NEAR(bar->value(), 0.0f, 1.0f);
        f.advance(row.wait / 2.0f);
        EXPECT_NEAR(bar->value(), 100.0f, 1.0f) << "half the wait: half the bar";
        f.advance(row.wait / 2.0f - 0.05f);
        EXPECT_EQ(f.world.activeSceneIndex(), row.scene);
        EXPECT_GT(bar->value(), 195.0f);
        f.advance(0.1);
        EXPECT_EQ(f.world.activeSceneIndex(), row.scene + 1);
    }
}

TEST(InroTest, TheGamesIntroShowsTheTitleAndTheLoadingBarAndStartsTheAdManager) {
    testing::GameWorldFixture f;
    f.loadScene(0);
    f.frames(1);
    const Inro* inro = f.world.findComponent<Inro>();
    ASSERT_NE(inro, nullptr);
    EXPECT_FLOAT_EQ(inro->loadingTime, 8.0f);
    ASSERT_NE(inro->loadingBar.get(), nullptr);
    bool hasTitle = false;
    for (const engine::Text* text : f.world.findComponents<engine::Text>()) {
        hasTitle = hasTitle || text->text == "Velmoro";
    }
    EXPECT_TRUE(hasTitle);
    EXPECT_NE(_ads_manager::instance.get(), nullptr);

    // Short of the 8 s: the menu may not be there to open.
    f.advance(4.0);
    EXPECT_NEAR(inro->loadingBar->normalizedValue(), 0.5f, 0.01f);
    f.advance(3.5);
    EXPECT_NEAR(inro->loadingBar->normalizedValue(), 0.94f, 0.01f);
    EXPECT_EQ(f.world.activeSceneIndex(), 0);
    EXPECT_FALSE(f.world.fatalError().has_value());
}

}  // namespace
}  // namespace velmoro
