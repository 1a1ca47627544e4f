// The developer's log: one line per message, to stderr and to a file in the data directory.
// Each run starts a fresh file and keeps the files of the last few runs beside it.
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmoro::engine {

enum class LogLevel { Info, Warning, Error };

class Log {
  public:
    Log() = default;
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    ~Log();

    // Appends to this file from now on; false (and a line on stderr) when it cannot be opened.
    bool openFile(const std::string& path);
    // Moves the file of each earlier run one place back (path -> path.1 -> path.2 ...), keeping
    // `keptRuns` of them, then writes to a new file at path.
    bool openFreshFile(const std::string& path, int keptRuns);
    // Called with each line as it goes to the file (the crash report keeps the last ones).
    void setLineListener(std::function<void(std::string_view line)> listener) {
        lineListener_ = std::move(listener);
    }
    void setEchoToStderr(bool echo) { isEcho_ = echo; }

    void info(std::string_view message) { write(LogLevel::Info, message); }
    void warning(std::string_view message) { write(LogLevel::Warning, message); }
    void error(std::string_view message) { write(LogLevel::Error, message); }
    void write(LogLevel level, std::string_view message);

    // Every line written so far, for tests (kept only while recording is on).
    void setRecording(bool recording) { isRecording_ = recording; }
    const std::vector<std::string>& recorded() const { return recorded_; }

  private:
    // Writes the lines the file has not taken yet; they wait while it cannot (a full disk).
    void writePending();

    std::FILE* file_ = nullptr;
    std::deque<std::string> pending_;
    bool isEcho_ = true;
    bool isRecording_ = false;
    std::vector<std::string> recorded_;
    std::function<void(std::string_view)> lineListener_;
};

}  // namespace velmoro::engine
