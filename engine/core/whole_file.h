// Reading a whole file into memory at once: its size first, then one read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velmoro::engine {

// The file's bytes; nothing when it is not a file that can be opened and read.
std::optional<std::string> readWholeFile(const std::filesystem::path& file);

}  // namespace velmoro::engine
