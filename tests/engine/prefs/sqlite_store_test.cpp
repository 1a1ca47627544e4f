// The SQLite store's promises about its file: durable, recovering, and keeping failed writes.
#include "engine/prefs/sqlite_store.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/engine/prefs/temp_dir.h"

namespace velmoro::engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A VFS in front of SQLite's own, made the default while it lives: it can make every write fail
// as a full or broken disk would, and counts writes and syncs, without touching the machine.
class FaultVfs {
  public:
    FaultVfs() {
        // Looked up before the registration below; afterwards the default would be this VFS
        // itself, and its calls would lead back here.
        real_ = sqlite3_vfs_find(nullptr);
        // Copying the whole structure keeps SQLite's own entries for deleting, checking for files,
        // time and the rest; only the fields changed below differ.
        vfs_ = *real_;
        vfs_.zName = "velmoro-fault";
        // Room behind SQLite's own file for the methods the file came with.
        vfs_.szOsFile = real_->szOsFile + static_cast<int>(sizeof(const sqlite3_io_methods*));
        vfs_.xOpen = &FaultVfs::open;
        // The switches and counters are static, so each new instance has to clear what the one
        // before it left. For the same reason only one instance may live at a time.
        failWith_ = SQLITE_OK;
        isShmFull_ = false;
        writes_ = syncs_ = 0;
        // The 1 makes it the default, so connections opened without naming a VFS go through it.
        // Only those opened from now on are affected, which is why tests create this object before
        // their stores.
        sqlite3_vfs_register(&vfs_, 1);
    }
    // SQLite keeps the address of vfs_ while it is registered, so the object must stay where it
    // is.
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;
    // Tests declare this object ahead of their stores, so those are destroyed, and their files
    // closed, before the VFS is withdrawn.
    ~FaultVfs() { sqlite3_vfs_unregister(&vfs_); }

    void failWritesWith(int code) { failWith_ = code; }
    // A disk that fills up before the game starts leaves no room for a new log index either.
    void fillDisk(bool isFull) {
        // Sets both switches together: writes report a full disk and the log's index cannot be
        // mapped. failWritesWith alone leaves the index working.
        failWith_ = isFull ? SQLITE_FULL : SQLITE_OK;
        isShmFull_ = isFull;
    }
    int writes() const { return writes_; }
    int syncs() const { return syncs_; }

  private:
    // The slot lies directly behind SQLite's own file structure, in the space the constructor
    // added to szOsFile. If that structure took 120 bytes, the pointer would start at byte 120.
    static const sqlite3_io_methods*& originalOf(sqlite3_file* file) {
        return *reinterpret_cast<const sqlite3_io_methods**>(reinterpret_cast<char*>(file) +
                                                             real_->szOsFile);
    }
    // The files stay SQLite's own; only their write and sync entries are swapped for ours.
    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        // Passes real_ rather than the VFS it was called with, so SQLite's own code sees its own
        // structure. The buffer behind file is already large enough, since SQLite sized it by the
        // enlarged szOsFile.
        const int rc = real_->xOpen(real_, name, file, flags, outFlags);
        // Without a method table there is nothing to wrap, and SQLite will not call into the file.
        if (rc != SQLITE_OK || file->pMethods == nullptr) return rc;
        // One altered copy is kept for each original table, because SQLite may use different
        // tables for different files. Nodes of a std::map do not move, so pointers to a copy stay
        // valid when others are added.
        const auto [it, isNew] = wrapped_.try_emplace(file->pMethods, *file->pMethods);
        if (isNew) {
            it->second.xWrite = &FaultVfs::write;
            it->second.xSync = &FaultVfs::sync;
            it->second.xShmMap = &FaultVfs::shmMap;
        }
        // The original has to be saved before the table is swapped; the other way round the slot
        // would hold our own table and each wrapper would call itself.
        originalOf(file) = file->pMethods;
        file->pMethods = &it->second;
        return rc;
    }
    static int write(sqlite3_file* file, const void* data, int size, sqlite3_int64 offset) {
        // Counted before the fault check, so a refused write counts too: the number tells how
        // often SQLite tried, not how often it succeeded.
        ++writes_;
        if (failWith_ != SQLITE_OK) return failWith_;
        return originalOf(file)->xWrite(file, data, size, offset);
    }
    static int sync(sqlite3_file* file, int flags) {
        // Syncs are counted but never made to fail; the faults concern writes and the mapping of
        // the index.
        ++syncs_;
        return originalOf(file)->xSync(file, flags);
    }
    // A full disk cannot grow the shared-memory index of the log either.
    static int shmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
        // Refuses each mapping whatever extend says, so an index that already exists cannot be
        // used either while the disk counts as full.
        if (isShmFull_) return SQLITE_IOERR_SHMSIZE;
        return originalOf(file)->xShmMap(file, page, size, extend, out);
    }

    sqlite3_vfs vfs_{};
    // These members are static because SQLite calls back through plain function pointers that
    // carry no FaultVfs object.
    static inline sqlite3_vfs* real_ = nullptr;
    static inline std::map<const sqlite3_io_methods*, sqlite3_io_methods> wrapped_;
    static inline int failWith_ = SQLITE_OK;
    static inline bool isShmFull_ = false;
    static inline int writes_ = 0;
    static inline int syncs_ = 0;
};

