// The velmoro executable.
#include <exception>
#include <iostream>

#include "app/game_app.h"
#include "app/options.h"

int main(int argc, char** argv) {
    const velmoro::ParsedCommandLine parsed = velmoro::parseCommandLine(argc, argv);
    if (parsed.exitCode) {
        std::cout << parsed.output;
        std::cerr << parsed.error;
        return *parsed.exitCode;
    }
    try {
        return velmoro::runApp(parsed.options);
    } catch (const std::exception& e) {
        std::cerr << "velmoro: stopped by an internal error: " << e.what() << '\n';
        return 1;
    }
}
