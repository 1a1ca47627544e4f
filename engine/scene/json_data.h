// Reading and writing DataValue as JSON text: the one place that knows the file format.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/data_value.h"

namespace velmoro::engine {

// Parses JSON text (comments allowed); throws SceneDataError "<label>:<line>:<column>: ...".
DataValue parseJson(std::string_view text, std::string_view label);
// Checks all of the text as parseJson does, but keeps only the outermost list's or object's own
// plain values: the lists and objects in it come back empty. Given keys that are `enough`, it
// stops at the outermost object's first key after it has all of them: the rest of the text is
// neither read nor checked.
DataValue parseJsonShallow(std::string_view text, std::string_view label,
                           std::span<const std::string_view> enough = {});
// Reads and parses a file; throws SceneDataError naming the file.
DataValue readJsonFile(const std::filesystem::path& file, std::string_view label);
DataValue readJsonFileShallow(const std::filesystem::path& file, std::string_view label,
                              std::span<const std::string_view> enough = {});
// JSON text of a value; indent < 0 writes one line.
std::string toJson(const DataValue& value, int indent = -1);

}  // namespace velmoro::engine
