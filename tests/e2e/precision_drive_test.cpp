// Parking from the keyboard, end to end: Shift and the up key crawl the first car at walking
// pace, and Space from the crawl stops it on a line painted across the road.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "run_velmoro.h"
#include "tree_json.h"

namespace velmoro::testing {
namespace {

// A straight road with a white line across it, 13.2 m from the spawn point: where the first
// car's nose is after ten seconds of crawling.
const std::string kLineRoad = R"({"name": "Line", "children": [
    {"name": "Ground_Plane", "position": [0, -0.5, 30], "scale": [14, 1, 90],
     "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"},
                    {"type": "BoxCollider"}]},
    {"name": "Spawn_Point", "position": [0, 0.05, 0]},
    {"name": "Stop_Line", "position": [0, 0.01, 13.2], "scale": [4, 0.01, 0.2],
     "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]}]})";
constexpr double kLine = 13.2;  // m
constexpr double kNose = 1.95;  // m ahead of the first car's middle

double carZ(const Json& tree) {
    std::function<const Json*(const Json&)> find = [&](const Json& node) -> const Json* {
        if (node["name"] == "car0") return &node;
        for (const Json& child : node["children"]) {
            if (const Json* found = find(child)) return found;
        }
        return nullptr;
    };
    for (const Json& root : tree["objects"]) {
        if (const Json* car = find(root)) return (*car)["position"][2].get<double>();
    }
    ADD_FAILURE() << "no car in the tree";
    return 0.0;
}

TEST(PrecisionDriveRunTest, ShiftCrawlsForTenSecondsAndSpaceStopsOnTheLine) {
    ScratchDir dir;
    const std::string script = "@1 key-down LeftShift\n"
                               "key-down UpArrow\n"
                               "@11 key-up UpArrow\n"
                               "key-down Space\n"
                               "+2 dump " + dir.str() + "/stopping.json\n"
                               "+1 dump " + dir.str() + "/stopped.json\n"
                               "expect active HUD\n"  // nothing was hit
                               "quit\n";
    const RunResult r = runVelmoro({"--headless", "--data-dir", dir.str() + "/data", "--scene",
                                    "2", "--level", "3", "--car", "0", "--level-file",
                                    dir.write("line.json", kLineRoad), "--script",
                                    dir.write("crawl.script", script)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const double stopping = carZ(readJson(dir.str() + "/stopping.json"));
    const double stopped = carZ(readJson(dir.str() + "/stopped.json"));
    EXPECT_NEAR(stopped, stopping, 0.01) << "the car is at rest";
    EXPECT_NEAR(stopped + kNose, kLine, 0.5) << "the nose on the line";
}

}  // namespace
}  // namespace velmoro::testing
