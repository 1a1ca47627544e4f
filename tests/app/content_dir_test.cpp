// Where the game looks for its content, in order, and what it says when there is none.
#include "app/content_dir.h"

#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velmoro {
namespace {

using ::testing::HasSubstr;

// A scratch layout: an installed prefix, a build tree, and folders given by hand.
class ContentDirTest : public ::testing::Test {
  protected:
    // Each test gets its own folder tree under the temporary directory, with a random number in
    // its name to keep runs apart. The two bin folders differ in one thing: prefix/bin has
    // share/velmoro beside it and bare/bin does not, which is how a case chooses whether an
    // installed content folder exists. "missing" and "gone" are never created, so the cases can
    // use them as absent folders.
    ContentDirTest()
        : root_(std::filesystem::temp_directory_path() /
                ("velmoro-content-dir-" + std::to_string(std::random_device{}()))) {
        for (const char* dir : {"given", "environment", "prefix/bin", "prefix/share/velmoro", "build/content",
                                "bare/bin"}) {
            std::filesystem::create_directories(root_ / dir);
        }
    }
    ~ContentDirTest() override {
        // The overload with an error code does not throw for a file system error, which would end
        // the program if it left a destructor. A failed clean-up leaves the folder behind without
        // failing the test.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::filesystem::path at(const char* dir) const { return root_ / dir; }

    std::filesystem::path root_;
};

TEST_F(ContentDirTest, TakesTheFirstPlaceThatIsGiven) {
    struct Case {
        const char* what;
        ContentDirPlaces places;
        std::filesystem::path expected;
    };
    // The places are listed from strongest to weakest, and from row to row the winning one is
    // taken away. The weaker folders still exist, so only the order of the search can explain the
    // result.
    const Case cases[] = {
        {"--content over everything",
         {at("given"), at("environment").string(), at("prefix/bin"), at("build/content")},
         at("given")},
        {"the environment over the installed folder",
         {{}, at("environment").string(), at("prefix/bin"), at("build/content")},
         at("environment")},
        {"an empty environment variable counts as unset",
         {{}, std::string(), at("prefix/bin"), at("build/content")},
         at("prefix/share/velmoro")},
        {"installed: share/velmoro beside bin/",
         {{}, {}, at("prefix/bin"), at("build/content")},
         at("prefix/share/velmoro")},
        {"in the build tree: its content folder",
         {{}, {}, at("bare/bin"), at("build/content")},
         at("build/content")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findContentDir(c.places), c.expected) << c.what;
    }
}

TEST_F(ContentDirTest, AFolderThatIsNotThereIsOneClearError) {
    struct Case {
        const char* what;
        ContentDirPlaces places;
        std::vector<std::string> said;
    };
    // In the first two rows a usable installed folder and build folder remain further down, so a
    // search that fell through would return one of them and fail the test. In the last row the
    // message must name both folders tried and both ways to give one.
    const Case cases[] = {
        // A folder asked for by name is not silently replaced by another.
        {"--content names nothing",
         {at("missing"), {}, at("prefix/bin"), at("build/content")},
         {"--content", at("missing").string()}},
        {"VELMORO_CONTENT names nothing",
         {{}, at("missing").string(), at("prefix/bin"), at("build/content")},
         {"VELMORO_CONTENT", at("missing").string()}},
        {"no installed folder and no build tree",
         {{}, {}, at("bare/bin"), at("gone")},
         {at("bare/share/velmoro").string(), at("gone").string(), "--content", "VELMORO_CONTENT"}},
    };
    for (const Case& c : cases) {
        try {
            findContentDir(c.places);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ContentDirError& e) {
            for (const std::string& part : c.said) EXPECT_THAT(e.what(), HasSubstr(part)) << c.what;
        }
    }
}

}  // namespace
}  // namespace velmoro