// Opens a store that is expected to be in order: a notice fails the test, with its text as the
// message. Recovery tests also use it to show that the replacement file opens without complaint.
std::unique_ptr<SqlitePreferenceStore> openClean(const fs::path& file) {
    auto opened = SqlitePreferenceStore::open(file);
    EXPECT_FALSE(opened.notice) << *opened.notice;
    return std::move(opened.store);
}

// Runs SQL on the file with SQLite directly, as another program would.
void runSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // When the last connection to a database closes, SQLite folds any write-ahead log into the
    // main file, so the change is then in the file itself.
    sqlite3_close(db);
}

// Reads in binary so that the comparison is byte for byte. A file that cannot be opened gives an
// empty string.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are written out
    // before the function returns.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<fs::path> movedAside(const fs::path& dir) {
    // Matches names such as prefs.unreadable-12345678-123456.db, and with -2 before the extension
    // when a number was added. The whole name has to match, so a "-wal" file beside it is not
    // counted.
    static const std::regex kName(R"(prefs\.unreadable-\d{8}-\d{6}(-\d+)?\.db)");
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (std::regex_match(entry.path().filename().string(), kName)) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// A child process stores a rising counter and reports each number through a pipe once its setter
// has returned. The parent kills it without warning and then checks that the file holds at least
// the last number reported.
TEST(SqliteStoreDurability, AValueWhoseSetterReturnedSurvivesAKill) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reports each value whose setter returned, until it is killed; it must never
        // return into the test runner.
        close(pipeFds[0]);
        // An exception must not climb out of this block, because in the child it would reach the
        // copied test runner. It ends in the _exit below instead, and the parent notices from the
        // status.
        try {
            auto store = SqlitePreferenceStore::open(file).store;
            for (std::int32_t i = 1;; ++i) {
                store->setInt("counter", i);
                // Sent only after setInt has returned, so a number in the pipe is a promise that
                // the value was already stored.
                if (::write(pipeFds[1], &i, sizeof i) != sizeof i) break;
            }
        } catch (...) {
        }
        // Unlike exit or return, this runs no destructors of the enclosing scope, so the child's
        // copy of dir cannot delete the directory the parent still needs.
        _exit(1);
    }
    // The parent has to give up its own write end, or the draining loop below would never see the
    // end of the pipe after the child is dead.
    close(pipeFds[1]);
    std::int32_t lastReported = 0;
    // Killed in the middle of its writes: a short while after its first report.
    const bool hasStarted = read(pipeFds[0], &lastReported, sizeof lastReported) > 0;
    if (hasStarted) std::this_thread::sleep_for(std::chrono::milliseconds(150));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so that it no longer has the database open, and
    // collects the status checked below.
    waitpid(child, &status, 0);
    // Data already in a pipe outlives its writer, so this reads what was sent up to the kill; the
    // last complete number is the one the file has to match.
    for (std::int32_t reported = 0;
         read(pipeFds[0], &reported, sizeof reported) == sizeof reported;) {
        lastReported = reported;
    }
    close(pipeFds[0]);

    // Checked only after the child has been killed and reaped and the pipe closed, since a failed
    // ASSERT leaves the test at once.
    ASSERT_TRUE(hasStarted);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // More than one report shows that the child was in its run of writes, not still at the first
    // value.
    EXPECT_GT(lastReported, 1);
    // At least, not equal: the kill may fall after a setter has stored a value but before its
    // report. With 57 as the last report, the file may hold 57 or 58.
    EXPECT_GE(openClean(file)->getInt("counter"), lastReported);
}

