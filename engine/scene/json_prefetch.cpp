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

JsonPrefetch::JsonPrefetch(std::vector<File> files, FollowUp followUp)
    : followUp_(std::move(followUp)) {
    // With no threads or no files, slots_ stays empty, so take() returns nothing at once instead
    // of waiting for a read that never comes.
    if (!kHasThreads || files.empty()) return;
    for (File& file : files) slots_.push_back(Slot{std::move(file), std::nullopt, nullptr});
    thread_ = std::thread([this] { readAll(); });
}

JsonPrefetch::~JsonPrefetch() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        isStopping_ = true;
    }
    // The lock is released first, since readAll() needs it to see isStopping_. The file being read
    // is still finished; later ones are not begun.
    thread_.join();
}

void JsonPrefetch::readAll() {
    for (std::size_t i = 0;; ++i) {
        File file;
        {
            const std::lock_guard lock(mutex_);
            if (isStopping_ || i == slots_.size()) return;
            // Copied under the lock, so the slow read below runs without holding up take().
            file = slots_[i].file;
        }
        std::optional<DataValue> value;
        std::exception_ptr error;
        try {
            value = readJsonFile(file.path, file.label);
        } catch (...) {
            // An exception leaving the thread would end the program, so it is kept for take() to
            // rethrow to its caller.
            error = std::current_exception();
        }
        std::vector<File> more;
        // Only the first file is followed up, before its value moves to the slot: if it names a
        // and b, they are read at i = 1 and 2.
        if (i == 0 && value && followUp_) {
            try {
                more = followUp_(*value);
            } catch (...) {
                more.clear();  // nothing more is read ahead; the reader reads it itself
            }
        }
        {
            const std::lock_guard lock(mutex_);
            Slot& slot = slots_[i];
            slot.value = std::move(value);
            slot.error = error;
            // Marked read under the same lock that lists the follow-ups, so whoever takes the
            // first file finds them listed.
            slot.isRead = true;
            for (File& next : more) {
                const bool isListed = std::any_of(slots_.begin(), slots_.end(), [&next](const Slot& s) {
                    return s.file.path.native() == next.path.native();
                });
                if (!isListed) slots_.push_back(Slot{std::move(next), std::nullopt, nullptr});
            }
        }
        read_.notify_all();
    }
}

std::optional<DataValue> JsonPrefetch::take(const std::filesystem::path& path) {
    std::unique_lock lock(mutex_);
    const auto it = std::find_if(slots_.begin(), slots_.end(), [&path](const Slot& slot) {
        return slot.file.path.native() == path.native();
    });
    if (it == slots_.end() || it->isTaken) return std::nullopt;
    // The list may grow meanwhile, which moves its iterators but not its slots.
    Slot& slot = *it;
    read_.wait(lock, [&slot] { return slot.isRead; });
    // Set before the rethrow, so a bad file throws once and later calls return nothing.
    slot.isTaken = true;
    if (slot.error) std::rethrow_exception(slot.error);
    return std::move(slot.value);
}

}  // namespace velmoro::engine
