// What the preference store costs the game: a cached read, and a change synced to the disk,
// the latter beside a bare SQLite upsert of the same row with the same settings.
//
// The menu reads "coins" every frame; every change must be on the disk before its setter
// returns. The store lives in $TMPDIR (default /tmp): point TMPDIR at the disk to be measured.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include "bench/side_by_side.h"
#include "engine/prefs/sqlite_store.h"

namespace velmoro::engine {
namespace {

namespace fs = std::filesystem;

class BenchStore {
  public:
    BenchStore() {
        std::string pattern = (fs::temp_directory_path() / "velmoro-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temp dir");
        dir_ = pattern;
        store_ = SqlitePreferenceStore::open(dir_ / "prefs.db").store;
        // As many keys as a game played through: every car, its colour and every level's time.
        for (int i = 0; i < 40; ++i) {
            store_->setInt(fmt::format("vehicle{}", i), 1);
            store_->setInt(fmt::format("CarColor{}", i), i % 8);
            store_->setFloat(fmt::format("level{}", i), 30.0f + static_cast<float>(i));
        }
        store_->setInt("coins", 1200);
        store_->setString("SavedDate", "12/23/2026 10:15:30");
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;
    ~BenchStore() {
        store_.reset();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    PreferenceStore& store() { return *store_; }
    const fs::path& dir() const { return dir_; }

  private:
    fs::path dir_;
    std::unique_ptr<SqlitePreferenceStore> store_;
};

void cachedGetInt(benchmark::State& state) {
    BenchStore bench;
    const PreferenceStore& prefs = bench.store();
    for (auto _ : state) benchmark::DoNotOptimize(prefs.getInt("coins"));
}
BENCHMARK(cachedGetInt);

// Each change is timed alone, because a checkpoint now and then makes the mean say little.
void durableSetInt(benchmark::State& state) {
    BenchStore bench;
    PreferenceStore& prefs = bench.store();
    std::vector<double> micros;
    std::int32_t coins = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        prefs.setInt("coins", ++coins);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double share) {
        return micros[static_cast<std::size_t>(share * static_cast<double>(micros.size() - 1))];
    };
    state.counters["p50_us"] = at(0.5);
    state.counters["p90_us"] = at(0.9);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
}
BENCHMARK(durableSetInt)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The same table written by hand: write-ahead log, synchronous FULL, one prepared upsert per
// commit, as the store does it, with none of the store's own bookkeeping.
class BareUpsert {
  public:
    explicit BareUpsert(const fs::path& file) {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open");
        sqlite3_exec(db_,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                     "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL,"
                     " type TEXT NOT NULL, value) WITHOUT ROWID;",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_,
                           "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
                           " ON CONFLICT (key) DO UPDATE SET type = excluded.type,"
                           " value = excluded.value",
                           -1, &upsert_, nullptr);
        if (upsert_ == nullptr) throw std::runtime_error("cannot prepare");
    }
    BareUpsert(const BareUpsert&) = delete;
    BareUpsert& operator=(const BareUpsert&) = delete;
    ~BareUpsert() {
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
    }

    void setInt(const char* key, std::int32_t value) {
        sqlite3_bind_text(upsert_, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_text(upsert_, 2, "int", -1, SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 3, value);
        if (sqlite3_step(upsert_) != SQLITE_DONE) throw std::runtime_error("cannot write");
        sqlite3_reset(upsert_);
    }

  private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

// The time reported is the store's change; bare_us is the bare upsert beside it (in its own file
// in the same folder) and ratio the one over the other, each a median of changes timed alone.
// The two take turns change by change.
void durableSetIntBesideBareUpsert(benchmark::State& state) {
    BenchStore bench;
    PreferenceStore& prefs = bench.store();
    BareUpsert bare(bench.dir() / "bare.db");
    std::vector<double> ours;
    std::vector<double> theirs;
    std::int32_t coins = 0;
    const auto microsOf = [](auto&& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count();
    };
    for (auto _ : state) {
        ++coins;
        const double us = microsOf([&] { prefs.setInt("coins", coins); });
        state.SetIterationTime(us / 1e6);
        ours.push_back(us);
        theirs.push_back(microsOf([&] { bare.setInt("coins", coins); }));
    }
    const auto middle = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double oursMedian = middle(ours);
    const double theirsMedian = middle(theirs);
    state.counters["p50_us"] = oursMedian;
    state.counters["bare_p50_us"] = theirsMedian;
    state.counters["ratio"] = oursMedian / theirsMedian;
}
BENCHMARK(durableSetIntBesideBareUpsert)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->MinTime(2.0)
    ->ComputeStatistics("min", bench::least);

}  // namespace
}  // namespace velmoro::engine

BENCHMARK_MAIN();
