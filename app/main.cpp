// The velmoro executable.
#include <iostream>

#include "app/crash_report.h"
#include "app/game_app.h"
#include "app/options.h"

int main(int argc, char** argv) {
    // An error nothing caught ends in the crash report, with the backtrace of where it was thrown.
    velmoro::installCrashHandlers(argc, argv);
    const velmoro::ParsedCommandLine parsed = velmoro::parseCommandLine(argc, argv);
    if (parsed.exitCode) {
        std::cout << parsed.output;
        std::cerr << parsed.error;
        return *parsed.exitCode;
    }
    return velmoro::runApp(parsed.options);
}
