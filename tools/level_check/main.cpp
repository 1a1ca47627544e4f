// level_check CONTENT_DIR: checks every level template of a content folder; prints each problem
// and exits with 1 when there is one or when there are fewer levels than the game needs.
#include <iostream>

#include <fmt/format.h>

#include "tools/level_check/level_checks.h"

int main(int argc, char** argv) {
    using namespace velmoro::tools;
    if (argc != 2) {
        std::cerr << "usage: level_check CONTENT_DIR\n";
        return 2;
    }
    const LevelsReport report = checkContentLevels(argv[1]);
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