TEST(SqliteStoreDurability, EachChangeIsSyncedToTheDiskBeforeTheSetterReturns) {
    FaultVfs vfs;
    TempDir dir;
    auto store = openClean(dir / "prefs.db");
    for (int i = 0; i < 3; ++i) {
        const int syncsBefore = vfs.syncs();
        store->setInt("coins", 100 + i);
        // Asks only for an increase, because how many syncs one change takes depends on SQLite's
        // journal and checkpoints.
        EXPECT_GT(vfs.syncs(), syncsBefore) << "change " << i;
    }
    const int syncsBefore = vfs.syncs();
    store->deleteKey("coins");
    EXPECT_GT(vfs.syncs(), syncsBefore) << "delete";

    // The menu sets what it already holds every frame; that must not cost a disk write.
    store->setString("CAM", "1");
    // Taken after "CAM" was first stored, so only the repeated set and the deletion of an absent
    // key fall between the two counts.
    const int writesBefore = vfs.writes();
    store->setString("CAM", "1");
    store->deleteKey("absent");
    EXPECT_EQ(vfs.writes(), writesBefore);
}

// A host that makes the file durable itself hears of every write that reached the file, and
// of no other.
TEST(SqliteStoreDurability, TheWrittenListenerHearsOfEachWriteThatReachedTheFile) {
    FaultVfs vfs;
    TempDir dir;
    auto store = openClean(dir / "prefs.db");
    // Takes the report of the failure provoked below, which this test does not look at.
    store->setErrorHandler([](std::string_view) {});
    int written = 0;
    store->setWrittenListener([&] { ++written; });
    store->setInt("coins", 5);
    EXPECT_EQ(written, 1);
    store->setInt("coins", 5);
    EXPECT_EQ(written, 1) << "nothing to write";
    vfs.failWritesWith(SQLITE_IOERR_WRITE);
    store->setInt("coins", 6);
    EXPECT_EQ(written, 1) << "a failed write";
    vfs.failWritesWith(SQLITE_OK);
    // The failed 6 is still pending in the store, so save() has one change to write and the count
    // goes from 1 to 2.
    store->save();
    EXPECT_EQ(written, 2) << "the failed change written after all";
}

// Each make function leaves a file at the given path that open() has to refuse and move aside, and
// closes its own handles first.
struct UnreadableCase {
    const char* what;
    std::function<void(const fs::path&)> make;
};

const UnreadableCase kUnreadable[] = {
    {"text that is not a database",
     [](const fs::path& file) {
         // An SQLite database starts with a fixed header text, which these bytes lack. The two
         // extra files stand beside it as if left by an earlier run.
         writeFile(file, std::string(3000, 'x'));
         writeFile(file.string() + "-wal", "leftover log");
         writeFile(file.string() + "-shm", "leftover index");
     }},
    {"another program's database",
     [](const fs::path& file) {
         runSql(file, "CREATE TABLE notes (text); INSERT INTO notes VALUES ('hi');");
     }},
    {"another program's application id",
     [](const fs::path& file) { runSql(file, "PRAGMA application_id = 42; CREATE TABLE t (x);"); }},
    {"a layout from a later version of the game",
     [](const fs::path& file) {
         // The temporary store is destroyed at the end of this statement, so it is closed before
         // the next line changes the file behind its back.
         openClean(file)->setInt("coins", 5);
         runSql(file, "PRAGMA user_version = 2;");
     }},
    {"the game's marks on another table",
     [](const fs::path& file) {
         openClean(file).reset();
         // Dropping a table leaves the application id and user version in place, so only the
         // table's columns can show that this is not the expected layout.
         runSql(file, "DROP TABLE prefs; CREATE TABLE prefs (name, data);");
     }},
    {"an entry whose value does not match its type",
     [](const fs::path& file) {
         openClean(file).reset();
         // The row says its type is int but carries text; SQLite accepts it, so the mismatch has
         // to be found when the entries are read.
         runSql(file, "INSERT INTO prefs VALUES ('coins', 'int', 'lots');");
     }},
    {"a store with a damaged page",
     [](const fs::path& file) {
         auto store = openClean(file);
         for (int i = 0; i < 20; ++i)
             store->setString(fmt::format("level{}", i), std::string(100, 'a'));
         // Closes the store before the file is read, so that the entries are in the main file and
         // not only in its log.
         store.reset();
         std::string bytes = readFile(file);
         ASSERT_GE(bytes.size(), 8192u);
         // Overwrites the second page of 4096 bytes and leaves the first, with the database
         // header, as it was. The file therefore still looks like a database until its contents
         // are read.
         std::fill(bytes.begin() + 4096, bytes.begin() + 8192, '\x5a');
         writeFile(file, bytes);
     }},
    {"a store cut short by its last byte",
     [](const fs::path& file) {
         openClean(file)->setInt("coins", 1234);
         std::string bytes = readFile(file);
         // The size has to be a whole number of pages for the cut to mean anything: from 8192
         // bytes, taking one away leaves 8191 and an incomplete last page.
         ASSERT_EQ(bytes.size() % 4096, 0u);
         bytes.pop_back();
         writeFile(file, bytes);
     }},
};

