// The developer's log.
#include "engine/core/log.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

namespace velmoro::engine {

// Lines kept for a file that cannot take them; the oldest go first past this many.
constexpr std::size_t kMaxPendingLines = 1000;

Log::~Log() {
    if (file_ != nullptr) {
        // A last try for lines the file refused earlier; what it still refuses is lost.
        writePending();
        std::fclose(file_);
    }
}

bool Log::openFile(const std::string& path) {
    std::FILE* opened = std::fopen(path.c_str(), "a");
    if (opened == nullptr) {
        fmt::print(stderr, "velmoro: cannot write the log file {}: {}\n", path,
                   std::strerror(errno));
        return false;
    }
    // The old file is closed only once the new one is open, so a failed call leaves logging as it
    // was. Lines still pending go to the new file.
    if (file_ != nullptr) std::fclose(file_);
    file_ = opened;
    return true;
}

bool Log::openFreshFile(const std::string& path, int keptRuns) {
    const auto numbered = [&path](int run) { return path + "." + std::to_string(run); };
    std::error_code ignored;  // a file of an earlier run that is not there is fine
    std::filesystem::remove(numbered(keptRuns), ignored);
    // Runs from the highest number down so that each name is free before a file moves onto it:
    // with keptRuns 3, path.3 is removed, then path.2 becomes path.3 and path.1 becomes path.2.
    for (int run = keptRuns - 1; run >= 1; --run) {
        std::filesystem::rename(numbered(run), numbered(run + 1), ignored);
    }
    if (keptRuns > 0) std::filesystem::rename(path, numbered(1), ignored);
    // openFile appends, so a file still at path, as with keptRuns 0, has to go first.
    std::filesystem::remove(path, ignored);
    return openFile(path);
}

void Log::write(LogLevel level, std::string_view message) {
    const char* prefix = level == LogLevel::Error     ? "error: "
                         : level == LogLevel::Warning ? "warning: "
                                                      : "";
    if (isEcho_) fmt::print(stderr, "velmoro: {}{}\n", prefix, message);
    if (file_ == nullptr && !isRecording_ && !lineListener_) return;
    const std::string line = fmt::format("{}{}", prefix, message);
    if (file_ != nullptr) {
        if (pending_.size() >= kMaxPendingLines) pending_.pop_front();
        pending_.push_back(line + "\n");
        writePending();
    }
    if (lineListener_) lineListener_(line);
    if (isRecording_) recorded_.push_back(line);
}

void Log::writePending() {
    while (!pending_.empty()) {
        // A line leaves the queue only after its flush succeeds, which keeps the order when a
        // later call tries again.
        if (std::fputs(pending_.front().c_str(), file_) < 0 || std::fflush(file_) != 0) {
            std::clearerr(file_);
            return;
        }
        pending_.pop_front();
    }
}

}  // namespace velmoro::engine
