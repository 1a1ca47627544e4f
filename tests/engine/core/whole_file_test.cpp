// Whole files: every byte read at once, and nothing for what is not a readable file.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "../prefs/temp_dir.h"
#include "engine/core/whole_file.h"

namespace velmoro::engine {
namespace {

TEST(WholeFileTest, ReadsEveryByteOfAFileAndNothingElse) {
    const TempDir dir;
    const std::string bytes = std::string("line\r\n\0binary\xff", 15) + std::string(70000, 'x');
    std::ofstream(dir / "data.bin", std::ios::binary) << bytes;
    std::ofstream(dir / "empty.json");
    EXPECT_EQ(readWholeFile(dir / "data.bin"), bytes);
    EXPECT_EQ(readWholeFile(dir / "empty.json"), std::string());
    EXPECT_EQ(readWholeFile(dir / "missing.json"), std::nullopt);
    EXPECT_EQ(readWholeFile(dir.path()), std::nullopt) << "a folder is not a file";
}

}  // namespace
}  // namespace velmoro::engine