TEST(SqliteStoreRecovery, AnUnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
    for (const UnreadableCase& c : kUnreadable) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = dir / "prefs.db";
        c.make(file);
        // File and log are both read before open(), which moves them away and puts a new store in
        // their place.
        const std::string original = readFile(file);
        const fs::path log = file.string() + "-wal";
        const std::optional<std::string> originalLog =
            fs::exists(log) ? std::optional(readFile(log)) : std::nullopt;

        auto opened = SqlitePreferenceStore::open(file);

        const std::vector<fs::path> aside = movedAside(dir.path());
        // Stops the test on any other number, because the checks below index the first element.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), original);
        // Its log goes with it untouched (folding it in would change the file moved aside).
        if (originalLog) {
            EXPECT_EQ(readFile(aside[0].string() + "-wal"), *originalLog);
        }
        ASSERT_TRUE(opened.notice);
        EXPECT_THAT(*opened.notice, HasSubstr(file.string()));
        EXPECT_THAT(*opened.notice, HasSubstr(aside[0].string()));
        // The notice has to stay on one line.
        EXPECT_EQ(opened.notice->find('\n'), std::string::npos);
        // No valid entry is kept here: none of these has one a reader could trust.
        EXPECT_EQ(opened.store->getInt("coins"), 0);

        // Shows that the replacement is a working store: it takes a value, closes, and opens again
        // without a notice.
        opened.store->setInt("coins", 7);
        opened.store.reset();
        EXPECT_EQ(openClean(file)->getInt("coins"), 7);
    }
}

TEST(SqliteStoreRecovery, EveryValidEntryOfADamagedStoreIsKeptAndTheLostOnesAreNamed) {
    using Values = std::map<std::string, PrefValue, std::less<>>;
    struct Case {
        const char* what;
        const char* sql;
        Values kept;
        std::vector<std::string> lost;
    };
    // Both cases add bad rows beside three good ones. 5000000000 is above 2147483647, the highest
    // 32-bit int, so that row is lost although its value is a whole number.
    const Case cases[] = {
        {"one entry of the wrong type", "INSERT INTO prefs VALUES ('coins', 'int', 'lots')",
         {{"levels", 13}, {"SavedDate", std::string("12/23/2026 10:15:30")}, {"XAIX", 2.5f}},
         {"coins"}},
        {"an int out of range and an unknown type",
         "INSERT INTO prefs VALUES ('coins', 'int', 5000000000), ('CAM', 'blob', 1)",
         {{"levels", 13}, {"SavedDate", std::string("12/23/2026 10:15:30")}, {"XAIX", 2.5f}},
         {"CAM", "coins"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = dir / "prefs.db";
        {
            // The enclosing block ends the store's life before runSql opens the same file.
            auto store = openClean(file);
            store->setInt("levels", 13);
            store->setString("SavedDate", "12/23/2026 10:15:30");
            store->setFloat("XAIX", 2.5f);
        }
        runSql(file, c.sql);

        auto opened = SqlitePreferenceStore::open(file);

        ASSERT_EQ(movedAside(dir.path()).size(), 1u);
        EXPECT_EQ(opened.store->all(), c.kept);
        // The order counts in this comparison: "CAM" is expected before "coins" although it was
        // inserted after it, as upper-case letters sort first.
        EXPECT_EQ(opened.lost, c.lost);
        ASSERT_TRUE(opened.notice);
        for (const std::string& key : c.lost) EXPECT_THAT(*opened.notice, HasSubstr(key));
        opened.store.reset();
        EXPECT_EQ(openClean(file)->all(), c.kept) << "the kept entries are in the new file";
    }
}

TEST(SqliteStoreRecovery, ADamagedPageLosesOnlyTheEntriesOnIt) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    {
        auto store = openClean(file);
        // The number is padded to three digits so that key order is the order of writing, which
        // puts level000 at the front and far from the damage at the end.
        for (int i = 0; i < 200; ++i) store->setString(fmt::format("level{:03}", i), "01:07");
    }
    std::string bytes = readFile(file);
    const std::size_t pages = bytes.size() / 4096;
    // With too few pages, the last one could also hold the first keys, and the check that level000
    // survives would make no sense.
    ASSERT_GE(pages, 4u);
    // The last leaf page of the table: the first keys stay readable.
    std::fill(bytes.end() - 4096 + 100, bytes.end(), '\x5a');
    writeFile(file, bytes);

    auto opened = SqlitePreferenceStore::open(file);

    ASSERT_TRUE(opened.notice);
    EXPECT_EQ(opened.store->getString("level000"), "01:07");
    // Only an upper bound: how many entries share the damaged page depends on how SQLite filled
    // it.
    EXPECT_LT(opened.store->all().size(), 200u);
}

TEST(SqliteStoreRecovery, ASecondUnreadableFileDoesNotReplaceTheFirstMovedAside) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    writeFile(file, std::string(100, '1'));
    EXPECT_TRUE(SqlitePreferenceStore::open(file).notice);
    // Replaces the new store that the first open() created under this name. Both files are likely
    // to be moved aside within the same second, so the time in the name alone may not tell them
    // apart.
    writeFile(file, std::string(100, '2'));
    EXPECT_TRUE(SqlitePreferenceStore::open(file).notice);

    std::vector<std::string> contents;
    for (const fs::path& aside : movedAside(dir.path())) contents.push_back(readFile(aside));
    // A directory is listed in no particular order, so the two contents are compared without
    // regard to it.
    EXPECT_THAT(contents,
                ::testing::UnorderedElementsAre(std::string(100, '1'), std::string(100, '2')));
}

