// The SQLite preference store: check and load at open, move unreadable files aside, commit.
#include "engine/prefs/sqlite_store.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <sqlite3.h>

namespace velmoro::engine {
namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, PrefValue, std::less<>>;

// "VLMR": marks the file as this game's store, so that another program's database is not
// taken for an empty store of ours.
constexpr int kApplicationId = 0x564C4D52;
// The layout of the prefs table; a file with another number was written by another version.
constexpr int kSchemaVersion = 1;
// How long a write waits for another process (a second copy of the game) to finish its own.
constexpr int kBusyTimeoutMs = 2000;
// Past this many pages in the write-ahead log a commit folds it into the file; the limit caps
// what a log that grew longer meanwhile (a checkpoint that could not finish) keeps on the disk.
// The log is folded when it holds as many pages as the limit has room for (a 32-byte header,
// then 24 bytes and a 4 KiB page per frame), so that it keeps one length: the commits between
// two folds overwrite it in place, which syncs only their data, and the fold and the restart
// after it (each a few syncs more) come once in 15 commits rather than once in 8.
constexpr int kJournalSizeLimitBytes = 64 * 1024;
constexpr int kCheckpointPages = (kJournalSizeLimitBytes - 32) / (24 + 4096);
static_assert(kCheckpointPages == 15);

// The file holds something that is not a store of ours; the message says what, for the notice.
class UnreadableStore : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The store cannot be opened for writing because the disk has no space left.
class FullDisk : public PrefsError {
  public:
    using PrefsError::PrefsError;
};

// Whether a failure comes from a disk with no space left: SQLite's own code, the system's, or a
// shared-memory index that cannot grow.
bool isFullDisk(sqlite3* db, int rc) {
    if ((rc & 0xff) == SQLITE_FULL || rc == SQLITE_IOERR_SHMSIZE) return true;
    const int systemError = db != nullptr ? sqlite3_system_errno(db) : 0;
    return (rc & 0xff) == SQLITE_IOERR && (systemError == ENOSPC || systemError == EDQUOT);
}

std::string describeError(sqlite3* db, int rc) {
    std::string reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // The system's reason is only fresh right after a file could not be opened; after other
    // failures it may be left over from an earlier, harmless one.
    const int systemError = db != nullptr ? sqlite3_system_errno(db) : 0;
    if ((rc & 0xff) == SQLITE_CANTOPEN && systemError != 0) {
        reason += fmt::format(" ({})", std::generic_category().message(systemError));
    }
    return reason;
}

// Damage and foreign content make the file unreadable; anything else (a lock, a full disk, no
// permission) says nothing about its content, so the file must stay where it is.
[[noreturn]] void fail(sqlite3* db, int rc, std::string_view doing, const fs::path& file) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
        throw UnreadableStore(describeError(db, rc));
    }
    const std::string message = fmt::format("cannot {} the preference store {}: {}", doing,
                                            file.string(), describeError(db, rc));
    if (isFullDisk(db, rc)) throw FullDisk(message + " (the disk is full)");
    throw PrefsError(message);
}

struct Failure {
    std::string reason;
    bool isFullDisk = false;
};

Failure failureOf(sqlite3* db, int rc) {
    return {describeError(db, rc), isFullDisk(db, rc)};
}

// Steps a prepared statement whose parameters were bound (bindResult tells how that went) and
// makes it ready for the next use; the reason when it failed.
std::optional<Failure> run(sqlite3* db, sqlite3_stmt* statement, int bindResult = SQLITE_OK) {
    const int rc = bindResult == SQLITE_OK ? sqlite3_step(statement) : bindResult;
    std::optional<Failure> failure;
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) failure = failureOf(db, rc);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return failure;
}

int bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // The texts outlive the step, so SQLite need not copy them.
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

