// Level checks: the shipped levels pass, and each rule catches the fault it is there for, on a
// small level built in code.
#include "tools/level_check/level_checks.h"

#include <fstream>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/component_registry.h"
#include "engine/core/world.h"
#include "engine/mesh/mesh_data.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/physics/animator.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/vehicle/vehicle_components.h"

namespace velmoro::tools {
namespace {

using engine::BoxCollider;
using engine::ObjectSpace;
using engine::SceneObject;
using engine::Vec3;

// A sound level: a spawn point on the ground, a wall beside it, the finish 20 m ahead and, for
// the tutorial, the three markers on the way.
class TinyLevel {
  public:
    // The root is made in the initializer list from the world, which works because the world is
    // declared before it. Pass true when the level is to be checked as level 1, which needs the
    // tutorial markers.
    explicit TinyLevel(bool hasTutorial)
        : root(world.createObject("Level", nullptr, ObjectSpace::Template)) {
        // The mine builder looks its component up by name in this registry, so the registration
        // has to happen before a test adds a mine.
        registerVehicleComponents(registry);
        spawn = &add("Spawn_Point", {0.0f, 0.05f, 0.0f});
        SceneObject& ground = solid("Ground_Plane", {0.0f, 0.0f, 0.0f}, {60.0f, 1.0f, 60.0f});
        // Puts the top of the ground at height 0: the box is 1 m tall and its centre is 0.5 m
        // down.
        ground.getComponent<BoxCollider>()->center = {0.0f, -0.5f, 0.0f};
        // The near face is at 5.0 - 0.2 = 4.8 m from the route's line x = 0. The 9.6 m of room
        // expected in the route test is twice that.
        wall = &solid("wall", {5.0f, 0.45f, 0.0f}, {0.4f, 0.9f, 2.0f});
        zone = &add("Finish_Zone", {0.0f, 0.0f, 20.0f});
        // The trigger reaches from z 19.3 to 20.7. A route that ends at z 12 is therefore 19.3 -
        // 12 = 7.3 m short, the figure its case expects.
        trigger(*zone, {1.4f, 2.2f, 1.4f});
        // The plane is copied before it is renamed, so the name stays with this slot. The name
        // that counts is the mesh's: one case swaps the mesh, leaves the object called
        // Finish_Slot, and expects the slot to be missed.
        auto slotMesh = std::make_shared<engine::MeshData>(*engine::makePlane());
        slotMesh->name = "FinishSlot";
        slot = &add("Finish_Slot", {0.0f, 0.02f, 20.0f});
        slot->addComponent<engine::MeshFilter>().mesh = slotMesh;
        slot->addComponent<engine::MeshRenderer>();
        if (hasTutorial) {
            markers = &add("Tutorial", {0.0f, 0.0f, 0.0f});
            const char* const names[] = {"brake_marker", "steer_marker", "camera_marker"};
            // The markers land at z 5, 10 and 15 as children 0, 1 and 2, the order the tutorial
            // rule asks for.
            for (int i = 0; i < 3; ++i) {
                SceneObject& marker =
                    add(names[i], {0.0f, 0.0f, 5.0f * static_cast<float>(i + 1)}, markers);
                trigger(marker, {8.0f, 2.2f, 1.0f});
                marker.setActive(i == 0);  // the brake marker shows the others in turn
            }
        }
    }
    // Runs before the members are destroyed, so the world is still there to discard the root.
    ~TinyLevel() { world.discard(root); }
    // A copy would hold pointers into the other level's world, and its destructor would discard a
    // root that is not its own.
    TinyLevel(const TinyLevel&) = delete;
    TinyLevel& operator=(const TinyLevel&) = delete;

