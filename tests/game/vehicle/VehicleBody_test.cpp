// The car's contact rules: the tagging of the level by names, the trigger rules in their order,
// the tutorial markers, failure on touching a solid with its flash, and the end-of-level camera.
#include <memory>

#include <gtest/gtest.h>

#include "engine/physics/animator.h"
#include "game/progress/pref_keys.h"
#include "game/vehicle/VehicleBody.h"
#include "vehicle_fixture.h"

namespace velmoro::testing {
namespace {

// The tests build a small level of named or tagged solids and triggers, spawn the car in it, and
// then touch, enter or drive into them. Results are read from the level manager's flags, the
// renderers, the animators and the camera. Objects that are to be tagged by name must exist before
// startLevel, because the tagging belongs to the car's set-up. Tests that set isCompleted or
// isFailed by hand do so after the first frame, on the manager that the car's rules consult.
engine::SceneObject* childOf(engine::SceneObject& parent, int index) {
    engine::Transform* child = parent.transform().child(index);
    return child != nullptr ? &child->object() : nullptr;
}

// The cube's data is copied before it is renamed, so the name stays with this one mesh. The
// tagging reads mesh names as well as object names, as the "Gate" case shows.
engine::MeshHandle meshNamed(const std::string& name) {
    auto mesh = std::make_shared<engine::MeshData>(*engine::makeCube());
    mesh->name = name;
    return mesh;
}

TEST(VehicleBodyTest, CarSetUpTagsTheLevelByNames) {
    struct Case {
        const char* name;
        const char* parent;  // nullptr: a root
        const char* mesh;
        const char* sceneTag;
        bool isActive;
        bool hasMesh;
        const char* tag;  // after the car's set-up
    };
    // The parent decides for the stands: under "Animated_Barrier_2" one becomes an obstacle, under
    // "Barrier_Base" a hurdle. An object name that matches comes before the mesh name:
    // "Finish_Plane" and "Gate" share the mesh "Finish_line", yet only "Gate" ends up as "Finish".
    const Case cases[] = {
        {"ramp_03", nullptr, "Cube", "Untagged", true, true, "hurdle"},
        {"stand_left", "Animated_Barrier_2", "Cube", "Untagged", true, true, "obstacle"},
        {"stand_right", "Barrier_Base", "Cube", "Untagged", true, true, "hurdle"},
        {"stand", nullptr, "Cube", "Untagged", true, true, "hurdle"},  // no parent: not a barrier's
        {"Upper_wall", nullptr, "Cube", "Untagged", true, true, "Untagged"},  // "up" is lower case
        {"Upper_wall_2", nullptr, "Cube", "mine", true, true, "mine"},
        {"container_red", nullptr, "Cube", "Untagged", true, true, "hurdle"},
        {"Ground_Plane", nullptr, "Cube", "Untagged", true, true, "hurdle"},
        {"jump_pad", nullptr, "Cube", "Untagged", true, true, "hurdle"},
        {"pickup_zone", nullptr, "Cube", "Untagged", true, true, "hurdle"},
        {"ramp_fixed", nullptr, "Cube", "obstacle", true, true, "obstacle"},  // obstacles stay
        {"Finish_Plane", nullptr, "Finish_line", "Untagged", true, true, "hurdle"},  // name wins
        {"Gate", nullptr, "Finish_line", "Untagged", true, true, "Finish"},
        {"wall", nullptr, "Cube", "Untagged", true, true, "Untagged"},
        {"Crate", nullptr, "Cube", "Collision", true, true, "Collision"},
        {"ramp_hidden", nullptr, "Cube", "Untagged", false, true, "Untagged"},  // not active
        {"ramp_collider", nullptr, "", "Untagged", true, false, "Untagged"},    // no mesh filter
    };
    VehicleFixture f;
    std::vector<engine::SceneObject*> objects;
    for (const Case& k : cases) {
        engine::SceneObject* parent = nullptr;
        // The parent gets no mesh filter, so it is not itself a candidate for tagging, just like
        // "ramp_collider".
        if (k.parent != nullptr) parent = &f.world.createObject(k.parent);
        engine::SceneObject& o = f.world.createObject(k.name, parent);
        o.setTag(k.sceneTag);
        if (k.hasMesh) o.addComponent<engine::MeshFilter>().mesh = meshNamed(k.mesh);
        o.setActive(k.isActive);
        objects.push_back(&o);
    }
    f.floor();
    f.startLevel();
    f.frames(1);
    // All cases live in one world and are tagged by a single set-up; objects[i] belongs to
    // cases[i] because they were pushed in table order.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i]->tag(), cases[i].tag) << cases[i].name;
    }
    // The car's own parts are seen too; none of their names makes them safe.
    EXPECT_EQ(f.car().object().tag(), "Player");
    // This must stop the test when the part is missing, since the next line dereferences the same
    // lookup.
    ASSERT_NE(f.car().transform().find("Body/Body_Lower"), nullptr);
    EXPECT_EQ(f.car().transform().find("Body/Body_Lower")->object().tag(), "Untagged");
}

// The tutorial's HUD pages 0..4 (page 0 shown) and its three markers, brake first.
struct Tutorial {
    engine::SceneObject* pages = nullptr;
    engine::SceneObject* markers = nullptr;
    engine::SceneObject* lift = nullptr;
};

// The order of creation matters: pages and markers are later found by child index, with brake 0,
// steer 1 and camera 2. Only the brake marker starts active, because entering one marker reveals
// the next. They stand 8 m apart along z, in the order the car reaches them.
Tutorial buildTutorial(VehicleFixture& f, bool isShown) {
    Tutorial t;
    t.pages = &f.world.createObject("HUD_Tut");
    for (int i = 0; i < 5; ++i) {
        f.world.createObject("Page" + std::to_string(i), t.pages).setActive(i == 0);
    }
    // Hiding the parent leaves each page's own flag alone, so page 0 still reports activeSelf as
    // true when the HUD is hidden.
    t.pages->setActive(isShown);
    t.markers = &f.world.createObject("Markers");
    f.trigger("brake_marker", {0.0f, 1.0f, 8.0f}, {4.0f, 2.0f, 1.0f}, t.markers);
    f.trigger("steer_marker", {0.0f, 1.0f, 16.0f}, {4.0f, 2.0f, 1.0f}, t.markers).setActive(false);
    f.trigger("camera_marker", {0.0f, 1.0f, 24.0f}, {4.0f, 2.0f, 1.0f}, t.markers).setActive(false);
    return t;
}

TEST(VehicleBodyTest, TriggerRulesInTheirOrder) {
    struct Case {
        const char* trigger;
        bool isCompleted;  // before
        bool isFailed;
        bool isTutorialShown;
        bool isCompletedNow;  // Complete ran
        bool isLiftMoving;
        bool isFrozen;    // time scale 0
        int pageShown;    // -1: none newly shown
        int markerShown;  // the sibling marker shown next; -1: none
        bool isMarkerHidden;
    };
    // The finish rule is tried first. "Lift_Finish" completes an open level and leaves the lift
    // still; with the level already completed, the same name gets through to the lift rule and
    // starts it. "brake_Finish" completes the level even with the tutorial shown, so the brake
    // page stays hidden.
    const Case cases[] = {
        {"Finish", false, false, false, true, false, false, -1, -1, false},
        {"Finish", false, true, false, true, false, false, -1, -1, false},   // after a failure too
        {"Finish", true, false, false, false, false, false, -1, -1, false},  // once only
        {"Lift_Finish", false, false, false, true, false, false, -1, -1, false},  // finish first
        {"Lift_Finish", true, false, false, false, true, false, -1, -1, false},
        {"brake_Finish", false, false, true, true, false, false, -1, -1, false},
        {"brake_marker", false, false, true, false, false, true, 1, 1, true},
        {"brake_marker", false, false, false, false, false, false, -1, -1, false},  // HUD hidden
        {"steer_marker", false, false, true, false, false, true, 4, 2, true},
        {"camera_marker", false, false, true, false, false, true, 3, -1, true},
        {"camera_marker", false, false, false, false, false, false, -1, -1, false},
        {"Wall_zone", false, false, true, false, false, false, -1, -1, false},
    };
    for (const Case& k : cases) {
        // A new world for each row keeps a frozen clock or a pending delayed call from reaching
        // the next row.
        VehicleFixture f;
        Tutorial t = buildTutorial(f, k.isTutorialShown);
        engine::SceneObject* entered = f.world.findPath(std::string("Markers/") + k.trigger);
        // A name that is not among the markers gets a trigger of its own at z = 30, beyond the
        // last marker at 24.
        if (entered == nullptr)
            entered = &f.trigger(k.trigger, {0.0f, 1.0f, 30.0f}, {4.0f, 2.0f, 1.0f});
        // The steer and camera markers are built inactive and have to be switched on before the
        // car can enter them.
        entered->setActive(true);
        // Every row gets a switched-off animator, so the table also shows that the rules other
        // than the lift's leave it off.
        auto& lift = entered->addComponent<engine::Animator>();
        lift.setEnabled(false);
        f.floor();
        f.startLevel(0, {0.0f, 0.02f, 0.0f}, [&](GameManager& m) { m._HUD_Tut = t.pages; });
        f.frames(1);
        GameManager& manager = *GameManager::_instance;
        manager.isCompleted = k.isCompleted;
        manager.isFailed = k.isFailed;
        // Both pedals are static and are pressed anew for each row; otherwise a release in one row
        // would carry over into the next.
        GameManager::accelerate = true;
        GameManager::brake = true;

        f.enter(*entered);
        const std::string what = std::string(k.trigger) + (k.isCompleted ? " completed" : "") +
                                 (k.isFailed ? " failed" : "") +
                                 (k.isTutorialShown ? " with the tutorial" : "");
        EXPECT_EQ(manager.isCompleted, k.isCompleted || k.isCompletedNow) << what;
        // The flag alone cannot show a second completion, as it is already true in the rows that
        // start completed. The pending delayed calls tell whether Complete ran this time.
        EXPECT_EQ(manager.isInvoking("CompleteDelay"), k.isCompletedNow) << what;
        EXPECT_EQ(f.car().getComponent<VehicleBody>()->isInvoking("CompleteAd"), k.isCompletedNow)
            << what;
        EXPECT_EQ(lift.enabled(), k.isLiftMoving) << what;
        EXPECT_EQ(f.world.time().timeScale() == 0.0f, k.isFrozen) << what;
        for (int page = 1; page < 5; ++page) {
            EXPECT_EQ(childOf(*t.pages, page)->activeSelf(), page == k.pageShown)
                << what << ", page " << page;
        }
        // Page 0 gives way to page 1 alone. "brake_marker" freezes with page 1, so page 0 must be
        // off; "steer_marker" freezes with page 4, so page 0 must still be on.
        EXPECT_EQ(childOf(*t.pages, 0)->activeSelf(), !k.isFrozen || k.pageShown != 1) << what;
        if (k.markerShown >= 0) {
            EXPECT_TRUE(childOf(*t.markers, k.markerShown)->activeSelf()) << what;
        }
        EXPECT_EQ(entered->activeSelf(), !k.isMarkerHidden) << what;
        EXPECT_EQ(GameManager::accelerate, !k.isFrozen) << what;  // the pedals let go
        EXPECT_EQ(GameManager::brake, !k.isFrozen) << what;
    }
}

TEST(VehicleBodyTest, DrivingThroughTheTutorialStopsAtEachMarker) {
    VehicleFixture f;
    Tutorial t = buildTutorial(f, true);
    f.floor();
    f.startLevel(0, {0.0f, 0.02f, 0.0f}, [&](GameManager& m) { m._HUD_Tut = t.pages; });
    GameManager::isDesktopMode = false;
    // Indexed by marker, not in page order: brake opens page 1, steer page 4 and camera page 3.
    const int pages[] = {1, 4, 3};
    for (int marker = 0; marker < 3; ++marker) {
        // Pressed again on each leg, because the stop at a marker releases the pedal.
        GameManager::accelerate = true;
        // The loop ends on the frame that freezes time. The limit of 600 frames keeps a car that
        // never arrives from hanging the test, and the assertion below then names the marker.
        for (int i = 0; i < 600 && f.world.time().timeScale() > 0.0f; ++i) f.frames(1);
        ASSERT_EQ(f.world.time().timeScale(), 0.0f) << "marker " << marker;
        EXPECT_TRUE(childOf(*t.pages, pages[marker])->activeSelf()) << "marker " << marker;
        EXPECT_FALSE(childOf(*t.markers, marker)->activeSelf()) << "marker " << marker;
        EXPECT_FALSE(GameManager::accelerate);
        // Frozen: nothing moves until the page's control resumes play.
        const engine::Vec3 at = f.carTransform().position();
        f.advance(1.0);
        EXPECT_EQ(f.carTransform().position(), at);
        // Without resuming here, the next leg's loop would see a time scale of 0 and end at once,
        // still at the old marker.
        GameManager::_instance->timescale(1);
    }
    EXPECT_FALSE(GameManager::_instance->isFailed);
}

TEST(VehicleBodyTest, CollisionRuleByTagAndState) {
    struct Case {
        const char* tag;
        bool isCompleted;
        bool isFailed;
        bool isFailing;
    };
    // A "Finish" tag protects nothing when the object is solid: it counts only for triggers.
    // "hurdle" and "mine" are the two tags here that the car may touch in an open level.
    const Case cases[] = {
        {"Untagged", false, false, true}, {"obstacle", false, false, true},
        {"Finish", false, false, true},   {"Collision", false, false, true},
        {"hurdle", false, false, false},  {"mine", false, false, false},
        {"Untagged", true, false, false},  // completed: touching is safe
        {"Untagged", false, true, false},  // already failed: nothing more
    };
    for (const Case& k : cases) {
        VehicleFixture f;
        engine::SceneObject& hud = f.world.createObject("HUD");
        f.floor();
        f.startLevel(0, {0.0f, 0.02f, 0.0f}, [&](GameManager& m) { m._HUD = &hud; });
        engine::SceneObject& wall = f.solid("Wall", {0.0f, 1.0f, 20.0f}, {4.0f, 2.0f, 1.0f});
        // The tag is set by hand after the car has been spawned, so the row tests the contact rule
        // apart from the tagging by names.
        wall.setTag(k.tag);
        f.frames(1);
        GameManager& manager = *GameManager::_instance;
        manager.isCompleted = k.isCompleted;
        manager.isFailed = k.isFailed;
        f.touch(wall);
        const std::string what = std::string(k.tag) + (k.isCompleted ? " completed" : "") +
                                 (k.isFailed ? " failed" : "");
        // In the row that starts failed this flag is true either way. The HUD, the body and
        // prop_material show that no second failure ran.
        EXPECT_EQ(manager.isFailed, k.isFailed || k.isFailing) << what;
        EXPECT_EQ(!hud.activeSelf(), k.isFailing) << what;  // Fail hides the HUD
        EXPECT_EQ(f.body().isKinematic(), k.isFailing) << what;
        // The failure stores the wall's own material here, which the flash needs in order to put
        // it back.
        EXPECT_EQ(manager.prop_material == f.ownMaterial, k.isFailing) << what;
    }
}

TEST(VehicleBodyTest, HittingAWallFreezesTheCarFlashesTheWallAndStopsTheLevel) {
    VehicleFixture f;
    f.adsWithBanner();
    auto alert = std::make_shared<engine::Material>("alert");
    engine::SceneObject& failPanel = f.world.createObject("FailPanel");
    failPanel.setActive(false);
    engine::SceneObject& level = f.world.createObject("Level");
    engine::SceneObject& gate = f.world.createObject("Gate", &level);
    gate.setActive(false);
    auto& gateMotion = gate.addComponent<engine::Animator>();
    gate.setActive(true);
    engine::SceneObject& wall = f.solid("Wall", {0.0f, 1.0f, 6.0f}, {6.0f, 2.0f, 0.5f}, &gate);
    // The gate is the wall's parent, but the crane is tied to the wall only through the level. Its
    // stopped animator shows that the failure reaches the whole level and not just the object that
    // was hit.
    engine::SceneObject& crane = f.world.createObject("Crane", &level);
    auto& craneMotion = crane.addComponent<engine::Animator>();
    f.floor();
    f.startLevel(0, {0.0f, 0.02f, 0.0f}, [&](GameManager& m) {
        m.alert_material = alert;
        m._level_fail_panel = &failPanel;
    });
    GameManager& manager = *GameManager::_instance;
    // The level is handed over before the drive, since the crash stops the animators found under
    // it.
    manager.level_temp = &level;
    EXPECT_FALSE(f.isBannerShown());

    GameManager::isDesktopMode = false;
    GameManager::accelerate = true;
    // Stopping on the very frame of the failure lets the checks below see the first phase of the
    // flash, when the wall has just turned to the alert material.
    for (int i = 0; i < 300 && !manager.isFailed; ++i) f.frames(1);
    ASSERT_TRUE(manager.isFailed);
    auto& renderer = *wall.getComponent<engine::MeshRenderer>();
    EXPECT_EQ(manager.prop_material, f.ownMaterial);
    EXPECT_EQ(renderer.material, alert);
    EXPECT_TRUE(f.body().isKinematic());
    EXPECT_FALSE(gateMotion.enabled());
    EXPECT_FALSE(craneMotion.enabled());

    // The flash alternates: alert at the hit, the wall's own material 0.3 s later, alert again at
    // 0.6 s. The banner follows with a delay, absent at 0.3 s and present at 0.6 s.
    const engine::Vec3 frozenAt = f.carTransform().position();
    f.advance(0.3);
    EXPECT_EQ(renderer.material, f.ownMaterial);
    EXPECT_FALSE(f.isBannerShown());
    f.advance(0.3);
    EXPECT_EQ(renderer.material, alert);
    EXPECT_TRUE(f.isBannerShown());
    EXPECT_EQ(f.carTransform().position(), frozenAt);

    // The level manager shows the fail panel 3 s after the failure; the flash ends there,
    // with the wall in its own material.
    f.advance(2.6);
    // 0.3 + 0.3 + 2.6 puts this at 3.2 s after the hit, just past the panel's 3 s.
    ASSERT_TRUE(failPanel.activeSelf());
    // Two looks, at 3.7 s and 4.7 s, tell an ended flash from one that happens to be in its
    // own-material phase.
    f.advance(0.5);
    EXPECT_EQ(renderer.material, f.ownMaterial);
    f.advance(1.0);
    EXPECT_EQ(renderer.material, f.ownMaterial);
}

TEST(VehicleBodyTest, FailureCameraGlidesAboveTheCarAndLooksDown) {
    VehicleFixture f;
    f.floor();
    f.startLevel();
    engine::SceneObject& camera = f.levelCamera({0.0f, 3.0f, -8.0f});
    f.frames(1);
    GameManager& manager = *GameManager::_instance;
    ASSERT_EQ(manager._camera.get(), &camera.transform());
    auto* follow = camera.getComponent<CameraFollow>();
    // The follow script has to be running at first, or finding it disabled later would prove
    // nothing.
    ASSERT_TRUE(follow->enabled());

    f.touch(f.solid("Wall", {0.0f, 1.0f, 20.0f}, {4.0f, 2.0f, 1.0f}));
    // Taken after the touch: the failure has made the body kinematic, so the focus and the spot
    // derived from it stay put while the camera moves.
    const engine::Vec3 focus =
        f.car().getComponent<VehicleBody>()->body_mesh->transform().position();
    // The spot is not straight overhead. Its sideways offset is about 2.8 m for 7.5 m of height,
    // so the camera looks down some 21 degrees off the vertical.
    const engine::Vec3 spot = focus + engine::Vec3(2.0f, 7.5f, 2.0f);
    const float startDistance = glm::distance(camera.transform().position(), spot);
    f.advance(0.5);
    EXPECT_FALSE(follow->enabled());
    // The glide is tested as an approach: less than half the distance is left after 0.5 s, and
    // under 5 cm after 4.5 s.
    EXPECT_LT(glm::distance(camera.transform().position(), spot), 0.5f * startDistance);
    f.advance(4.0);
    EXPECT_LT(glm::distance(camera.transform().position(), spot), 0.05f);
    const engine::Vec3 toCar = glm::normalize(focus - camera.transform().position());
    // A dot product of 0.9999 between unit vectors allows an error of about 0.8 degrees.
    EXPECT_GT(glm::dot(camera.transform().forward(), toCar), 0.9999f);
}

TEST(VehicleBodyTest, CompletionCameraCirclesTheCarSlowingOnceThePanelShows) {
    VehicleFixture f;
    engine::SceneObject& panel = f.world.createObject("CompletePanel");
    panel.setActive(false);
    f.floor();
    f.startLevel(0, {0.0f, 0.02f, 0.0f}, [&](GameManager& m) { m._level_complete_panel = &panel; });
    engine::SceneObject& camera = f.levelCamera({0.0f, 3.0f, -8.0f});
    f.frames(1);
    GameManager& manager = *GameManager::_instance;
    const VehicleBody& rules = *f.car().getComponent<VehicleBody>();
    // Setting the flag directly skips Complete and its delayed call, so the panel stays hidden
    // until the test shows it.
    manager.isCompleted = true;  // the car brakes where it stands

    // The camera's compass angle around the car in degrees, 0 toward +z and 90 toward +x, wrapping
    // at 180. Height is left out, so it changes only with movement around the car.
    const auto bearing = [&] {
        const engine::Vec3 d = camera.transform().position() - f.carTransform().position();
        return std::atan2(d.x, d.z) * 57.29578f;
    };
    // The full distance, height included. It must hold to within 1 cm, which tells a circle from a
    // path that drifts in or out.
    const float radius = glm::length(camera.transform().position() - f.carTransform().position());
    const float before = bearing();
    f.advance(2.0);
    EXPECT_FALSE(camera.getComponent<CameraFollow>()->enabled());
    EXPECT_GT(rules._speedCam, 0.6f);  // toward 0.75 degrees a frame
    EXPECT_GT(std::abs(bearing() - before), 30.0f);
    EXPECT_NEAR(glm::length(camera.transform().position() - f.carTransform().position()), radius,
                0.01f);
    const engine::Vec3 toCar =
        glm::normalize(f.carTransform().position() - camera.transform().position());
    EXPECT_GT(glm::dot(camera.transform().forward(), toCar), 0.9999f);

    // The same reference reads the live speed: above 0.6 while the panel was hidden, it must fall
    // below 0.05 within 5 s of the panel showing.
    panel.setActive(true);
    f.advance(5.0);
    EXPECT_LT(rules._speedCam, 0.05f);
}

TEST(VehicleBodyTest, DrivingIntoTheFinishCompletesOnceAndBrakesTheCar) {
    VehicleFixture f;
    f.adsWithBanner();
    f.trigger("Finish", {0.0f, 1.0f, 12.0f}, {6.0f, 2.0f, 2.0f});
    f.floor();
    f.startLevel();
    MainMenu::_current_level = 1;
    GameManager& manager = *GameManager::_instance;
    GameManager::isDesktopMode = false;
    GameManager::accelerate = true;
    for (int i = 0; i < 300 && !manager.isCompleted; ++i) f.frames(1);
    ASSERT_TRUE(manager.isCompleted);
    // Read on the frame of completion, as the baseline for the later check that nothing more is
    // paid.
    const int coins = f.prefs.getInt(kCoinsKey);
    EXPECT_GT(coins, 0);
    EXPECT_FALSE(f.isBannerShown());
    f.advance(0.6);
    EXPECT_TRUE(f.isBannerShown());
    // Still accelerating, yet braking to a stop; passing the finish again pays nothing.
    f.advance(4.0);
    // The test leaves the accelerator pressed, so coming to rest shows that completion overrides
    // the pedal.
    EXPECT_LT(f.horizontalSpeed(), 0.05f);
    EXPECT_EQ(f.prefs.getInt(kCoinsKey), coins);
    EXPECT_FALSE(manager.isFailed);
}

}  // namespace
}  // namespace velmoro::testing