int bindValue(sqlite3_stmt* statement, int index, const PrefValue& value) {
    struct Bind {
        sqlite3_stmt* statement;
        int index;
        int operator()(std::int32_t v) const { return sqlite3_bind_int(statement, index, v); }
        // SQLite has no NaN (it would turn one into NULL anyway): NULL stands for it.
        int operator()(float v) const {
            return std::isnan(v) ? sqlite3_bind_null(statement, index)
                                 : sqlite3_bind_double(statement, index, v);
        }
        int operator()(const std::string& v) const { return bindText(statement, index, v); }
    };
    return std::visit(Bind{statement, index}, value);
}

struct Loaded {
    sqlite3* db = nullptr;
    Values values;
};

class Connection {
  public:
    explicit Connection(const fs::path& file, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
        : file_(file) {
        const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite hands out a connection even when the open fails; it must still be closed.
            const std::string reason = describeError(db_, rc);
            sqlite3_close_v2(db_);
            throw PrefsError(
                fmt::format("cannot open the preference store {}: {}", file.string(), reason));
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // Until the file is known to be ours, closing must not fold its -wal file into it and
        // delete it: an unreadable store is moved aside with its companions as they were.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { sqlite3_close_v2(db_); }

    sqlite3* release() { return std::exchange(db_, nullptr); }
    sqlite3* get() const { return db_; }

    // Runs a statement of fixed text, calling onRow for each row it yields.
    template <class OnRow>
    void forEachRow(const char* sql, std::string_view doing, OnRow onRow) const {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
        if (rc != SQLITE_OK) fail(db_, rc, doing, file_);
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            try {
                onRow(statement);
            } catch (...) {
                sqlite3_finalize(statement);
                throw;
            }
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) fail(db_, rc, doing, file_);
    }

    std::int64_t queryInt(const char* sql, std::string_view doing) const {
        std::int64_t value = 0;
        forEachRow(sql, doing, [&](sqlite3_stmt* row) { value = sqlite3_column_int64(row, 0); });
        return value;
    }

    std::string queryText(const char* sql, std::string_view doing) const {
        std::string text;
        forEachRow(sql, doing, [&](sqlite3_stmt* row) {
            if (text.empty()) text = columnText(row, 0);
        });
        return text;
    }

    void execute(const std::string& sql, std::string_view doing) const {
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) fail(db_, rc, doing, file_);
    }

    static std::string columnText(sqlite3_stmt* row, int column) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
        return text == nullptr ? std::string()
                               : std::string(text, sqlite3_column_bytes(row, column));
    }

  private:
    fs::path file_;
    sqlite3* db_ = nullptr;
};

// A database file is made of whole pages; one that is not was cut short (or grown) by something
// other than SQLite, and its last page cannot be trusted.
std::optional<std::uintmax_t> partialPageBytes(const Connection& db, const fs::path& file) {
    const std::int64_t pageSize = db.queryInt("PRAGMA page_size", "read");
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || pageSize <= 0 || size % static_cast<std::uintmax_t>(pageSize) == 0) {
        return std::nullopt;
    }
    return size % static_cast<std::uintmax_t>(pageSize);
}

void checkIdentity(std::int64_t applicationId, std::int64_t version) {
    if (applicationId != kApplicationId) {
        throw UnreadableStore(
            applicationId == 0 ? "it is another program's database"
                               : fmt::format("it belongs to another program (application id {:#x})",
                                             applicationId));
    }
    if (version != kSchemaVersion) {
        throw UnreadableStore(
            fmt::format("it was written by another version of the game (layout {})", version));
    }
}

void checkIntegrity(const Connection& db, const fs::path& file) {
    if (const auto partial = partialPageBytes(db, file)) {
        throw UnreadableStore(fmt::format(
            "it is damaged: its size is not a whole number of pages ({} byte(s) over)", *partial));
    }
    const std::string check = db.queryText("PRAGMA quick_check", "check");
    if (check != "ok") throw UnreadableStore(fmt::format("it is damaged: {}", check));
}

