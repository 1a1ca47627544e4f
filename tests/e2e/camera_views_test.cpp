// The camera views of a level, through the executable: the view button steps through the chase
// camera, the bonnet, the smooth follow rig and the orbit camera while the car drives, and each
// of them keeps up with the car.
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "run_velmoro.h"
#include "tree_json.h"

namespace velmoro::testing {
namespace {

// A long straight road with nothing on it, so the car can drive on while the views change.
const char* const kRoad = R"({"name": "Road", "children": [
    {"name": "Ground_Plane", "position": [0, -0.5, 400], "scale": [30, 1, 900],
     "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"},
                    {"type": "BoxCollider"}]},
    {"name": "Spawn_Point", "position": [0, 0.05, 0]}]})";

struct Point {
    double x = 0, y = 0, z = 0;
    Point operator-(const Point& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Point operator+(const Point& o) const { return {x + o.x, y + o.y, z + o.z}; }
    double dot(const Point& o) const { return x * o.x + y * o.y + z * o.z; }
    double length() const { return std::sqrt(dot(*this)); }
};

// An object of a tree dump: where it is, which way it looks, whether it is live.
struct Pose {
    Point position;
    Point forward;
    bool isActive = false;
};

// The first object of that name (the bonnet camera moves onto the car when it is first shown).
Pose poseOf(const Json& tree, const std::string& name) {
    std::function<const Json*(const Json&)> find = [&](const Json& node) -> const Json* {
        if (node["name"] == name) return &node;
        for (const Json& child : node["children"]) {
            if (const Json* found = find(child)) return found;
        }
        return nullptr;
    };
    for (const Json& root : tree["objects"]) {
        if (const Json* node = find(root)) {
            const Json& p = (*node)["position"];
            // Euler angles in degrees (pitch, yaw, roll): the nose is yaw of pitch of +z.
            const double pitch = (*node)["rotation"][0].get<double>() * M_PI / 180.0;
            const double yaw = (*node)["rotation"][1].get<double>() * M_PI / 180.0;
            return {{p[0].get<double>(), p[1].get<double>(), p[2].get<double>()},
                    {std::sin(yaw) * std::cos(pitch), -std::sin(pitch),
                     std::cos(yaw) * std::cos(pitch)},
                    (*node)["activeInTree"].get<bool>()};
        }
    }
    ADD_FAILURE() << name << " is not in the tree";
    return {};
}

struct View {
    const char* name;
    const char* camera;  // the name of the view's camera
    bool isBehind;       // watches the car from behind, rather than riding on it
};

const View kViews[] = {
    {"chase", "Main Camera", true},
    {"bonnet", "Bonnet Lens", false},
    {"smooth follow", "Smooth Follow Lens", true},
    {"orbit", "Orbit Camera", true},
};

TEST(CameraViewsRunTest, EachViewOfTheViewButtonFollowsTheDrivingCar) {
    ScratchDir dir;
    // Two dumps a second apart in each view, the first once the view has settled.
    std::string script = "axis Vertical 1\n";
    const double settle[] = {3.0, 2.0, 3.0, 2.0};
    for (int v = 0; v < 4; ++v) {
        if (v > 0) script += "tap HUD/TopBar/CameraButton\n";
        script += "+" + std::to_string(settle[v]) + " dump " + dir.str() + "/view" +
                  std::to_string(v) + "a.json\n";
        script += "+1 dump " + dir.str() + "/view" + std::to_string(v) + "b.json\n";
    }
    script += "quit\n";
    const RunResult r =
        runVelmoro({"--headless", "--data-dir", dir.str() + "/data", "--scene", "2", "--level", "3",
                    "--car", "0", "--level-file", dir.write("road.json", kRoad), "--script",
                    dir.write("views.script", script)});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    for (int v = 0; v < 4; ++v) {
        const View& view = kViews[v];
        const Json before = readJson(dir.str() + "/view" + std::to_string(v) + "a.json");
        const Json after = readJson(dir.str() + "/view" + std::to_string(v) + "b.json");
        for (int other = 0; other < 4; ++other) {
            EXPECT_EQ(poseOf(after, kViews[other].camera).isActive, other == v)
                << view.name << " shown: " << kViews[other].name;
        }
        const Pose carBefore = poseOf(before, "car0");
        const Pose car = poseOf(after, "car0");
        const Pose cameraBefore = poseOf(before, view.camera);
        const Pose camera = poseOf(after, view.camera);

        const Point driven = car.position - carBefore.position;
        ASSERT_GT(driven.length(), 5.0) << view.name << ": the car drives on";
        const Point lag = (camera.position - cameraBefore.position) - driven;
        EXPECT_LT(lag.length(), 0.25 * driven.length()) << view.name << ": the camera keeps up";

        const Point toCar = (car.position + Point{0, 0.7, 0}) - camera.position;
        if (view.isBehind) {
            EXPECT_LT(toCar.length(), 20.0) << view.name;
            EXPECT_GT(toCar.length(), 3.0) << view.name;
            EXPECT_GT(camera.forward.dot(toCar) / toCar.length(), std::cos(25.0 * M_PI / 180.0))
                << view.name << ": the car is in the middle of the picture";
            EXPECT_GT(camera.forward.dot(car.forward), 0.9) << view.name << ": from behind";
        } else {
            EXPECT_LT(toCar.length(), 2.5) << view.name << ": on the car";
            EXPECT_GT(camera.forward.dot(car.forward), 0.95) << view.name << ": looking ahead";
        }
    }
    const RunResult stored = runVelmoro({"prefs", "--data-dir", dir.str() + "/data", "get", "CAM"});
    EXPECT_EQ(stored.out.substr(0, stored.out.find('\n')), "3") << "the last view is kept";
}

}  // namespace
}  // namespace velmoro::testing
