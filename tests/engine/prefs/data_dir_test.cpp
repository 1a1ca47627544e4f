// Choosing, creating and checking the data directory.
#include "engine/prefs/data_dir.h"

#include <stdlib.h>

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/prefs/temp_dir.h"

namespace velmoro::engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Sets XDG_DATA_HOME and HOME for one test and puts the old values back afterwards.
class DataDirTest : public ::testing::Test {
  protected:
    // Runs before the test body, so what it records are the values the process had before the test
    // changed either variable.
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = getenv(name);
            // An unset variable is kept as nullopt, apart from one set to the empty string, so
            // that TearDown can remove it again instead of leaving an empty value behind.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) setVariable(name.c_str(), value);
    }
    static void setVariable(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            // setenv can only store some string, so absence needs its own call; the cases below
            // treat unset and empty as separate inputs.
            unsetenv(name);
        }
    }

    TempDir dir_;

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct Case {
    const char* what;
    std::optional<std::string> overrideDir;  // under the temp dir
    std::optional<std::string> xdg;          // a leading '/' means under the temp dir
    std::optional<std::string> home;
    std::string expected;  // under the temp dir
};

TEST_F(DataDirTest, PicksTheFirstOfOverrideXdgAndHomeAndCreatesIt) {
    const Case cases[] = {
        {"override wins over both", "given/deep", "/xdg", "/home", "given/deep"},
        {"XDG_DATA_HOME", std::nullopt, "/xdg", "/home", "xdg/velmoro"},
        {"HOME when XDG_DATA_HOME is unset", std::nullopt, std::nullopt, "/home",
         "home/.local/share/velmoro"},
        {"HOME when XDG_DATA_HOME is empty", std::nullopt, "", "/home",
         "home/.local/share/velmoro"},
        {"HOME when XDG_DATA_HOME is relative", std::nullopt, "relative/xdg", "/home",
         "home/.local/share/velmoro"},
    };
    const auto underTemp =
        [&](const std::optional<std::string>& value) -> std::optional<std::string> {
        // Unset, empty and relative values pass through unchanged, because they are themselves the
        // inputs under test; only a value such as "/xdg" is moved under the temp dir.
        if (!value || value->empty() || value->front() != '/') return value;
        // Joined as strings on purpose: with the path operator an absolute right side such as
        // "/xdg" would replace the temp dir instead of extending it.
        return dir_.path().string() + *value;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setVariable("XDG_DATA_HOME", underTemp(c.xdg));
        setVariable("HOME", underTemp(c.home));
        const std::optional<fs::path> overrideDir =
            c.overrideDir ? std::optional(dir_ / *c.overrideDir) : std::nullopt;

        const fs::path resolved = resolveDataDir(overrideDir);

        // The last three cases resolve to the same directory, so after the first of them the call
        // also has to accept a directory that already exists.
        EXPECT_EQ(resolved, dir_ / c.expected);
        EXPECT_TRUE(fs::is_directory(resolved));
        EXPECT_TRUE(fs::is_empty(resolved)) << "the write check leaves nothing behind";
    }
}

TEST_F(DataDirTest, ADirectoryThatCannotBeMadeIsAnErrorNamingIt) {
    std::ofstream(dir_ / "file") << "a regular file";
    // The first path has a regular file as its parent, the second is that regular file itself, and
    // the third is an empty path.
    const fs::path cases[] = {dir_ / "file" / "velmoro", dir_ / "file", fs::path()};
    for (const fs::path& wanted : cases) {
        SCOPED_TRACE(wanted.string());
        try {
            resolveDataDir(wanted);
            // Reached only if nothing was thrown. It records a failure without leaving the loop,
            // so the remaining paths are still tried.
            ADD_FAILURE() << "resolved";
        } catch (const DataDirError& e) {
            EXPECT_THAT(e.what(), HasSubstr(wanted.string()));
        }
    }
}

TEST_F(DataDirTest, WithoutOverrideXdgOrHomeItSaysWhatToGive) {
    // Both variables have to go, since either one alone could supply a directory; the fixture puts
    // them back afterwards.
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    try {
        resolveDataDir(std::nullopt);
        ADD_FAILURE() << "resolved";
    } catch (const DataDirError& e) {
        EXPECT_THAT(e.what(), HasSubstr("--data-dir"));
    }
}

}  // namespace
}  // namespace velmoro::engine
