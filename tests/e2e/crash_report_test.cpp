// A crash leaves a report in the data directory, and the next start says where it is.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "run_velmoro.h"

namespace velmoro::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The sanitizer build installs handlers of its own for these signals; the game's must be the
// ones that run, as in a player's build.
const std::map<std::string, std::string> kOwnHandlers = {
    {"ASAN_OPTIONS",
     "handle_segv=0:handle_abort=0:handle_sigfpe=0:handle_sigbus=0:handle_sigill=0:"
     "allow_user_segv_handler=1:detect_leaks=0"},
    {"UBSAN_OPTIONS", "handle_segv=0:handle_sigfpe=0:handle_abort=0"},
};

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::filesystem::path> reportsIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("crash-") && name.ends_with(".txt")) found.push_back(entry.path());
    }
    return found;
}

struct CrashCase {
    const char* kind;
    int signal;         // what the process dies of
    const char* cause;  // in the report's reason
};

void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.kind; }

const CrashCase kCrashes[] = {
    {"segv", SIGSEGV, "SIGSEGV"},
    {"abort", SIGABRT, "SIGABRT"},
    {"fpe", SIGFPE, "SIGFPE"},
    {"exception", SIGABRT, "uncaught exception: crashing on purpose"},
};

class CrashReportTest : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashReportTest, WritesAReportDiesOfItsSignalAndTheNextStartTellsOnce) {
    const CrashCase& c = GetParam();
    ScratchDir dir;
    const RunResult crashed =
        runVelmoro({"--headless", "--skip-intro", "--data-dir", dir.str(), "--crash", c.kind}, kOwnHandlers);
    EXPECT_EQ(crashed.exitCode, 128 + c.signal) << crashed.err;

    const auto reports = reportsIn(dir.path());
    ASSERT_EQ(reports.size(), 1u) << crashed.err;
    EXPECT_THAT(crashed.err, HasSubstr(reports[0].string()));
    const std::string report = readFile(reports[0]);
    EXPECT_THAT(report, HasSubstr("version: " VELMORO_VERSION));
    EXPECT_THAT(report, HasSubstr(c.cause));
    EXPECT_THAT(report, HasSubstr("--crash " + std::string(c.kind)));
    // Symbolised: the function that crashed is named in the backtrace.
    EXPECT_THAT(report, HasSubstr("crashOnPurpose"));
    // The log's last lines, up to the crash.
    EXPECT_THAT(report, HasSubstr("content from "));
    EXPECT_THAT(report, HasSubstr("crashing on purpose: " + std::string(c.kind)));

    const RunResult next = runVelmoro({"--headless", "--frames", "1", "--data-dir", dir.str()});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_THAT(next.err, HasSubstr("crashed; its report is " + reports[0].string()));
    EXPECT_THAT(readFile(dir.path() / "velmoro.log"), HasSubstr(reports[0].string()));
    const RunResult after = runVelmoro({"--headless", "--frames", "1", "--data-dir", dir.str()});
    EXPECT_THAT(after.err, Not(HasSubstr("crashed")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CrashReportTest, ::testing::ValuesIn(kCrashes));

TEST(LogRotationTest, TheLogKeepsThisRunAndTheLastThree) {
    ScratchDir dir;
    for (int run = 1; run <= 5; ++run) {
        const RunResult r = runVelmoro({"--headless", "--frames", "1", "--data-dir", dir.str()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Each run's log is told apart by a line of its own.
        std::ofstream(dir.path() / "velmoro.log", std::ios::app) << "run " << run << '\n';
    }
    EXPECT_THAT(readFile(dir.path() / "velmoro.log"), HasSubstr("run 5"));
    EXPECT_THAT(readFile(dir.path() / "velmoro.log.1"), HasSubstr("run 4"));
    EXPECT_THAT(readFile(dir.path() / "velmoro.log.2"), HasSubstr("run 3"));
    EXPECT_THAT(readFile(dir.path() / "velmoro.log.3"), HasSubstr("run 2"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "velmoro.log.4"));
}

}  // namespace
}  // namespace velmoro::testing