    // Without a parent the object goes under the level's root. The position is local to the
    // parent, so the parts of a mine are placed relative to the mine.
    SceneObject& add(const std::string& name, const Vec3& at, SceneObject* parent = nullptr) {
        SceneObject& o =
            world.createObject(name, parent != nullptr ? parent : &root, ObjectSpace::Template);
        o.transform().setLocalPosition(at);
        return o;
    }
    // A drawn box of that size, solid.
    SceneObject& solid(const std::string& name, const Vec3& at, const Vec3& size) {
        // The size is set as the object's scale, so a collider centre set on it is scaled as well.
        SceneObject& o = add(name, at);
        o.transform().setLocalScale(size);
        o.addComponent<engine::MeshFilter>().mesh = engine::makeCube();
        o.addComponent<engine::MeshRenderer>();
        o.addComponent<BoxCollider>();
        return o;
    }
    // A trigger of that size standing on the object's origin.
    static BoxCollider& trigger(SceneObject& o, const Vec3& size) {
        // Each call adds another box, so an object that already has one ends up with two. The low
        // finish trigger case counts on this.
        auto& box = o.addComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = size;
        box.center = {0.0f, size.y / 2.0f, 0.0f};
        return box;
    }
    // A mine as the levels build it: body, trigger, and the effect at child 2.
    SceneObject& mine(const Vec3& at) {
        // The order of the adds below fixes the child indexes: body 0, sensor 1, blast 2. The mine
        // cases reach the blast as child 2.
        SceneObject& group = add("Mine_1", at);
        add("mine_body", {0.0f, 0.0f, 0.0f}, &group);
        SceneObject& sensor = add("mine_sensor", {0.0f, 0.0f, 0.0f}, &group);
        trigger(sensor, {0.9f, 1.0f, 0.9f});
        sensor.addComponent(*registry.find("mine"));
        // Starts hidden, as a sound mine must; one case shows it to cause its fault.
        add("mine_blast", {0.0f, 1.0f, 0.0f}, &group).setActive(false);
        return group;
    }
    // Use it only on a level built with the tutorial, as markers is null otherwise. The index is
    // the current sibling place: 0 brake, 1 steer, 2 camera until a case reorders them.
    SceneObject& marker(int index) const { return markers->transform().child(index)->object(); }

