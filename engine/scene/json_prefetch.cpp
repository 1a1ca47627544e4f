// Scene-data files read ahead on a thread of their own.
#include "engine/scene/json_prefetch.h"

#include <algorithm>

#include "engine/scene/json_data.h"

namespace velmoro::engine {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kHasThreads = false;
#else
constexpr bool kHasThreads = true;
#endif

JsonPrefetch::JsonPrefetch(std::vector<File> files) {
    if (!kHasThreads || files.empty()) return;
    slots_.reserve(files.size());
    for (File& file : files) slots_.push_back(Slot{std::move(file), std::nullopt, nullptr});
    thread_ = std::thread([this] { readAll(); });
}

JsonPrefetch::~JsonPrefetch() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        isStopping_ = true;
    }
    thread_.join();
}

void JsonPrefetch::readAll() {
    for (Slot& slot : slots_) {
        {
            const std::lock_guard lock(mutex_);
            if (isStopping_) return;
        }
        // The file's path and label are not written after the start: read without the lock.
        std::optional<DataValue> value;
        std::exception_ptr error;
        try {
            value = readJsonFile(slot.file.path, slot.file.label);
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            slot.value = std::move(value);
            slot.error = error;
            slot.isRead = true;
        }
        read_.notify_all();
    }
}

std::optional<DataValue> JsonPrefetch::take(const std::filesystem::path& path) {
    const auto it = std::find_if(slots_.begin(), slots_.end(), [&path](const Slot& slot) {
        return slot.file.path == path;
    });
    if (it == slots_.end()) return std::nullopt;
    std::unique_lock lock(mutex_);
    if (it->isTaken) return std::nullopt;
    read_.wait(lock, [&it] { return it->isRead; });
    it->isTaken = true;
    if (it->error) std::rethrow_exception(it->error);
    return std::move(it->value);
}

}  // namespace velmoro::engine
