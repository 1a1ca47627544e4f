// Reading and writing DataValue as JSON text: the one place that knows the file format.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/data_value.h"

namespace velmoro::engine {

// Parses JSON text (comments allowed); throws SceneDataError "<label>:<line>:<column>: ...".
DataValue parseJson(std::string_view text, std::string_view label);
// Checks all of the text as parseJson does, but keeps only the outermost list's or object's own
// plain values: the lists and objects in it come back empty.
DataValue parseJsonShallow(std::string_view text, std::string_view label);
// Reads and parses a file; throws SceneDataError naming the file.
DataValue readJsonFile(const std::filesystem::path& file, std::string_view label);
DataValue readJsonFileShallow(const std::filesystem::path& file, std::string_view label);
// JSON text of a value; indent < 0 writes one line.
std::string toJson(const DataValue& value, int indent = -1);

}  // namespace velmoro::engine