void createSchema(const Connection& db) {
    db.execute(fmt::format("BEGIN IMMEDIATE;"
                           "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL,"
                           " value) WITHOUT ROWID;"
                           "PRAGMA application_id = {};"
                           "PRAGMA user_version = {};"
                           "COMMIT;",
                           kApplicationId, kSchemaVersion),
               "create");
}

// The value of a row when it holds a valid one for its type.
std::optional<PrefValue> validValue(sqlite3_stmt* row) {
    const std::string type = Connection::columnText(row, 1);
    const int storage = sqlite3_column_type(row, 2);
    if (type == prefTypeName(PrefType::Int) && storage == SQLITE_INTEGER) {
        const std::int64_t value = sqlite3_column_int64(row, 2);
        if (value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max()) {
            return static_cast<std::int32_t>(value);
        }
    } else if (type == prefTypeName(PrefType::Float) && storage == SQLITE_NULL) {
        return std::numeric_limits<float>::quiet_NaN();
    } else if (type == prefTypeName(PrefType::Float) && storage == SQLITE_FLOAT) {
        const double value = sqlite3_column_double(row, 2);
        if (!std::isfinite(value) || std::fabs(value) <= FLT_MAX) return static_cast<float>(value);
    } else if (type == prefTypeName(PrefType::String) && storage == SQLITE_TEXT) {
        return Connection::columnText(row, 2);
    }
    return std::nullopt;
}

void checkTable(const Connection& db) {
    // Our marks on a file without our table: someone else changed its layout.
    const std::int64_t columns = db.queryInt(
        "SELECT count(*) FROM pragma_table_info('prefs') WHERE name IN ('key', 'type', 'value')",
        "read");
    if (columns != 3) throw UnreadableStore("its table is not the one the game writes");
}

// Calls onEntry(key, value or nothing when invalid) for each row, in key order.
template <class OnEntry>
void forEachEntry(const Connection& db, OnEntry onEntry) {
    db.forEachRow("SELECT key, type, value FROM prefs", "read", [&](sqlite3_stmt* row) {
        const std::string key = Connection::columnText(row, 0);
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
            onEntry(key, std::nullopt);
        } else {
            onEntry(key, validValue(row));
        }
    });
}

Values readValues(const Connection& db) {
    checkTable(db);
    Values values;
    forEachEntry(db, [&](const std::string& key, std::optional<PrefValue> value) {
        if (!value) {
            throw UnreadableStore(
                fmt::format("its entry \"{}\" holds no valid value for its type", key));
        }
        values.emplace(key, std::move(*value));
    });
    return values;
}

struct Header {
    std::int64_t applicationId = 0;
    std::int64_t version = 0;
    bool isFresh = false;
};

Header readHeader(const Connection& db) {
    Header h;
    h.applicationId = db.queryInt("PRAGMA application_id", "read");
    h.version = db.queryInt("PRAGMA user_version", "read");
    h.isFresh = h.applicationId == 0 && h.version == 0 &&
                db.queryInt("SELECT count(*) FROM sqlite_schema", "read") == 0;
    return h;
}

// Checks and reads a store of ours; nothing for a fresh, empty file.
Values checkAndRead(const Connection& db, const fs::path& file) {
    const Header header = readHeader(db);
    if (header.isFresh) return {};
    checkIdentity(header.applicationId, header.version);
    checkIntegrity(db, file);
    return readValues(db);
}

