// Where the game keeps the player's files (the preference store, the log) on the desktop.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>

namespace velmoro::engine {

// The data directory cannot be created or written; the message names it and says why.
class DataDirError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The data directory: overrideDir when given (the command line's --data-dir), else
// $XDG_DATA_HOME/velmoro when XDG_DATA_HOME is set to an absolute path, else
// $HOME/.local/share/velmoro. Creates it with its parents and checks that a file can be created
// in it; throws DataDirError when not.
std::filesystem::path resolveDataDir(const std::optional<std::filesystem::path>& overrideDir);

}  // namespace velmoro::engine
