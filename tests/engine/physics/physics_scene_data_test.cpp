// Physics components from scene data: the field names, and bad values failing the load.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/errors.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/mesh/mesh_library.h"
#include "engine/physics/animator.h"
#include "engine/scene/json_data.h"
#include "engine/scene/scene_builder.h"
#include "physics_fixture.h"

namespace velmoro::engine::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Builds scene objects from JSON text and checks what becomes of them: good data has to simulate,
// a bad value has to throw, and a component lacking something it depends on has to reach the log.
// Text goes through load(), which parses it, builds the roots in staging and only then commits
// them to the world that the fixture steps. The tests read the outcome back from that same world,
// by name, by its roots or by its log.
class PhysicsSceneDataTest : public PhysicsFixture, public ::testing::Test {
  protected:
    PhysicsSceneDataTest() {
        // The Lift below names a MeshFilter, so the registry needs the mesh components before a
        // load.
        registerMeshComponents(registry);
        world.addSubsystem(std::make_unique<MeshLibrary>(VELMORO_TEST_CONTENT_DIR));
    }

    // Builds a scene file's objects into the running scene; throws SceneDataError.
    void load(const std::string& objects) {
        // A scene here that asks for a template fails with a SceneDataError like any other bad
        // data; the second callback ignores what it is told.
        SceneBuilder builder(
            world, registry, "test.json", ObjectSpace::Staging,
            [](std::string_view) -> SceneObject& { throw SceneDataError("no templates here"); },
            [](std::string_view) {});
        // buildRoots() is evaluated before the loop body first runs, so when it throws no root has
        // been committed.
        for (SceneObject* root : builder.buildRoots(parseJson(objects, "test.json"))) {
            world.commitStaged(*root);
        }
    }
};

TEST_F(PhysicsSceneDataTest, SceneDataBuildsBodiesCollidersWheelsAndAnimators) {
    load(R"([
      {"name": "Floor", "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "size": [100, 1, 100]}]},
      {"name": "Ball", "position": [3, 4, 0],
       "components": [{"type": "Rigidbody", "mass": 5, "drag": 0.1, "angularDrag": 0.2},
                      {"type": "SphereCollider", "radius": 0.5}]},
      {"name": "Pill", "position": [-3, 4, 0], "rotation": [0, 0, 90],
       "components": [{"type": "Rigidbody", "freezeRotationX": true},
                      {"type": "CapsuleCollider", "radius": 0.25, "height": 2, "direction": "y"}]},
      {"name": "Lift", "position": [0, 0, 10],
       "components": [{"type": "MeshFilter", "mesh": "Cube"},
                      {"type": "MeshCollider"},
                      {"type": "Animator", "clip": {"loop": false, "keys": [
                          {"time": 0, "position": [0, 0, 10]},
                          {"time": 1, "position": [0, 2, 10]}]}},
                      {"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0],
                       "size": [1, 1, 1]}]},
      {"name": "Car", "position": [0, 0.6, 0],
       "components": [{"type": "Rigidbody", "mass": 1200, "centerOfMass": [0, 0.3, 0]},
                      {"type": "BoxCollider", "size": [1.8, 1, 4.2], "center": [0, 0.7, 0]}],
       "children": [
         {"name": "FL", "position": [-0.8, 0, 1.3], "components": [{"type": "WheelCollider",
           "radius": 0.35, "mass": 20, "suspensionDistance": 0.3, "spring": 35000,
           "damper": 4500, "targetPosition": 0.5, "forwardFriction": 1, "sidewaysFriction": 1}]},
         {"name": "FR", "position": [0.8, 0, 1.3], "components": [{"type": "WheelCollider"}]},
         {"name": "RL", "position": [-0.8, 0, -1.3], "components": [{"type": "WheelCollider"}]},
         {"name": "RR", "position": [0.8, 0, -1.3], "components": [{"type": "WheelCollider",
           "motorTorque": 0, "brakeTorque": 100, "steerAngle": 0}]}]}
    ])");
    // The ball has 3.5 m to fall, about 0.85 s, which leaves over a second to settle.
    seconds(2.0f);
    // The floor's top is at -0.5 + 1 / 2 = 0, so the ball's centre rests one radius above it.
    EXPECT_NEAR(world.find("Ball")->transform().position().y, 0.5f, 0.02f);
    // Turned 90 degrees about z, the capsule's y axis lies flat, and its centre rests at the 0.25
    // radius instead of half its height.
    EXPECT_NEAR(world.find("Pill")->transform().position().y, 0.25f, 0.05f);
    // The clip ends at 1 s and does not loop, so a second later the object still holds the last
    // key.
    EXPECT_NEAR(world.find("Lift")->transform().position().y, 2.0f, 1e-4f);
    // FL sets the suspension and friction fields, FR and RL set nothing and run on the defaults,
    // RR sets only the controls; all have to reach the floor.
    for (const char* name : {"FL", "FR", "RL", "RR"}) {
        EXPECT_TRUE(world.find(name)->getComponent<WheelCollider>()->isGrounded()) << name;
    }
    // The value is in the object's own space: the car stands above the floor, yet it reads back
    // just as written.
    EXPECT_EQ(world.find("Car")->getComponent<Rigidbody>()->centerOfMass(), Vec3(0.0f, 0.3f, 0.0f));
    // The Lift's MeshCollider names no mesh but has a MeshFilter beside it, so it does not log the
    // missing mesh that 'Shell' does in the last test.
    EXPECT_TRUE(world.log().recorded().empty());
}

