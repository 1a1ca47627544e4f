// Finding the game's content folder: the command line, the environment, beside an installed
// executable, or the build tree's.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace velmoro {

// No content folder where one was asked for or looked for; the message says where and how to
// give one.
class ContentDirError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ContentDirPlaces {
    std::optional<std::filesystem::path> commandLine;  // --content
    std::optional<std::string> environment;            // VELMORO_CONTENT, when set
    std::filesystem::path executableDir;               // the folder velmoro runs from
    std::filesystem::path buildTreeDir;                // the folder the build compiled in
};

// --content, else VELMORO_CONTENT (when not empty), each of which must be a folder; else
// ../share/velmoro beside the executable (an installed game), else the build tree's folder.
// Throws ContentDirError when the chosen place is not a folder, or none of them is.
std::filesystem::path findContentDir(const ContentDirPlaces& places);

// Where this program's executable is, or an empty path when that cannot be told.
std::filesystem::path executableDir();

}  // namespace velmoro