    engine::ComponentRegistry registry;
    engine::World world;
    // Must stay declared after the world, since members are initialised in the order of
    // declaration and this one is created from the world.
    SceneObject& root;
    SceneObject* spawn = nullptr;
    SceneObject* wall = nullptr;
    SceneObject* zone = nullptr;
    SceneObject* slot = nullptr;
    SceneObject* markers = nullptr;
};

// Matches the text anywhere in a message, so a case can quote just the telling piece and ignore
// other problems reported beside it.
bool hasProblem(const std::vector<std::string>& problems, const std::string& part) {
    for (const std::string& p : problems) {
        if (p.find(part) != std::string::npos) return true;
    }
    return false;
}

std::string joined(const std::vector<std::string>& problems) {
    std::string out;
    for (const std::string& p : problems) out += "\n  " + p;
    return out.empty() ? " (none)" : out;
}

// The baseline for the fault cases: a problem already present in the untouched level could make a
// case pass without its fault. Each temporary level lives until its comparison ends, so the root
// stays valid during the check.
TEST(LevelChecks, TheTinyLevelsAreSound) {
    EXPECT_EQ(checkLevel(TinyLevel(true).root, 1), std::vector<std::string>{});
    EXPECT_EQ(checkLevel(TinyLevel(false).root, 2), std::vector<std::string>{});
}

struct Fault {
    const char* what;
    int level;  // 1 has the tutorial markers
    std::function<void(TinyLevel&)> make;
    // A piece of the expected message, not the whole of it.
    const char* expected;
};

// Each row gets a freshly built level, breaks one thing in it and names the message that must
// follow. The number decides both whether markers are built and which level the checker is told it
// has.
const Fault kFaults[] = {
    // The level manager finds one spawn point by name, active.
    {"no spawn point", 2, [](TinyLevel& l) { l.spawn->setName("Start"); },
     "0 objects named Spawn_Point"},
    {"two spawn points", 2,
     [](TinyLevel& l) {
         l.add("Spawn_Point", {0.0f, 0.0f, 10.0f});
     },
     "2 objects named Spawn_Point"},
    {"hidden spawn point", 2, [](TinyLevel& l) { l.spawn->setActive(false); },
     "Spawn_Point is hidden"},
    // The car appears on the spawn point: nothing may be there.
    {"a wall on the spawn point", 2,
     [](TinyLevel& l) {
         // The wall now covers x 0.6 to 1.0 and z 0.5 to 2.5, close enough to the spawn point to
         // cut into the car.
         l.wall->transform().setLocalPosition({0.8f, 0.45f, 1.5f});
     },
     "deadly solid 'Level/wall' overlaps the car"},
    {"a mine under the car", 2,
     [](TinyLevel& l) {
         // The sensor covers z -1.95 to -1.05. The mine's body has no collider here, so the
         // trigger is what gets reported.
         l.mine({0.0f, 0.0f, -1.5f});
     },
     "trigger 'Level/Mine_1/mine_sensor' overlaps the car"},
    {"a spawn point turned into the wall", 2,
     [](TinyLevel& l) {
         // The spawn point is moved, not rotated. The wall's near face is now 2 m ahead, at z -1,
         // so the case counts on the car reaching further forward than that.
         l.spawn->transform().setLocalPosition({5.0f, 0.05f, -3.0f});
     },
     "overlaps the car"},
    // The finish: a trigger named for it, tall enough for the car's body, and a slot to see.
    {"no finish trigger", 2, [](TinyLevel& l) { l.zone->setName("Goal"); },
     "no trigger whose name contains \"Finish\""},
    {"a finish trigger the car drives over", 2,
     [](TinyLevel& l) {
         // Adds a 0.2 m box beside the 2.2 m one, and the next line switches off the first. An
         // enabled finish trigger remains, so the height rule answers and not the rule for a
         // missing trigger.
         TinyLevel::trigger(*l.zone, {1.4f, 0.2f, 1.4f});
         l.zone->getComponents<BoxCollider>().front()->setEnabled(false);
     },
     "less than 1.5 m tall"},
    {"no finish slot", 2,
     [](TinyLevel& l) { l.slot->getComponent<engine::MeshFilter>()->mesh = engine::makePlane(); },
     "no visible mesh whose name contains \"Finish\""},
    {"a hidden finish slot", 2, [](TinyLevel& l) { l.slot->setActive(false); }, "no visible mesh"},
    {"a solid finish slot", 2, [](TinyLevel& l) { l.slot->addComponent<BoxCollider>(); },
     "the finish slot 'Level/Finish_Slot' is solid"},
    // The tutorial's markers: one each, siblings in order, only the first shown.
    {"the tutorial without markers", 1, [](TinyLevel& l) { l.marker(0).setName("gate"); },
     "needs one brake marker"},
    {"markers out of order", 1, [](TinyLevel& l) { l.marker(1).transform().setSiblingIndex(0); },
     "out of order: 'Level/Tutorial/brake_marker' must be child 0"},
    {"the steer marker shown at the start", 1, [](TinyLevel& l) { l.marker(1).setActive(true); },
     "'Level/Tutorial/steer_marker' must start hidden"},
    {"a marker outside the tutorial", 2,
     [](TinyLevel& l) {
         // The name merely contains "camera", and the case still expects it to be taken for a
         // camera marker.
         TinyLevel::trigger(l.add("camera_gate", {0.0f, 0.0f, 10.0f}), {4.0f, 2.0f, 1.0f});
     },
     "tutorial camera marker outside the tutorial level"},
    // Mines, lifts and moving barriers have the parts their rules use.
    {"a mine without its effect", 2,
     [](TinyLevel& l) {
         // The mine stands 10 m ahead, clear of the car, so the missing effect is the fault under
         // test.
         l.world.discard(l.mine({0.0f, 0.0f, 10.0f}).transform().child(2)->object());
     },
     "no effect at child 2"},
    {"a mine already gone off", 2,
     [](TinyLevel& l) {
         l.mine({0.0f, 0.0f, 10.0f}).transform().child(2)->object().setActive(true);
     },
     "shown before the mine goes off"},
    {"a lift that cannot move", 2,
     [](TinyLevel& l) {
         TinyLevel::trigger(l.add("Lift_1", {0.0f, 0.0f, 10.0f}), {2.0f, 1.6f, 2.0f});
     },
     "lift trigger 'Level/Lift_1' has no Animator"},
    {"a lift that leaves at once", 2,
     [](TinyLevel& l) {
         SceneObject& lift = l.add("Lift_1", {0.0f, 0.0f, 10.0f});
         TinyLevel::trigger(lift, {2.0f, 1.6f, 2.0f});
         // The animator is left as it was added, without being switched off, so it would run from
         // the start.
         lift.addComponent<engine::Animator>();
     },
     "moves before the car drives on"},
    {"a barrier that never moves", 2,
     [](TinyLevel& l) {
         // The inner call runs first and makes the barrier, which then becomes the arm's parent.
         // Neither object gets an Animator.
         l.add("stand_arm", {0.0f, 1.0f, 0.0f}, &l.add("Animated_Barrier_1", {0.0f, 0.0f, 10.0f}));
     },
     "animated barrier 'Level/Animated_Barrier_1' has no Animator"},
    // A deadly solid must be seen (and flashed when hit).
    {"an invisible wall", 2,
     [](TinyLevel& l) {
         l.add("glass", {-5.0f, 0.45f, 0.0f}).addComponent<BoxCollider>();
     },
     "'Level/glass' fails the level when touched but has no mesh renderer"},
};

TEST(LevelChecks, EachRuleCatchesItsFault) {
    for (const Fault& fault : kFaults) {
        // Built anew for each row, so faults do not add up. A failed row does not stop the loop,
        // and its message lists what was found instead.
        TinyLevel level(fault.level == 1);
        fault.make(level);
        const auto problems = checkLevel(level.root, fault.level);
        EXPECT_TRUE(hasProblem(problems, fault.expected))
            << fault.what << ": expected \"" << fault.expected << "\", found" << joined(problems);
    }
}

// The route's rules, on the tiny level driven straight into its finish 20 m ahead.
struct RouteFault {
    const char* what;
    std::function<void(TinyLevel&)> make;
    float endZ;  // where the route ends
    const char* expected;
};

const RouteFault kRouteFaults[] = {
    {"a mine beside the start",
     [](TinyLevel& l) {
         // The sensor is 0.9 m wide, so its near side is 1.5 - 0.45 = 1.05 m from the route, at z
         // 6 and so within the first 10 m.
         l.mine({1.5f, 0.0f, 6.0f});
     },
     20.6f, "'Level/Mine_1/mine_sensor' is within 1.5 m of the route's first 10 m"},
    {"walls that squeeze the route",
     [](TinyLevel& l) {
         // The inner faces are at 1.1 - 0.2 = 0.9 m on either side, which leaves 1.8 m. Both walls
         // start at z 14, and the expected text stops after "14." so the decimals stay open.
         l.solid("wall_right", {1.1f, 0.45f, 15.0f}, {0.4f, 0.9f, 2.0f});
         l.solid("wall_left", {-1.1f, 0.45f, 15.0f}, {0.4f, 0.9f, 2.0f});
     },
     20.6f, "the route has 1.80 m of room at (0.0, 14."},
    {"a route that stops short of the finish", [](TinyLevel&) {}, 12.0f,
     "the route ends 7.3 m from the finish trigger"},
    {"two props in one place",
     [](TinyLevel& l) {
         // Both boxes share one centre and cover x -4 to -2, off the route. They have no renderer,
         // but any further message does not matter, as the case looks for the overlap text alone.
         SceneObject& props = l.add("Props", {0.0f, 0.0f, 0.0f});
         for (const char* name : {"container_1", "container_2"}) {
             SceneObject& box = l.add(name, {-3.0f, 1.3f, 12.0f}, &props);
             box.addComponent<BoxCollider>().size = Vec3(2.0f);
         }
     },
     20.6f, "'Level/Props/container_1' and 'Level/Props/container_2' overlap"},
};

TEST(LevelChecks, EachRouteRuleCatchesItsFault) {
    {
        TinyLevel level(false);
        // One straight leg from the spawn point to z 20.6, which is inside the finish trigger. The
        // untouched level must pass with it before the faults below mean anything.
        const Route route{2, {go(0.0f, 20.6f, 4.0f)}};
        LevelMeasures measures;
        // The check fills the measures through the pointer, so they are read after it. The fault
        // rows pass null instead.
        EXPECT_EQ(checkLevel(level.root, 2, {&route, 2.0f, &measures}), std::vector<std::string>{});
        EXPECT_FLOAT_EQ(measures.routeLength, 20.6f);
        EXPECT_FLOAT_EQ(measures.slotTolerance, 1.4f);
        EXPECT_NEAR(measures.narrowest, 9.6f, 0.01f);  // the wall beside the start, 4.8 m off
    }
    for (const RouteFault& fault : kRouteFaults) {
        TinyLevel level(false);
        fault.make(level);
        const Route route{2, {go(0.0f, fault.endZ, 4.0f)}};
        const auto problems = checkLevel(level.root, 2, {&route, 2.0f, nullptr});
        EXPECT_TRUE(hasProblem(problems, fault.expected))
            << fault.what << ": expected \"" << fault.expected << "\", found" << joined(problems);
    }
}

// The difficulty follows the level number by rank, whatever the scale of the scores.
TEST(LevelChecks, RankCorrelationReadsTheOrderOfTheScores) {
    std::vector<LevelMeasures> rising;
    std::vector<LevelMeasures> falling;
    for (int level = 1; level <= 10; ++level) {
        // The squares 1, 4, 9 up to 100 do not lie on a straight line, so a correlation of the
        // plain values would stay below 1. Ranks give exactly 1.
        rising.push_back({.level = level, .difficulty = static_cast<float>(level * level)});
        falling.push_back({.level = level, .difficulty = static_cast<float>(-level)});
    }
    EXPECT_DOUBLE_EQ(difficultyRankCorrelation(rising), 1.0);
    EXPECT_DOUBLE_EQ(difficultyRankCorrelation(falling), -1.0);
}

TEST(LevelChecks, SafeNamesAndMinesMayBeTouched) {
    // A ramp beside the car, a stand and a mine's body touching it: all safe to start against.
    TinyLevel level(false);
    // The ramp covers z 2 to 3, in front of the spawn point and within the car's reach.
    level.solid("ramp_1", {0.0f, 0.5f, 2.5f}, {3.0f, 1.0f, 1.0f});
    // This is the wall other cases count as deadly; the new name is what makes it harmless to
    // touch.
    level.wall->setName("stand_wall");
    level.wall->transform().setLocalPosition({1.0f, 0.45f, 0.0f});
    level.solid("mine_body", {-1.0f, 0.3f, 0.0f}, Vec3(0.4f)).setTag("mine");
    const auto problems = checkLevel(level.root, 2);
    EXPECT_FALSE(hasProblem(problems, "deadly")) << joined(problems);
    // Harmless to touch is not the same as clear: the ramp must still be reported. This text would
    // also match a message beginning with "deadly solid", so the check above is what tells the two
    // apart.
    EXPECT_TRUE(hasProblem(problems, "solid 'Level/ramp_1' overlaps the car")) << joined(problems);
}

// Every level passes with its route, and its difficulty rises with its number.
TEST(LevelChecks, TheShippedLevelsPassAndGrowHarder) {
    const LevelsReport report = checkContentLevels(VELMORO_TEST_CONTENT_DIR);
    EXPECT_GE(report.levelCount, kMinimumLevels);
    EXPECT_EQ(report.problems, std::vector<std::string>{});
    // One measure for each level counted, so the correlation below covers them all.
    EXPECT_EQ(report.measures.size(), static_cast<std::size_t>(report.levelCount));
    // A perfect order would give 1.0; the lower bound leaves room for a few levels out of turn.
    EXPECT_GE(difficultyRankCorrelation(report.measures), 0.8);
}

TEST(LevelChecks, ALevelTheLoaderRefusesIsReportedWithItsMessage) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "level_checks_content";
    // Clears what an earlier run may have left, since a failed assertion below ends the test
    // before its own clean-up.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "templates" / "levels");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // check reads it. The scale is text where numbers belong, and no route file is written, which
    // makes two problems for one level.
    std::ofstream(dir / "templates" / "levels" / "level1.json")
        << R"({"name": "Level_01", "children": [{"name": "Spawn_Point", "scale": "big"}]})";
    std::ofstream(dir / "templates" / "levels" / "level3.json") << "{}";
    const LevelsReport report = checkContentLevels(dir);
    EXPECT_EQ(report.levelCount, 1);  // level3 is not reached past the missing level2
    // An assertion, because front and back below need a list that is not empty. The route problem
    // comes first and the loader's second.
    ASSERT_EQ(report.problems.size(), 2u);
    EXPECT_NE(report.problems.front().find("level1: "), std::string::npos);
    EXPECT_NE(report.problems.front().find("cannot read the route"), std::string::npos);
    EXPECT_NE(report.problems.back().find("level1: "), std::string::npos);
    // The loader's message has to lead to the spot: the level, the object and the field at fault.
    EXPECT_NE(report.problems.back().find("Spawn_Point"), std::string::npos);
    EXPECT_NE(report.problems.back().find("scale"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmoro::tools
