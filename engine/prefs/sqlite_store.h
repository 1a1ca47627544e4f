// SqlitePreferenceStore: the desktop's durable preference store, one SQLite database file.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/memory_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velmoro::engine {

// The store file cannot be opened, created or written at all; the message names the file and
// the reason. A file that opens but holds something unreadable is not an error (see open()).
class PrefsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Contract:
// - Reads are served from an in-memory copy loaded at open; they never touch the disk.
// - Every setter and deleteKey commits to the file, synced to the disk, before it returns, so a
//   value whose setter returned survives the process being killed and a power cut. Setting a
//   key to the value and type it already holds writes nothing.
// - A write that fails (disk full, I/O error, lock held too long by another process) keeps the
//   new value in memory, reports one line through the error handler and is tried again, with
//   every other unwritten change, on the next write or save(). The file keeps the last state
//   that was written completely. A run of failures with the same reason is reported once.
// - The write-ahead log is folded into the file and cut back after a commit once it holds more
//   than a few pages, so that the store takes a few kB of the disk, not megabytes.
// - A start on a full disk reads the store without writing to it (read-only, isReadOnly()); the
//   first write once there is space again opens it for writing and saves every change since.
// - Not thread-safe: one thread uses a store.
class SqlitePreferenceStore final : public PreferenceStore {
  public:
    struct OpenResult {
        std::unique_ptr<SqlitePreferenceStore> store;
        // Set when the file held something unreadable (not a database, damaged, or another
        // program's or game version's layout), or when the disk is full: one line saying so and,
        // for an unreadable file, where it was moved, for the caller to log. The store then
        // starts with every entry of the old file that could still be read with a valid type.
        std::optional<std::string> notice;
        // The keys of the old file's entries that could not be kept, in key order.
        std::vector<std::string> lost;
        // Some of the old file could not be read at all, so more may be lost than `lost` names.
        bool isPartlyUnreadable = false;
        // What was lost in a few words ("coins, level3"), for a notice; empty when nothing was
        // moved aside.
        std::string lostSummary;
    };

    // Opens the store at `file` (normally "<data dir>/prefs.db"), creating it when absent.
    // An unreadable file is moved aside next to itself, with its -wal and -shm files, under a
    // name with the local date and time ("prefs.unreadable-20261223-101530.db"), and what can
    // still be read from it is written into a new file. Throws PrefsError when the file cannot
    // be created, read or written at all.
    static OpenResult open(const std::filesystem::path& file);

    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;
    // Tries once more to write what is not written yet.
    ~SqlitePreferenceStore() override;

    // Receives one line per failed write (until one is set, the lines go to stderr). The
    // destructor's last try may call it too, so it must outlive the store.
    void setErrorHandler(std::function<void(std::string_view)> handler);
    // Called after each write that reached the file. Where a commit's own sync does not make the
    // file durable (the browser's file system, kept in IndexedDB), the host writes it out then.
    void setWrittenListener(std::function<void()> listener) {
        writtenListener_ = std::move(listener);
    }

    void setInt(std::string_view key, std::int32_t value) override { put(key, value); }
    void setFloat(std::string_view key, float value) override { put(key, value); }
    void setString(std::string_view key, std::string_view value) override {
        put(key, std::string(value));
    }

    std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0) const override {
        return values_.getInt(key, defaultValue);
    }
    float getFloat(std::string_view key, float defaultValue = 0.0f) const override {
        return values_.getFloat(key, defaultValue);
    }
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const override {
        return values_.getString(key, defaultValue);
    }

    bool hasKey(std::string_view key) const override { return values_.hasKey(key); }
    void deleteKey(std::string_view key) override;
    void save() override;

    std::optional<PrefValue> get(std::string_view key) const override { return values_.get(key); }
    std::map<std::string, PrefValue, std::less<>> all() const override { return values_.all(); }

    // The last write (or, after a start on a full disk, the open) failed, and no write has
    // succeeded since: changes are kept in memory only.
    bool isFailing() const { return lastFailure_.has_value(); }
    // ... and it failed for lack of space on the disk.
    bool isDiskFull() const { return isFailing() && isDiskFull_; }
    // Started on a full disk and not yet opened for writing.
    bool isReadOnly() const { return db_ == nullptr; }

  private:
    struct DatabaseCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    SqlitePreferenceStore(std::filesystem::path file, Database db,
                          std::map<std::string, PrefValue, std::less<>> values);

    // Takes the connection for writes (null: read-only until a write opens one).
    void attach(Database db);
    void put(std::string_view key, PrefValue value);
    // Writes every unwritten change in one transaction; on failure keeps them for next time.
    void writeUnwritten();
    // The reason of a failed write, or nothing when it was written.
    std::optional<std::string> tryWriteUnwritten();
    void report(std::string_view line) const;
    Statement prepare(const char* sql) const;

    std::filesystem::path file_;
    Database db_;
    Statement begin_;
    Statement commit_;
    Statement rollback_;
    Statement upsert_;
    Statement erase_;
    MemoryPreferenceStore values_;
    std::set<std::string, std::less<>> unwritten_;
    std::function<void(std::string_view)> errorHandler_;
    std::function<void()> writtenListener_;
    // The reason of the last failed write while failures go on, so that a run is told once.
    std::optional<std::string> lastFailure_;
    bool isDiskFull_ = false;
};

}  // namespace velmoro::engine
