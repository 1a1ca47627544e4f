// The executable end to end: headless runs, the progress store, scripts, exit codes.
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "run_velmoro.h"

namespace velmoro::testing {
namespace {

using ::testing::HasSubstr;

// The test never makes the data folder itself, so finding prefs.db and velmoro.log in it shows
// that the run created the folder and filled it.
TEST(HeadlessRunTest, RunsTheFirstSceneForSomeFramesAndDumpsTheTree) {
    ScratchDir dir;
    const std::string tree = (dir.path() / "tree.json").string();
    const RunResult r = runVelmoro(
        {"--headless", "--frames", "120", "--data-dir", dir.str() + "/data", "--dump-tree", tree});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(tree);
    // Stream-buffer iterators take the file byte for byte, white space included. The extra
    // parentheses round the first argument keep the line from being read as a function
    // declaration. A missing dump gives empty text, and the check below then fails.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // No scene was asked for, so the run has to be in scene 0. The match depends on the dump
    // writing one space after the colon.
    EXPECT_THAT(text, HasSubstr("\"index\": 0"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "prefs.db"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "velmoro.log"));
}

TEST(HeadlessRunTest, SkippingTheIntroStartsInTheMenu) {
    ScratchDir dir;
    // Each scene holds one object with a name of its own, so a name found in the dump tells which
    // scene was loaded.
    dir.write("content/scenes/intro.json",
              R"({"name": "Intro", "index": 0, "objects": [{"name": "Title"}]})");
    dir.write("content/scenes/menu.json",
              R"({"name": "MainMenu", "index": 1, "objects": [{"name": "Garage"}]})");
    const std::string tree = (dir.path() / "tree.json").string();
    const RunResult r =
        runVelmoro({"--headless", "--skip-intro", "--frames", "2", "--data-dir",
                    dir.str() + "/data", "--content", dir.str() + "/content", "--dump-tree", tree});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(tree);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, HasSubstr("\"index\": 1"));
    EXPECT_THAT(text, HasSubstr("Garage"));
    // The intro must be gone altogether, not merely loaded along with the menu.
    EXPECT_THAT(text, ::testing::Not(HasSubstr("Title")));
}

TEST(HeadlessRunTest, AValueSetByOneProcessIsReadByTheNext) {
    ScratchDir dir;
    // Two separate processes share nothing but the data directory, so the value can only reach the
    // second one through the store on disk.
    const RunResult set =
        runVelmoro({"prefs", "--data-dir", dir.str(), "set", "coins", "int", "5"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const RunResult get = runVelmoro({"prefs", "--data-dir", dir.str(), "get", "coins"});
    EXPECT_EQ(get.exitCode, 0) << get.err;
    // The whole output is compared, so anything printed besides the value and its newline fails
    // the test.
    EXPECT_EQ(get.out, "5\n");
    // A script sees the same store.
    const std::string script = dir.write("check.script", "expect pref coins = 5\n");
    // A failed expectation would end the run with code 4, as the rows of kExitCases show, so code
    // 0 alone proves that the script read 5.
    EXPECT_EQ(runVelmoro({"--headless", "--data-dir", dir.str(), "--script", script}).exitCode, 0);
}

TEST(HeadlessRunTest, AGarbageStoreIsMovedAsideAndTheGameStarts) {
    ScratchDir dir;
    dir.write("prefs.db", "this is not a database, just some text that got here somehow\n");
    const RunResult r = runVelmoro({"--headless", "--frames", "10", "--data-dir", dir.str()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("prefs.db"));
    int movedAside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        // Counts only renamed copies. The plain name is left out because a new store may have
        // taken it, and the ending keeps out files that merely begin with prefs.db.
        if (name != "prefs.db" && name.find("prefs") != std::string::npos &&
            name.ends_with(".db")) {
            ++movedAside;
        }
    }
    // Exactly one: the damaged file is neither deleted nor copied twice.
    EXPECT_EQ(movedAside, 1);
    std::ifstream log(dir.path() / "velmoro.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, HasSubstr("prefs.db"));
}

TEST(HeadlessRunTest, AStoreCutShortKeepsWhatItCanAndSaysWhatWasLostOnScreenForAWhile) {
    ScratchDir dir;
    for (const char* key : {"levels", "coins"}) {
        // Each key is written by a run of its own, so the store is complete and closed before it
        // is cut.
        ASSERT_EQ(runVelmoro({"prefs", "--data-dir", dir.str(), "set", key, "int", "1234"}).exitCode,
                  0);
    }
    const std::filesystem::path store = dir.path() / "prefs.db";
    // Taking off a single byte leaves a length that is no multiple of the page size and harms only
    // the last page, so there is still something to keep.
    std::filesystem::resize_file(store, std::filesystem::file_size(store) - 1);
    // The first line checks the notice as soon as the script starts; the second looks again at 21
    // s, when it must have gone.
    const std::string script = dir.write(
        "check.script",
        "expect notice \"Saved progress was damaged; lost: the entries on its damaged part\"\n"
        "@21 expect notice none\n");
    const RunResult r = runVelmoro({"--headless", "--data-dir", dir.str(), "--script", script});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("not a whole number of pages"));
    // What the cut page held is not guessed at: no wrong balance is read back.
    const RunResult coins = runVelmoro({"prefs", "--data-dir", dir.str(), "get", "coins"});
    // The value stored was 1234, or 0x04D2. With its low byte lost and read back as zero it would
    // be 0x0400, which is 1024, the one wrong balance ruled out here. The exit code is left
    // unchecked, since the entry may be lost.
    EXPECT_NE(coins.out, "1024\n");
}

// One row of the table below. In those rows code 0 is a run that ended as planned, 2 a bad option
// or script, 3 a step that could not be carried out and 4 an expectation that did not hold.
struct ExitCase {
    const char* what;
    const char* script;  // null: no script
    // Put after the common arguments, so a row lists only what is special to it.
    std::vector<std::string> extraArgs;
    int exitCode;
    // Looked for as a part of the error output, so a row need only quote the words that matter.
    const char* message;
};

// Test names show the row, not its bytes.
void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.what;
}

// Each row: how a run is started and how it must end.
const ExitCase kExitCases[] = {
    {"a script that ends", "@0.5 clock +25h\n+0.5 focus lost\n+0 focus gained\nquit\n", {}, 0, ""},
    {"scripted keys and axes", "key-down Space\n+0.1 key-up Space\naxis Horizontal 0.5\ntilt -0.5\nquit\n",
     {}, 0, ""},
    {"a tap on a widget that is not there", "tap Canvas/Missing\n", {}, 3, "Canvas/Missing"},
    {"an ad watched when none is shown", "ad watch\n", {}, 3, "no full-screen ad is on screen"},
    {"ad networks that fail", "@1 quit\n", {"--ads", "all=error", "--installed-apps", "a.b,c.d"}, 0, ""},
    {"a bad ads option", nullptr, {"--ads", "display=maybe"}, 2, "--ads"},
    {"an expectation that fails",
     "expect pref coins = 7\n",
     {},
     4,
     "line 1: expected pref coins = 7, found 0"},
    {"a scene that never comes",
     "wait-scene GamePlay 1\n",
     {},
     3,
     "scene GamePlay was not active after 1 s"},
    {"an unknown action", "dance\n", {}, 2, "unknown action 'dance'"},
    {"a scene that does not exist",
     nullptr,
     {"--scene", "42", "--frames", "1"},
     2,
     "no scene with build index 42"},
    {"a content folder that is not there", nullptr, {"--content", "/nonexistent/velmoro", "--frames", "1"},
     2, "the content folder /nonexistent/velmoro given by --content is not a folder"},
    {"a bad clock", nullptr, {"--clock", "yesterday", "--frames", "1"}, 2, "--clock"},
    {"an unknown option", nullptr, {"--fly"}, 2, "--fly"},
    {"--skip-intro with a scene", nullptr, {"--skip-intro", "--scene", "2"}, 2, "--skip-intro"},
    {"a frame time that is not a number", nullptr, {"--dt", "nan", "--frames", "1"}, 2, "--dt"},
    {"an infinite frame time", nullptr, {"--dt", "inf", "--frames", "1"}, 2, "--dt"},
    {"a seed too large for 64 bits", nullptr, {"--seed", "99999999999999999999999", "--frames", "1"},
     2, "--seed"},
    {"a level past a whole number's range", nullptr, {"--level", "4294967297", "--frames", "1"}, 2,
     "--level"},
    {"a frame count with a fraction", nullptr, {"--frames", "1.5"}, 2, "--frames"},
    {"an axis that does not exist", "axis Sideways 1\n", {}, 2, "'Sideways' is not an axis"},
    {"an axis value that is not a number", "axis Horizontal lots\n", {}, 2, "'lots' is not a number"},
    {"a key that does not exist, found before the run", "@5 key-down Hyper\n", {}, 2, "Hyper"},
};

// Holds no state: each row gets its own instance and the test body makes its own scratch
// directory, so rows cannot affect one another.
class ExitCodeTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitCodeTest, EndsWithItsCodeAndSaysWhy) {
    const ExitCase& c = GetParam();
    ScratchDir dir;
    std::vector<std::string> args = {"--headless", "--data-dir", dir.str()};
    // A null script must not reach dir.write, and without --script the row's own arguments decide
    // how the run ends.
    if (c.script != nullptr) {
        args.push_back("--script");
        args.push_back(dir.write("run.script", c.script));
    }
    args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
    const RunResult r = runVelmoro(args);
    // This check does not stop the test, so a wrong code and a wrong message are both reported for
    // the same row.
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.what;
}

// Makes one test per row, so a new case needs only a new row. The tests are numbered by position,
// and a row put in the middle shifts the numbers after it.
INSTANTIATE_TEST_SUITE_P(Rows, ExitCodeTest, ::testing::ValuesIn(kExitCases));

// The parent of the wanted directory is a plain file, so creating it fails whatever rights the
// user has.
TEST(HeadlessRunTest, ADataDirectoryThatCannotBeMadeIsAUsageError) {
    ScratchDir dir;
    const std::string file = dir.write("a-file", "x");
    const RunResult r = runVelmoro({"--headless", "--frames", "1", "--data-dir", file + "/data"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err, HasSubstr(file));
}

// Both variables are overridden because a window could be opened through either X11 or Wayland.
// The run has no frame limit, so it must give up by itself.
TEST(HeadlessRunTest, WithNoDisplayAWindowedRunSaysHowToRun) {
    ScratchDir dir;
    const RunResult r =
        runVelmoro({"--data-dir", dir.str()}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err, HasSubstr("--headless"));
}

// The benchmark drives its course through level 3 and reports; it keeps its progress
// apart from the player's (here: the data directory of the environment).
TEST(HeadlessRunTest, TheBenchmarkDrivesItsCourseAndPrintsTimesPhasesAndMemory) {
    ScratchDir dir;
    // No data directory is named. Pointing both the user's data home and the temporary directory
    // into the scratch folder puts whatever the run leaves behind where the checks below can see
    // it.
    const RunResult r = runVelmoro({"--headless", "--benchmark"},
                                   {{"XDG_DATA_HOME", dir.str() + "/xdg"}, {"TMPDIR", dir.str()}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Accepts 900 to 999 frames; the times further down differ from run to run, so only their form
    // is matched.
    EXPECT_THAT(r.out, ::testing::ContainsRegex(
                           "velmoro benchmark: level 3, 9[0-9][0-9] frames, headless"));
    EXPECT_THAT(r.out, ::testing::ContainsRegex("p50 [0-9.]+  p95 [0-9.]+  p99 [0-9.]+"));
    EXPECT_THAT(r.out, ::testing::ContainsRegex(
                           "physics [0-9.]+  game [0-9.]+  UI [0-9.]+  render [0-9.]+"));
    EXPECT_THAT(r.out, ::testing::ContainsRegex("peak memory: [0-9.]+ MiB"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "xdg" / "velmoro"));
    // The scratch progress went with the run.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_THAT(entry.path().filename().string(), ::testing::Not(HasSubstr("benchmark")));
    // The benchmark drives by itself, so a script along with it is refused as a usage error.
    EXPECT_EQ(runVelmoro({"--benchmark", "--script", dir.write("a.script", "quit\n")}).exitCode, 2);

    // Kept where it is asked to be, the progress shows the drive finished level 3.
    const std::string data = dir.str() + "/kept";
    ASSERT_EQ(runVelmoro({"--headless", "--benchmark", "--data-dir", data}).exitCode, 0);
    // Keys count levels from zero, so level2 belongs to level 3. The pattern must match the whole
    // output and accepts 00:00 to 00:09.
    EXPECT_THAT(runVelmoro({"prefs", "--data-dir", data, "get", "level2"}).out,
                ::testing::MatchesRegex("00:0[0-9]\n?"));
}

}  // namespace
}  // namespace velmoro::testing
