// One read of the file's size in bytes, instead of a stream copying it piece by piece.
#include "engine/core/whole_file.h"

#include <fstream>
#include <system_error>

namespace velmoro::engine {

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
    // A folder opens as a stream of an endless size.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (size > 0 && !in.read(bytes.data(), size)) return std::nullopt;
    return bytes;
}

}  // namespace velmoro::engine
