// level_check [--report] CONTENT_DIR: checks every level template of a content folder with its
// route; prints each problem and exits with 1 when there is one or when there are fewer levels
// than the game needs. With --report it first prints one JSON line per level with its measures
// and difficulty, and the rank correlation of difficulty with the level number.
#include <iostream>
#include <string>

#include <fmt/format.h>

#include "tools/level_check/level_checks.h"

int main(int argc, char** argv) {
    using namespace velmoro::tools;
    const bool isReport = argc == 3 && std::string(argv[1]) == "--report";
    if (argc != 2 && !isReport) {
        std::cerr << "usage: level_check [--report] CONTENT_DIR\n";
        return 2;
    }
    const LevelsReport report = checkContentLevels(argv[argc - 1]);
    if (isReport) {
        for (const LevelMeasures& m : report.measures) std::cout << measuresLine(m) << '\n';
        std::cout << fmt::format("difficulty rank correlation with the level number: {:.3f}\n",
                                 difficultyRankCorrelation(report.measures));
    }
    for (const std::string& p : report.problems) std::cout << p << '\n';
    if (report.levelCount < kMinimumLevels) {
        std::cout << fmt::format("{} levels; the game needs at least {}\n", report.levelCount,
                                 kMinimumLevels);
    }
    const std::size_t count = report.problems.size();
    std::cout << fmt::format("{} levels checked, {} problem{}\n", report.levelCount, count,
                             count == 1 ? "" : "s");
    return report.problems.empty() && report.levelCount >= kMinimumLevels ? 0 : 1;
}
