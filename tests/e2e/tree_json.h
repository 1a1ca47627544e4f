// Reading the JSON files a run writes (--dump-tree and the like) for the checks of a test.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace velmoro::testing {

using Json = nlohmann::json;

Json readJson(const std::string& path);

// The value of a field of the first component of that type at an object path in a tree dump,
// or null.
Json fieldAt(const Json& tree, const std::string& path, const std::string& type,
             const std::string& field);

// The text of the Text component at an object path, or "".
std::string textAt(const Json& tree, const std::string& path);

}  // namespace velmoro::testing
