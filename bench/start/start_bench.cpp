// Whole-process start times, each beside its yardstick in the same run: the headless start to
// the first menu frame beside `velmoro --version`, and (given a display) the windowed start to
// the first menu frame beside a bare SDL2 + GL 3.3 program that opens the same window, clears
// it and swaps once. The two commands of a row take turns, so that a busy machine slows both
// alike; each row prints the least and the median wall and CPU time (user + system) of each,
// and their ratios.
//
//   velmoro_start_bench [RUNS]        (default 15 runs of each command)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Sample {
    double wallMs = 0.0;
    double cpuMs = 0.0;
};

double millis(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
}

// Runs a command to its end with its output thrown away; nothing when it fails.
bool run(const std::vector<std::string>& command, Sample& sample) {
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    sample.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    sample.cpuMs = millis(usage.ru_utime) + millis(usage.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double least(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

struct Row {
    std::string name;
    std::vector<std::string> ours;
    std::string baselineName;
    std::vector<std::string> baseline;
};

bool measure(const Row& row, int runs) {
    std::vector<double> wall[2];
    std::vector<double> cpu[2];
    // One untimed run of each fills the file cache.
    Sample sample;
    if (!run(row.ours, sample) || !run(row.baseline, sample)) {
        std::fprintf(stderr, "velmoro_start_bench: %s: a command failed\n", row.name.c_str());
        return false;
    }
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 2; ++k) {
            // Alternate which goes first.
            const int which = (i + k) % 2;
            if (!run(which == 0 ? row.ours : row.baseline, sample)) {
                std::fprintf(stderr, "velmoro_start_bench: %s: a command failed\n",
                             row.name.c_str());
                return false;
            }
            wall[which].push_back(sample.wallMs);
            cpu[which].push_back(sample.cpuMs);
        }
    }
    std::printf("%s (%d runs each)\n", row.name.c_str(), runs);
    std::printf("  %-34s wall min %7.1f ms  median %7.1f ms   cpu min %7.1f ms  median %7.1f ms\n",
                "velmoro", least(wall[0]), median(wall[0]), least(cpu[0]), median(cpu[0]));
    std::printf("  %-34s wall min %7.1f ms  median %7.1f ms   cpu min %7.1f ms  median %7.1f ms\n",
                row.baselineName.c_str(), least(wall[1]), median(wall[1]), least(cpu[1]),
                median(cpu[1]));
    std::printf(
        "  ratio                              wall min %7.2fx     median %7.2fx      cpu min "
        "%7.2fx     median %7.2fx\n",
        least(wall[0]) / least(wall[1]), median(wall[0]) / median(wall[1]),
        least(cpu[0]) / least(cpu[1]), median(cpu[0]) / median(cpu[1]));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string game = VELMORO_START_BENCH_GAME;
    std::string pattern = (fs::temp_directory_path() / "velmoro-start-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("velmoro_start_bench: a scratch folder");
        return 1;
    }
    const std::string dataDir = pattern;
    bool isFine =
        measure(Row{"headless start to the first menu frame",
                    {game, "--headless", "--skip-intro", "--frames", "1", "--data-dir", dataDir},
                    "velmoro --version",
                    {game, "--version"}},
                runs);
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') {
        isFine = measure(Row{"windowed start to the first menu frame",
                             {game, "--skip-intro", "--frames", "1", "--data-dir", dataDir},
                             "bare SDL2 + GL 3.3 window",
                             {VELMORO_START_BENCH_BARE_WINDOW}},
                         runs) &&
                 isFine;
    } else {
        std::printf("windowed start: skipped, no display (run it under xvfb-run)\n");
    }
    std::error_code ignored;
    fs::remove_all(dataDir, ignored);
    return isFine ? 0 : 1;
}
