// Finding the game's content folder.
#include "app/content_dir.h"

#include <system_error>

#include <fmt/format.h>

namespace velmoro {
namespace {

// Settles on one content folder by trying places in a fixed order. A folder named by the user is
// final: if it is not a directory the search throws instead of moving on, while the installed and
// build-tree places are passed over quietly. A path that cannot be examined counts as no folder.
bool isFolder(const std::filesystem::path& path) {
    std::error_code ignored;
    return !path.empty() && std::filesystem::is_directory(path, ignored);
}

std::filesystem::path givenFolder(const std::filesystem::path& path, const char* givenBy) {
    if (!isFolder(path)) {
        throw ContentDirError(
            fmt::format("the content folder {} given by {} is not a folder", path.string(), givenBy));
    }
    return path;
}

// Where an installed game keeps its content: bin/velmoro beside share/velmoro.
std::filesystem::path installedDir(const std::filesystem::path& executableDir) {
    // Worked out on the text alone: /usr/bin gives /usr/share/velmoro.
    return (executableDir / ".." / "share" / "velmoro").lexically_normal();
}

}  // namespace

std::filesystem::path findContentDir(const ContentDirPlaces& places) {
    if (places.commandLine) return givenFolder(*places.commandLine, "--content");
    // An empty variable counts as unset, whereas an empty --content path is refused.
    if (places.environment && !places.environment->empty()) {
        return givenFolder(*places.environment, "VELMORO_CONTENT");
    }
    if (!places.executableDir.empty()) {
        const auto installed = installedDir(places.executableDir);
        if (isFolder(installed)) return installed;
    }
    if (isFolder(places.buildTreeDir)) return places.buildTreeDir;
    std::string lookedIn = places.buildTreeDir.string();
    if (!places.executableDir.empty()) {
        lookedIn = fmt::format("{} or {}", installedDir(places.executableDir).string(), lookedIn);
    }
    throw ContentDirError(fmt::format(
        "cannot find the game's content (looked in {}); give its folder with --content DIR or "
        "the VELMORO_CONTENT environment variable",
        lookedIn));
}

std::filesystem::path executableDir() {
    std::error_code error;
    // On failure the empty path makes findContentDir skip the installed place and leave it out of
    // its message.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

}  // namespace velmoro
