// JsonLinesAnalytics: analytics on the desktop. Each custom event is appended to a file as one
// JSON object on a line of its own:
//     {"name":"level_start","values":{"level_index":7},"time":"2026-12-23T10:15:30"}
// with the local time of the world's clock, so a scripted clock move shows in the file.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/analytics.h"

namespace velmoro::engine {
class Clock;
class Log;
}  // namespace velmoro::engine

namespace velmoro::platform {

class DeviceSimulator;

class JsonLinesAnalytics final : public Analytics {
  public:
    // The file is created on the first event. A failed write is a warning in the log; the
    // event is dropped and the game goes on.
    JsonLinesAnalytics(std::filesystem::path file, const engine::Clock& clock, engine::Log& log,
                       std::shared_ptr<DeviceSimulator> device);

    void customEvent(std::string_view name, const AnalyticsValues& values) override;

  private:
    std::filesystem::path file_;
    const engine::Clock& clock_;
    engine::Log& log_;
    std::shared_ptr<DeviceSimulator> device_;
};

// One line of the file, read back.
struct AnalyticsRecord {
    std::string name;
    AnalyticsValues values;
    std::string time;  // local, "YYYY-MM-DDTHH:MM:SS"
};

// A file that is not a list of such lines; the message names the file and the line.
class AnalyticsFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Every event recorded in the file, oldest first; none when there is no file.
std::vector<AnalyticsRecord> readAnalyticsFile(const std::filesystem::path& file);

}  // namespace velmoro::platform