// Opens, checks and loads the file; throws UnreadableStore for content that is not a store of
// ours, PrefsError when the file cannot be used at all (FullDisk when for lack of space).
Loaded load(const fs::path& file) {
    Connection db(file);
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        throw PrefsError(fmt::format("cannot write the preference store {}: the file is read-only",
                                     file.string()));
    }
    const Header header = readHeader(db);
    const bool isFresh = header.isFresh;
    Values values = checkAndRead(db, file);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // Set both explicitly: Debian's SQLite defaults differ, and FULL is what makes a commit
    // survive a power cut in WAL mode.
    if (db.queryText("PRAGMA journal_mode = WAL", "set up") != "wal") {
        throw PrefsError(fmt::format("cannot use write-ahead logging for the preference store {}",
                                     file.string()));
    }
    db.execute("PRAGMA synchronous = FULL", "set up");
    db.execute(fmt::format("PRAGMA journal_size_limit = {}", kJournalSizeLimitBytes), "set up");
    if (isFresh) createSchema(db);
    return {db.release(), std::move(values)};
}

// Reads a store of ours on a disk with no space: in exclusive mode the log's index lives in
// memory, so nothing has to be written to read the file (and its log, if one was left).
Values loadWithoutWriting(const fs::path& file) {
    Connection db(file, SQLITE_OPEN_READWRITE);
    db.execute("PRAGMA locking_mode = EXCLUSIVE", "read");
    return checkAndRead(db, file);
}

// What could be read from an unreadable file moved aside.
struct Salvage {
    Values values;
    std::vector<std::string> lost;
    bool isPartlyUnreadable = false;
};

void removeWithCompanions(const fs::path& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        fs::remove(file.string() + suffix, ec);
    }
}

// Reads every valid entry of a damaged store of ours from a scratch copy of it, so that the
// file moved aside stays as it was found. A last page cut short is left out of the copy: what
// it held cannot be trusted. Another program's file gives nothing.
Salvage salvageFrom(const fs::path& aside, const fs::path& scratch) {
    Salvage salvage;
    removeWithCompanions(scratch);
    struct Cleanup {
        const fs::path& file;
        ~Cleanup() { removeWithCompanions(file); }
    } cleanup{scratch};
    std::error_code ec;
    fs::copy_file(aside, scratch, ec);
    if (!ec && fs::exists(aside.string() + "-wal", ec)) {
        fs::copy_file(aside.string() + "-wal", scratch.string() + "-wal", ec);
    }
    try {
        if (ec) throw PrefsError(ec.message());
        std::optional<std::uintmax_t> partial;
        {
            Connection first(scratch, SQLITE_OPEN_READWRITE);
            const Header header = readHeader(first);
            if (header.applicationId != kApplicationId || header.version != kSchemaVersion) {
                return salvage;
            }
            partial = partialPageBytes(first, scratch);
        }
        if (partial) {
            salvage.isPartlyUnreadable = true;
            fs::resize_file(scratch, fs::file_size(scratch) - *partial);
        }
        Connection db(scratch, SQLITE_OPEN_READWRITE);
        checkTable(db);
        forEachEntry(db, [&](const std::string& key, std::optional<PrefValue> value) {
            if (value) {
                salvage.values.emplace(key, std::move(*value));
            } else {
                salvage.lost.push_back(key);
            }
        });
    } catch (const std::exception&) {
        // Whatever was read before the damage is kept.
        salvage.isPartlyUnreadable = true;
    }
    return salvage;
}

// "coins, level3 and 4 more": the lost keys, few enough to read in one line.
std::string describeLost(const Salvage& salvage) {
    constexpr std::size_t kNamed = 5;
    std::string text;
    for (std::size_t i = 0; i < salvage.lost.size() && i < kNamed; ++i) {
        if (i > 0) text += ", ";
        text += salvage.lost[i];
    }
    if (salvage.lost.size() > kNamed) {
        text += fmt::format(" and {} more", salvage.lost.size() - kNamed);
    }
    if (salvage.isPartlyUnreadable) {
        text += text.empty() ? "the entries on its damaged part" : " and the entries on its damaged part";
    }
    return text.empty() ? "nothing" : text;
}

fs::path asideName(const fs::path& file, const std::string& stamp, int attempt) {
    std::string name = file.stem().string() + ".unreadable-" + stamp;
    if (attempt > 1) name += fmt::format("-{}", attempt);
    return file.parent_path() / (name + file.extension().string());
}

void moveFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
        throw PrefsError(
            fmt::format("cannot move the unreadable preference store {} aside to {}: {}",
                        from.string(), to.string(), ec.message()));
    }
}

// Moves the file and its -wal and -shm companions to a free name beside it; the companions keep
// their suffixes, so the moved store still opens with its log.
fs::path moveAside(const fs::path& file) {
    const std::string stamp = fmt::format("{:%Y%m%d-%H%M%S}", fmt::localtime(std::time(nullptr)));
    const auto isTaken = [](const fs::path& candidate) {
        std::error_code ec;
        return fs::exists(candidate, ec) || fs::exists(candidate.string() + "-wal", ec);
    };
    int attempt = 1;
    while (isTaken(asideName(file, stamp, attempt))) ++attempt;
    const fs::path target = asideName(file, stamp, attempt);
    moveFile(file, target);
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path companion = file.string() + suffix;
        std::error_code ec;
        if (fs::exists(companion, ec)) moveFile(companion, target.string() + suffix);
    }
    return target;
}

}  // namespace

void SqlitePreferenceStore::DatabaseCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

void SqlitePreferenceStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::open(const fs::path& file) {
    OpenResult result;
    Loaded loaded;
    try {
        loaded = load(file);
    } catch (const FullDisk& full) {
        // Play on with what is stored; saving starts again once there is space.
        Values values;
        try {
            values = loadWithoutWriting(file);
        } catch (const std::exception& e) {
            throw PrefsError(fmt::format("{}; reading it without writing failed too: {}",
                                         full.what(), e.what()));
        }
        result.store.reset(new SqlitePreferenceStore(file, nullptr, std::move(values)));
        result.store->lastFailure_ = full.what();
        result.store->isDiskFull_ = true;
        result.notice = fmt::format(
            "the disk is full: the preference store {} is read-only until there is space again",
            file.string());
        return result;
    } catch (const UnreadableStore& unreadable) {
        const fs::path movedTo = moveAside(file);
        Salvage salvage = salvageFrom(movedTo, file.string() + ".salvage");
        try {
            loaded = load(file);
        } catch (const UnreadableStore& again) {
            throw PrefsError(fmt::format("cannot start a new preference store {}: {}",
                                         file.string(), again.what()));
        }
        result.notice = fmt::format(
            "the preference store {} was unreadable: {}; moved it to {} and started a new one "
            "with the {} entries that could still be read; lost: {}",
            file.string(), unreadable.what(), movedTo.string(), salvage.values.size(),
            describeLost(salvage));
        result.lostSummary = describeLost(salvage);
        result.lost = std::move(salvage.lost);
        result.isPartlyUnreadable = salvage.isPartlyUnreadable;
        loaded.values = std::move(salvage.values);
    }
    const bool isSalvaged = result.notice.has_value();
    result.store.reset(
        new SqlitePreferenceStore(file, Database(loaded.db), std::move(loaded.values)));
    if (isSalvaged) {
        for (const auto& [key, value] : result.store->values_.all()) {
            result.store->unwritten_.insert(key);
        }
        result.store->save();
    }
    return result;
}

SqlitePreferenceStore::SqlitePreferenceStore(fs::path file, Database db, Values values)
    : file_(std::move(file)), values_(std::move(values)) {
    if (db) attach(std::move(db));
}

