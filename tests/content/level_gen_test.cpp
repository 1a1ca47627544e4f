// The level generator: a level comes out byte for byte the same in every run, the settings keep
// the narrowest passage wider than every car of the garage, and no two levels share a layout.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tools/level_check/level_route.h"
#include "tools/level_gen/level_composer.h"
#include "tools/level_gen/level_designs.h"

namespace velmoro::tools {
namespace {

const std::filesystem::path kContent = VELMORO_TEST_CONTENT_DIR;

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The build made the content folder's levels in a process of its own: building a level again
// here must give the same bytes, twice over.
TEST(LevelGen, TheSameLevelComesOutTheSameInEveryRun) {
    for (const int number : {1, 25, kFirstComposedLevel, 137, 437, kLastLevel}) {
        const LevelBuilder first = buildLevel(number);
        const LevelBuilder second = buildLevel(number);
        EXPECT_EQ(first.text(), second.text()) << "level " << number;
        EXPECT_EQ(first.text(),
                  fileText(kContent / "templates" / "levels" / fmt::format("level{}.json", number)))
            << "level " << number;
        EXPECT_EQ(routeText(first.route()), fileText(routeFile(kContent, number)))
            << "level " << number;
    }
}

// The widest car's body fits through the narrowest gate with the margin to spare.
TEST(LevelGen, TheNarrowestGateLeavesRoomBesideTheWidestCar) {
    float widest = 0.0f;
    for (int car = 0;
         std::filesystem::exists(kContent / "templates" / "cars" / fmt::format("car{}.json", car));
         ++car) {
        const auto json = nlohmann::json::parse(
            fileText(kContent / "templates" / "cars" / fmt::format("car{}.json", car)));
        for (const auto& c : json.value("components", nlohmann::json::array())) {
            if (c.value("type", "") == "BoxCollider" && c.contains("size"))
                widest = std::max(widest, c["size"][0].get<float>());
        }
    }
    EXPECT_GT(widest, 1.0f) << "no car body found";
    EXPECT_LE(widest, kWidestCar);
    float narrowest = 1e9f;
    for (int number = kFirstComposedLevel; number <= kLastLevel; ++number)
        narrowest = std::min(narrowest, courseSettings(number).gateWidth);
    EXPECT_GE(narrowest, kWidestCar + kClearanceMargin);
    EXPECT_LT(courseSettings(kLastLevel).gateWidth, courseSettings(kFirstComposedLevel).gateWidth);
}

// A coarse signature of a level: what its pieces are and roughly where, and where its route
// goes, to the nearest 4 m. Read off the template's text, one object a line (children indented
// two spaces a level), so that all five hundred are quick to read.
std::string signature(int number) {
    std::ifstream in(kContent / "templates" / "levels" / fmt::format("level{}.json", number));
    const auto near = [](double v) { return static_cast<long>(std::lround(v / 4.0)); };
    const std::set<std::string> groups = {"Props", "Hazards", "Moving", "Finish"};
    std::multiset<std::string> pieces;
    bool isCounted = false;
    for (std::string line; std::getline(in, line);) {
        const auto field = [&](const std::string& key) {
            const auto at = line.find("\"" + key + "\":");
            return at == std::string::npos ? std::string() : line.substr(at + key.size() + 3);
        };
        const std::string name = field("name");
        if (name.size() < 2) continue;
        const std::string bare = name.substr(1, name.find('"', 1) - 1);
        if (line.rfind("  {", 0) == 0 && line.rfind("   ", 0) != 0) {
            isCounted = groups.contains(bare);
        } else if (isCounted && line.rfind("    {", 0) == 0 && line.rfind("     ", 0) != 0) {
            const std::string position = field("position");
            double x = 0.0;
            double y = 0.0;
            double z = 0.0;
            std::sscanf(position.c_str(), "[%lf,%lf,%lf]", &x, &y, &z);
            pieces.insert(fmt::format("{}@{},{}",
                                      bare.substr(0, bare.find_last_not_of("0123456789_") + 1),
                                      near(x), near(z)));
        }
    }
    std::string out;
    for (const std::string& piece : pieces) out += piece + " ";
    for (const Waypoint& w : readRoute(routeFile(kContent, number)).points)
        out += fmt::format("({},{})", near(w.x), near(w.z));
    return out;
}

TEST(LevelGen, NoTwoLevelsShareALayout) {
    std::map<std::string, int> seen;
    for (int number = 1; number <= levelCount(); ++number) {
        const auto [at, isNew] = seen.emplace(signature(number), number);
        EXPECT_TRUE(isNew) << "levels " << at->second << " and " << number << " look the same";
        EXPECT_GT(at->first.size(), 20u) << "level " << number << " has no pieces";
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kLastLevel));
}

}  // namespace
}  // namespace velmoro::tools