TEST(SqliteStoreOpen, AFileThatCannotBeMadeIsAnErrorNamingIt) {
    TempDir dir;
    // The first path lies in a directory that does not exist, the second is itself a directory.
    const fs::path cases[] = {dir / "missing" / "prefs.db", dir.path()};
    for (const fs::path& file : cases) {
        SCOPED_TRACE(file.string());
        try {
            SqlitePreferenceStore::open(file);
            ADD_FAILURE() << "opened";
        } catch (const PrefsError& e) {
            EXPECT_THAT(e.what(), HasSubstr(file.string()));
        }
    }
    // The failed open must not have created the parent directory on the way.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

// One way for writes to fail: code is what the VFS returns for each write, and reason is a piece
// of text the error report must contain.
struct WriteFault {
    const char* what;
    int code;
    const char* reason;  // as SQLite words it
};

class SqliteStoreWriteFailure : public ::testing::TestWithParam<WriteFault> {};

// The what field becomes part of the test's name, where GoogleTest allows no spaces, hence
// "DiskFull" and not two words.
INSTANTIATE_TEST_SUITE_P(Faults, SqliteStoreWriteFailure,
                         ::testing::Values(WriteFault{"DiskFull", SQLITE_FULL, "full"},
                                           WriteFault{"IoError", SQLITE_IOERR_WRITE, "I/O error"}),
                         [](const auto& fault) { return std::string(fault.param.what); });

TEST(SqliteStoreSize, TheLogStaysSmallOverManySaves) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    auto store = openClean(file);
    std::uintmax_t largest = 0;
    for (int i = 0; i < 400; ++i) {
        store->setInt("coins", i);
        store->setString(fmt::format("level{}", i % 23), fmt::format("{:02}:{:02}", i % 60, i % 7));
        // Measured after each round, because the log can be reset in between and its size at the
        // end would not show the peak.
        largest = std::max(largest, fs::file_size(file.string() + "-wal"));
    }
    // 80 KiB is room for fewer than twenty pages of 4096 bytes with their log headers, while the
    // loop makes up to 800 changes. The log must therefore be emptied along the way.
    EXPECT_LE(largest, 80u * 1024u);
    // Only 24 keys are ever used, "coins" and level0 to level22, so rewriting them must not make
    // the file grow with the number of saves.
    EXPECT_LE(fs::file_size(file), 16u * 1024u);
    EXPECT_EQ(store->getInt("coins"), 399);
}