TEST_F(PhysicsSceneDataTest, BadPhysicsValuesFailTheLoadNamingTheField) {
    struct Case {
        const char* component;
        // Only a part of the error text, matched as a substring, so a row quotes just what it is
        // about.
        const char* message;
    };
    // The rows also fix the limits: mass excludes 0 while drag allows it, and an axis may be a
    // letter or an index from 0 to 2. Keys are counted from 0, so in {1, 0.5} the late one is key
    // 1. In the last row the key does carry a scale; the message turns the field down.
    const Case cases[] = {
        // Negative and zero mass.
        {R"({"type": "Rigidbody", "mass": -5})",
         "Rigidbody field 'mass': must be greater than 0, found -5"},
        {R"({"type": "Rigidbody", "mass": 0})", "Rigidbody field 'mass': must be greater than 0"},
        {R"({"type": "Rigidbody", "drag": -1})", "Rigidbody field 'drag': must be 0 or more"},
        // A zero-sized box.
        {R"({"type": "BoxCollider", "size": [1, 0, 1]})",
         "BoxCollider field 'size': every component must be greater than 0, found [1, 0, 1]"},
        {R"({"type": "SphereCollider", "radius": -1})", "SphereCollider field 'radius'"},
        {R"({"type": "CapsuleCollider", "direction": "w"})", "expected \"x\", \"y\" or \"z\""},
        {R"({"type": "CapsuleCollider", "direction": 3})", "expected an axis 0, 1 or 2, found 3"},
        {R"({"type": "WheelCollider", "targetPosition": 1.5})",
         "must be between 0 and 1, found 1.5"},
        {R"({"type": "WheelCollider", "spring": 0})", "WheelCollider field 'spring'"},
        {R"({"type": "WheelCollider", "radius": "big"})", "WheelCollider field 'radius'"},
        // A mesh the library does not have.
        {R"({"type": "MeshCollider", "mesh": "NoSuchMesh"})", "MeshCollider field 'mesh'"},
        // Clips out of order, empty, or with channels missing from some keys.
        {R"({"type": "Animator", "clip": {"keys": [{"time": 1}, {"time": 0.5}]}})",
         "key 1 has time 0.5"},
        {R"({"type": "Animator", "clip": {"keys": []}})", "at least one key"},
        {R"({"type": "Animator", "clip": {"keys": [{"time": 0, "position": [0, 0, 0]}, {"time": 1}]}})",
         "every key gives the same"},
        {R"({"type": "Animator", "clip": {"keys": [{"time": 0, "scale": 2}]}})",
         "key 0 has no 'scale'"},
    };
    for (const Case& c : cases) {
        try {
            load(std::string(R"([{"name": "Thing", "components": [)") + c.component + "]}]");
            // Reached only if load() did not throw. The failure is not fatal, so the remaining
            // rows still run.
            ADD_FAILURE() << "loaded " << c.component;
        } catch (const SceneDataError& e) {
            EXPECT_THAT(e.what(), HasSubstr("test.json: object 'Thing'")) << c.component;
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.component;
        }
        // The rows share one world, so an object left behind by a failed load would show here.
        EXPECT_TRUE(world.roots().empty()) << c.component;
    }
}

// No single field is wrong in these objects, so the load succeeds and the problem is logged
// instead of thrown.
TEST_F(PhysicsSceneDataTest, RulesAcrossObjectsAreReportedWhenEnabled) {
    load(R"([
      {"name": "Wheel", "components": [{"type": "WheelCollider"}]},
      {"name": "Shell", "components": [{"type": "MeshCollider"}]}
    ])");
    EXPECT_THAT(world.log().recorded(),
                Contains(HasSubstr(
                    "WheelCollider on 'Wheel' has no Rigidbody on its object or an ancestor")));
    EXPECT_THAT(world.log().recorded(),
                Contains(HasSubstr("MeshCollider on 'Shell' does not collide: it has no mesh")));
    // Nothing is checked afterwards: stepping a world that holds such colliders just has to work.
    steps(3);
}

}  // namespace
}  // namespace velmoro::engine::testing
