// Writes an object description as a level author reads it: one object a line, children
// indented under their parent.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace velmoro::tools {

using Json = nlohmann::ordered_json;

// The text of a template file holding `object` (keys in their order; "children" last).
std::string layoutObject(const Json& object);

// Writes `text` to `file`, replacing it; throws std::runtime_error when it cannot.
void writeTextFile(const std::filesystem::path& file, const std::string& text);

}  // namespace velmoro::tools