TEST(SqliteStoreDiskFull, AStartOnAFullDiskReadsTheStoreAndSavesOnceThereIsSpace) {
    FaultVfs vfs;
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    {
        auto store = openClean(file);
        store->setInt("coins", 1234);
        store->setInt("levels", 7);
    }

    vfs.fillDisk(true);
    // Opened while nothing can be written, yet the test expects a usable store and a notice rather
    // than an exception.
    auto opened = SqlitePreferenceStore::open(file);
    ASSERT_TRUE(opened.store);
    std::vector<std::string> errors;
    opened.store->setErrorHandler([&](std::string_view line) { errors.emplace_back(line); });
    EXPECT_TRUE(opened.store->isReadOnly());
    EXPECT_TRUE(opened.store->isDiskFull());
    ASSERT_TRUE(opened.notice);
    EXPECT_THAT(*opened.notice, HasSubstr("disk is full"));
    EXPECT_EQ(opened.store->getInt("coins"), 1234);
    opened.store->setInt("coins", 1300);
    // The change cannot reach the file yet but has to be visible to readers at once, from memory.
    EXPECT_EQ(opened.store->getInt("coins"), 1300);
    EXPECT_TRUE(opened.store->isDiskFull());

    vfs.fillDisk(false);
    // Sets a different key on purpose: this one change has to bring the store back to writing and
    // carry the waiting 1300 for "coins" along with it.
    opened.store->setInt("levels", 8);
    EXPECT_FALSE(opened.store->isDiskFull());
    EXPECT_FALSE(opened.store->isReadOnly());
    opened.store.reset();
    // A reopened store has no memory of the earlier one, so both values must have come from the
    // file. openClean also demands that no notice is left.
    auto reopened = openClean(file);
    EXPECT_EQ(reopened->getInt("coins"), 1300);
    EXPECT_EQ(reopened->getInt("levels"), 8);
}

TEST_P(SqliteStoreWriteFailure, KeepsTheValueReportsOnceAndWritesItOnTheNextChance) {
    using Values = std::map<std::string, PrefValue, std::less<>>;
    // Larger than SQLite's page cache, so that pages go out (and fail) before the commit.
    const std::string longText(4 << 20, 'c');
    FaultVfs vfs;
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    auto store = openClean(file);
    std::vector<std::string> errors;
    store->setErrorHandler([&](std::string_view line) { errors.emplace_back(line); });
    store->setInt("coins", 5);
    store->setInt("level0", 31);
    // Opens a second store on the same file while the first is still alive, so it sees what was
    // committed and not what the first holds in memory. It is also used while writes fail, and
    // must open without a notice then too.
    const auto onDisk = [&] { return openClean(file)->all(); };

    vfs.failWritesWith(GetParam().code);
    // Three kinds of change fail in a row: a replaced value, a new key whose value is 4 MiB long,
    // and a deletion. Each has to be remembered for the retry.
    store->setInt("coins", 9);
    store->setString("CAM", longText);
    store->deleteKey("level0");

    // Memory already shows all three changes, with "level0" gone, while the check of the file
    // below still finds the two old entries.
    EXPECT_EQ(store->all(), (Values{{"CAM", longText}, {"coins", 9}}));
    EXPECT_EQ(store->isDiskFull(), GetParam().code == SQLITE_FULL);
    EXPECT_TRUE(store->isFailing());
    ASSERT_EQ(errors.size(), 1u) << "a run of failures for one reason is told once";
    EXPECT_THAT(errors[0], HasSubstr(file.string()));
    EXPECT_THAT(errors[0], HasSubstr(GetParam().reason));
    EXPECT_EQ(errors[0].find('\n'), std::string::npos);
    EXPECT_EQ(onDisk(), (Values{{"coins", 5}, {"level0", 31}}));

    vfs.failWritesWith(SQLITE_OK);
    // A single call has to write the whole backlog, the deletion included, without any new change
    // to prompt it.
    store->save();
    EXPECT_EQ(onDisk(), (Values{{"CAM", longText}, {"coins", 9}}));
    EXPECT_FALSE(store->isFailing());
    EXPECT_FALSE(store->isDiskFull());

    // A new failure after a success is news again; the next change writes both.
    vfs.failWritesWith(GetParam().code);
    store->setInt("coins", 10);
    EXPECT_EQ(errors.size(), 2u);
    vfs.failWritesWith(SQLITE_OK);
    // No save() here: the change to "cars" alone must take the waiting 10 for "coins" with it.
    store->setInt("cars", 3);
    store.reset();
    EXPECT_EQ(onDisk(), (Values{{"CAM", longText}, {"cars", 3}, {"coins", 10}}));
    // Still two, so neither the successful write nor closing the store reported anything further.
    EXPECT_EQ(errors.size(), 2u);
}

}  // namespace
}  // namespace velmoro::engine
