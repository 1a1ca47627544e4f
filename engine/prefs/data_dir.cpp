// Finding, creating and checking the data directory.
#include "engine/prefs/data_dir.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fmt/format.h>

namespace velmoro::engine {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    fs::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

fs::path defaultDataDir() {
    // The XDG rules say a relative XDG_DATA_HOME is to be ignored.
    if (auto xdg = absoluteFromEnvironment("XDG_DATA_HOME")) return *xdg / "velmoro";
    if (auto home = absoluteFromEnvironment("HOME")) return *home / ".local" / "share" / "velmoro";
    throw DataDirError(
        "cannot find a data directory: neither XDG_DATA_HOME nor HOME is set to an absolute path "
        "(give one with --data-dir)");
}

[[noreturn]] void fail(const fs::path& dir, const std::string& reason) {
    throw DataDirError(fmt::format("cannot use the data directory {}: {}", dir.string(), reason));
}

// Permission bits say nothing to root and nothing about a read-only mount: only creating a file
// tells whether the game will be able to save.
void checkWritable(const fs::path& dir) {
    std::string probe = (dir / ".velmoro-write-check-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        fail(dir, fmt::format("cannot create a file in it ({})",
                              std::generic_category().message(errno)));
    }
    ::close(fd);
    ::unlink(probe.c_str());
}

}  // namespace

fs::path resolveDataDir(const std::optional<fs::path>& overrideDir) {
    const fs::path dir = overrideDir ? *overrideDir : defaultDataDir();
    if (dir.empty()) throw DataDirError("the data directory must not be an empty path");
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
        fail(dir, "it exists but is not a directory");
    }
    fs::create_directories(dir, ec);
    if (ec) fail(dir, fmt::format("cannot create it ({})", ec.message()));
    checkWritable(dir);
    return dir;
}

}  // namespace velmoro::engine
