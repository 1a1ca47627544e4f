// Plain content names and the check that a file stays inside the content folder.
#include "engine/mesh/content_file.h"

#include <algorithm>
#include <iterator>
#include <system_error>

namespace velmoro::engine {

bool isPlainContentName(std::string_view name) {
    return isSafeTemplatePath(name);
}

bool liesInside(const std::filesystem::path& root, const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(file, error);
    if (error) return false;
    const auto rootEnd =
        std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end()).first;
    // A root written with a trailing slash ends in an empty part.
    return rootEnd == root.end() || (std::next(rootEnd) == root.end() && rootEnd->empty());
}

}  // namespace velmoro::engine
