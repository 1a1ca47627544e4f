// The developer's log.
#include "engine/core/log.h"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace velmoro::engine {

Log::~Log() {
    if (file_ != nullptr) std::fclose(file_);
}

bool Log::openFile(const std::string& path) {
    std::FILE* opened = std::fopen(path.c_str(), "a");
    if (opened == nullptr) {
        fmt::print(stderr, "velmoro: cannot write the log file {}: {}\n", path,
                   std::strerror(errno));
        return false;
    }
    if (file_ != nullptr) std::fclose(file_);
    file_ = opened;
    return true;
}

void Log::write(LogLevel level, std::string_view message) {
    const char* prefix = level == LogLevel::Error     ? "error: "
                         : level == LogLevel::Warning ? "warning: "
                                                      : "";
    if (isEcho_) fmt::print(stderr, "velmoro: {}{}\n", prefix, message);
    if (file_ != nullptr) {
        fmt::print(file_, "{}{}\n", prefix, message);
        std::fflush(file_);
    }
    if (isRecording_) recorded_.push_back(fmt::format("{}{}", prefix, message));
}

}  // namespace velmoro::engine
