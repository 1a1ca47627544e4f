// JsonPrefetch: scene-data files read and parsed on a thread of their own, in order, while the
// caller builds from what it has: a scene's templates are most of what its first load reads.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/data_value.h"

namespace velmoro::engine {

class JsonPrefetch {
  public:
    struct File {
        std::filesystem::path path;
        std::string label;  // what messages call the file
    };

    // The files to read after the first one, found in what it holds.
    using FollowUp = std::function<std::vector<File>(const DataValue& first)>;

    // Starts reading the files, in this order, then those that followUp finds in the first.
    // Where there are no threads (the browser), it reads nothing and take() finds nothing.
    explicit JsonPrefetch(std::vector<File> files, FollowUp followUp = {});
    JsonPrefetch(const JsonPrefetch&) = delete;
    JsonPrefetch& operator=(const JsonPrefetch&) = delete;
    // Lets the file being read finish and leaves the rest.
    ~JsonPrefetch();

    // The file's value, once it is read (waiting for it), as readJsonFile would give it; throws
    // the SceneDataError that reading it threw. Nothing for a file not given, or taken before.
    std::optional<DataValue> take(const std::filesystem::path& path);

  private:
    struct Slot {
        File file;
        std::optional<DataValue> value;
        std::exception_ptr error;
        bool isRead = false;
        bool isTaken = false;
    };

    void readAll();

    // Grows while the thread reads (with the follow-up), so taken under the lock.
    std::deque<Slot> slots_;
    FollowUp followUp_;
    std::mutex mutex_;
    std::condition_variable read_;
    bool isStopping_ = false;
    std::thread thread_;
};

}  // namespace velmoro::engine
