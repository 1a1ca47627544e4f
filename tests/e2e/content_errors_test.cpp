// A template of the content folder that does not load ends the run with exit 2 and the same
// message a level author's --level-file gets, never a level or garage played without it.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "run_velmoro.h"

namespace velmoro::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr const char* kBroken = R"({"name": "Broken", "components": [{"type": "Nope"}]})";
constexpr const char* kDetail = "unknown component type 'Nope'";

// A copy of the game's content folder with one template's bytes replaced.
void copyContentWith(const fs::path& to, const fs::path& broken) {
    fs::copy(VELMORO_TEST_CONTENT_DIR, to, fs::copy_options::recursive);
    std::ofstream(to / broken, std::ios::trunc) << kBroken;
}

struct BrokenTemplate {
    const char* what;
    const char* file;  // under content/
    std::vector<std::string> args;
};

const BrokenTemplate kBrokenTemplates[] = {
    {"a level", "templates/levels/level3.json", {"--scene", "2", "--level", "3", "--car", "0"}},
    {"a car", "templates/cars/car1.json", {"--scene", "2", "--level", "1", "--car", "1"}},
    {"a garage display car", "templates/garage/display_car0.json", {"--skip-intro"}},
};

class ContentErrorTest : public ::testing::TestWithParam<BrokenTemplate> {};

TEST_P(ContentErrorTest, EndsTheRunWithTheTemplatesError) {
    const BrokenTemplate& c = GetParam();
    ScratchDir dir;
    copyContentWith(dir.path() / "content", c.file);
    std::vector<std::string> args = {"--headless", "--data-dir", dir.str() + "/data", "--content",
                                     dir.str() + "/content", "--frames", "120"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = runVelmoro(args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_THAT(r.err, HasSubstr(fs::path(c.file).filename().string()));
    EXPECT_THAT(r.err, HasSubstr(kDetail));
}

INSTANTIATE_TEST_SUITE_P(Rows, ContentErrorTest, ::testing::ValuesIn(kBrokenTemplates),
                         [](const auto& row) {
                             std::string name = row.param.what;
                             std::erase(name, ' ');
                             return name;
                         });

TEST(ContentErrorTest, ALevelFileWithTheSameBytesGetsTheSameMessage) {
    ScratchDir dir;
    const RunResult r =
        runVelmoro({"--headless", "--data-dir", dir.str() + "/data", "--scene", "2", "--level",
                    "3", "--level-file", dir.write("level.json", kBroken), "--frames", "120"});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_THAT(r.err, HasSubstr(kDetail));
}

}  // namespace
}  // namespace velmoro::testing
