// What the preference store costs the game: a cached read, and a change synced to the disk.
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

}  // namespace
}  // namespace velmoro::engine

BENCHMARK_MAIN();