namespace {

// After each commit: a log past a few pages is folded into the file, and the next commit
// writes the log again from its start. The log keeps its length on the disk: a commit that
// overwrites it syncs only its data, while one that makes it grow also has to sync the file
// system's record of its size. A checkpoint that cannot finish (a reader holds the log, the disk
// is full) is tried again at the next commit.
int foldLog(void* /*store*/, sqlite3* db, const char* name, int pages) {
    if (pages >= kCheckpointPages) {
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    return SQLITE_OK;
}

}  // namespace

void SqlitePreferenceStore::attach(Database db) {
    db_ = std::move(db);
    sqlite3_wal_hook(db_.get(), &foldLog, this);
    begin_ = prepare("BEGIN IMMEDIATE");
    commit_ = prepare("COMMIT");
    rollback_ = prepare("ROLLBACK");
    upsert_ = prepare(
        "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
        " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value");
    erase_ = prepare("DELETE FROM prefs WHERE key = ?1");
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    save();
}

SqlitePreferenceStore::Statement SqlitePreferenceStore::prepare(const char* sql) const {
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(db_.get(), sql, -1, &statement, nullptr);
    Statement owned(statement);
    if (rc != SQLITE_OK) {
        throw PrefsError(fmt::format("cannot prepare writes to the preference store {}: {}",
                                     file_.string(), describeError(db_.get(), rc)));
    }
    return owned;
}

void SqlitePreferenceStore::setErrorHandler(std::function<void(std::string_view)> handler) {
    errorHandler_ = std::move(handler);
}

void SqlitePreferenceStore::put(std::string_view key, PrefValue value) {
    if (values_.put(key, std::move(value))) unwritten_.emplace(key);
    save();
}

void SqlitePreferenceStore::deleteKey(std::string_view key) {
    if (values_.hasKey(key)) {
        values_.deleteKey(key);
        unwritten_.emplace(key);
    }
    save();
}

void SqlitePreferenceStore::save() {
    if (!unwritten_.empty()) writeUnwritten();
}

void SqlitePreferenceStore::writeUnwritten() {
    std::optional<std::string> failure = tryWriteUnwritten();
    if (failure && failure != lastFailure_) {
        const std::string line = fmt::format(
            "could not save preferences to {}: {}; keeping {} unsaved change(s) in memory and "
            "trying again on the next change",
            file_.string(), *failure, unwritten_.size());
        report(line);
    }
    lastFailure_ = std::move(failure);
    if (!lastFailure_ && writtenListener_) writtenListener_();
}

void SqlitePreferenceStore::report(std::string_view line) const {
    if (errorHandler_) {
        errorHandler_(line);
    } else {
        fmt::print(stderr, "velmoro: {}\n", line);
    }
}

std::optional<std::string> SqlitePreferenceStore::tryWriteUnwritten() {
    if (!db_) {
        try {
            attach(Database(load(file_).db));
        } catch (const std::exception& e) {
            isDiskFull_ = dynamic_cast<const FullDisk*>(&e) != nullptr;
            return e.what();
        }
    }
    sqlite3* db = db_.get();
    // One change is a transaction of its own; several are written as one.
    const bool isBatch = unwritten_.size() > 1;
    std::optional<Failure> failure;
    if (isBatch) failure = run(db, begin_.get());
    for (auto it = unwritten_.begin(); !failure && it != unwritten_.end(); ++it) {
        const std::string& key = *it;
        if (const PrefValue* value = values_.find(key)) {
            int rc = bindText(upsert_.get(), 1, key);
            if (rc == SQLITE_OK) rc = bindText(upsert_.get(), 2, prefTypeName(prefTypeOf(*value)));
            if (rc == SQLITE_OK) rc = bindValue(upsert_.get(), 3, *value);
            failure = run(db, upsert_.get(), rc);
        } else {
            failure = run(db, erase_.get(), bindText(erase_.get(), 1, key));
        }
    }
    if (!failure && isBatch) failure = run(db, commit_.get());
    if (failure) {
        // A failed write to the disk ends the transaction by itself; other failures (a value
        // SQLite refuses) leave it open.
        if (sqlite3_get_autocommit(db) == 0) run(db, rollback_.get());
        isDiskFull_ = failure->isFullDisk;
        return failure->reason;
    }
    isDiskFull_ = false;
    unwritten_.clear();
    return std::nullopt;
}

}  // namespace velmoro::engine
