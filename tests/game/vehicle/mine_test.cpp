// Mines: the player's car entering one fails the level in any state, shows the blast and stops
// the chase camera; anything else entering it is ignored.
#include <gtest/gtest.h>

#include "game/vehicle/mine.h"
#include "vehicle_fixture.h"

namespace velmoro::testing {
namespace {

// A mine as levels hold it: the trigger at child 0, its solid, and the blast at child 2.
struct Mine {
    engine::SceneObject* trigger = nullptr;
    engine::SceneObject* blast = nullptr;
};

// Creation order sets the child positions: trigger first, solid second, blast third. A new child
// placed before the blast would shift it. The trigger reaches 1 m from the centre along x and z
// and 1 m up, well beyond the small solid.
Mine buildMine(VehicleFixture& f, const engine::Vec3& at) {
    engine::SceneObject& root = f.world.createObject("Mine_1");
    root.transform().setPosition(at);
    Mine m;
    m.trigger = &f.trigger("mine_trigger", {0.0f, 0.5f, 0.0f}, {2.0f, 1.0f, 2.0f}, &root);
    m.trigger->addComponent<mine>();
    f.solid("mine_body", {0.0f, 0.05f, 0.0f}, {0.6f, 0.1f, 0.6f}, &root).setTag("mine");
    m.blast = &f.world.createObject("Blast", &root);
    m.blast->setActive(false);
    return m;
}

TEST(MineTest, PlayerEnteringFailsInAnyState) {
    struct Case {
        const char* what;
        const char* enteringTag;
        bool isCompleted;
        bool isFailed;
        bool isFailing;
    };
    // The last row differs from the first only in the case of the tag's first letter, so the tag
    // comparison must be case-sensitive.
    const Case cases[] = {
        {"the player's car", "Player", false, false, true},
        {"after a completion", "Player", true, false, true},
        {"after a failure", "Player", false, true, true},
        {"a loose box", "Untagged", false, false, false},
        {"another car", "player", false, false, false},
    };
    for (const Case& k : cases) {
        VehicleFixture f;
        engine::SceneObject& hud = f.world.createObject("HUD");
        // 30 m from the spawn point, so the car cannot reach the trigger itself and the entry
        // delivered by hand is the only one.
        Mine m = buildMine(f, {0.0f, 0.0f, 30.0f});
        f.floor();
        f.startLevel(0, {0.0f, 0.02f, 0.0f}, [&](GameManager& g) { g._HUD = &hud; });
        engine::SceneObject& camera = f.levelCamera({0.0f, 3.0f, -8.0f});
        engine::SceneObject& box =
            f.world.createObject("Box").addComponent<engine::BoxCollider>().object();
        box.setTag(k.enteringTag);
        f.frames(1);
        GameManager& manager = *GameManager::_instance;
        // Set after the level has started and run a frame, so the start-up cannot overwrite them.
        manager.isCompleted = k.isCompleted;
        manager.isFailed = k.isFailed;
        // The box only supplies the collider and tag. The body checked below belongs to the
        // spawned car, so the mine must stop the player's car rather than whatever entered.
        engine::World::deliverTriggerEnter(*m.trigger->getComponent<mine>(),
                                           *box.getComponent<engine::Collider>());
        EXPECT_EQ(manager.isFailed, k.isFailed || k.isFailing) << k.what;
        // In the row that starts failed, isFailed proves nothing; the hidden HUD shows that the
        // failure ran again.
        EXPECT_EQ(!hud.activeSelf(), k.isFailing) << k.what;
        EXPECT_EQ(m.blast->activeSelf(), k.isFailing) << k.what;
        EXPECT_EQ(f.body().isKinematic(), k.isFailing) << k.what;
        EXPECT_EQ(camera.getComponent<CameraFollow>()->enabled(), !k.isFailing) << k.what;
    }
}

TEST(MineTest, DrivingOntoAMineBlowsUpWithoutBringingTheBannerBack) {
    VehicleFixture f;
    f.adsWithBanner();
    // The trigger's near face is at z = 7, straight ahead of a car that spawns at the origin
    // facing +z.
    Mine m = buildMine(f, {0.0f, 0.0f, 8.0f});
    f.floor();
    f.startLevel();
    GameManager::isDesktopMode = false;
    GameManager::accelerate = true;
    GameManager& manager = *GameManager::_instance;
    // At 1/60 s a frame this allows 5 s of driving. Leaving the loop on the failing frame means
    // the blast and the frozen body are checked at once, not after a delay.
    for (int i = 0; i < 300 && !manager.isFailed; ++i) f.frames(1);
    ASSERT_TRUE(manager.isFailed);
    EXPECT_TRUE(m.blast->activeSelf());
    EXPECT_TRUE(f.body().isKinematic());
    // A further second gives a late banner time to appear.
    f.advance(1.0);
    EXPECT_FALSE(f.isBannerShown());
}

}  // namespace
}  // namespace velmoro::testing
