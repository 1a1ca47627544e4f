// Writes an object description as a level author reads it: one object a line, children
// indented under their parent.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace velmoro::tools {

using Json = nlohmann::ordered_json;

// The text of a template file holding `object` (keys in their order; "children" last).
std::string layoutObject(const Json& object);

}  // namespace velmoro::tools
