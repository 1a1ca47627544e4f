// Scene loads at the end of the frame, and objects kept across them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "recording.h"

namespace velmoro::engine::testing {
namespace {

using ::testing::ElementsAre;

// Two scenes built in code: each makes one object with a recorder named after the scene.
class TwoScenes final : public SceneSource {
  public:
    int sceneCount() const override { return 2; }
    std::optional<std::string> sceneName(int index) const override {
        if (index == 0) return "Menu";
        if (index == 1) return "Level";
        return std::nullopt;
    }
    std::optional<int> sceneIndex(std::string_view name) const override {
        if (name == "Menu") return 0;
        if (name == "Level") return 1;
        return std::nullopt;
    }
    void populate(World& world, int index) override {
        // Thrown before an object is made, so a failed load leaves nothing half built behind.
        if (isBroken) throw SceneDataError("level.json: object 'X': broken on purpose");
        // Built in the staging space so that the label is in place before the first callback;
        // awake comes with commitStaged and already logs the scene's name.
        SceneObject& root = world.createObject(*sceneName(index), nullptr, ObjectSpace::Staging);
        root.addComponent<Recorder>().label = *sceneName(index);
        // Read while the scene is being built, before commitStaged. The test expects the new name
        // here, so the world must switch its active scene before it calls populate.
        sceneSeenInAwake = world.activeSceneName();
        world.commitStaged(root);
    }
    SceneObject& templateRoot(World&, std::string_view path) override {
        throw SceneDataError(std::string("no template ") + std::string(path));
    }
    bool isBroken = false;
    std::string sceneSeenInAwake;
};

class SceneLoadTest : public ::testing::Test, public WorldFixture {
  protected:
    SceneLoadTest() { world.setSceneSource(&scenes); }
    TwoScenes scenes;
};

TEST_F(SceneLoadTest, LoadsAtTheEndOfTheFrameAndKeepsSurvivors) {
    world.loadSceneNow(0);
    EXPECT_EQ(world.activeSceneName(), "Menu");
    SceneObject& manager = world.createObject("AdManager");
    recorder(manager, "manager");
    world.keepAcrossSceneLoads(manager);
    ticks(1);
    calls.take();

    world.loadScene("Level");
    EXPECT_EQ(world.activeSceneName(), "Menu") << "nothing changes before the end of the frame";
    EXPECT_TRUE(world.isSceneLoadPending());
    ticks(1);
    // Menu plays out its whole frame, is taken down, and only then does Level awake. The manager
    // gets no onDisable, and Level has no start until the next frame.
    EXPECT_THAT(calls.take(), ElementsAre("Menu.update", "manager.update", "Menu.lateUpdate",
                                          "manager.lateUpdate", "Menu.onDisable", "Menu.onDestroy",
                                          "Level.awake", "Level.onEnable"));
    EXPECT_EQ(world.activeSceneName(), "Level");
    EXPECT_EQ(world.activeSceneIndex(), 1);
    EXPECT_EQ(scenes.sceneSeenInAwake, "Level");
    EXPECT_NE(world.find("AdManager"), nullptr);
    EXPECT_EQ(world.find("Menu"), nullptr);
}

TEST_F(SceneLoadTest, ABrokenSceneEndsTheRunWithItsMessage) {
    world.loadSceneNow(0);
    scenes.isBroken = true;
    // This call only queues the load; populate throws at the end of the frame, where the world
    // turns the exception into a fatal error and a request to quit.
    world.loadScene(1);
    frames(1);
    ASSERT_TRUE(world.fatalError().has_value());
    EXPECT_NE(world.fatalError()->find("broken on purpose"), std::string::npos);
    EXPECT_TRUE(world.isQuitRequested());
}

TEST_F(SceneLoadTest, UnknownScenesAreRefused) {
    // The immediate load reports an unknown scene by throwing, whereas the queued one returns
    // normally and leaves nothing pending.
    EXPECT_THROW(world.loadSceneNow(7), SceneDataError);
    world.loadScene("Nowhere");
    EXPECT_FALSE(world.isSceneLoadPending());
}

}  // namespace
}  // namespace velmoro::engine::testing
