// Running the game: wiring the world to its content, store, clock and script, and the loop.
#pragma once

#include "app/options.h"

namespace velmoro {

// Runs the game (or the prefs command) and returns the process exit code.
int runApp(const Options& options);

}  // namespace velmoro
