// The script actions of the renderer.
#pragma once

#include "engine/script/script_runner.h"

namespace velmoro::engine {

// "screenshot FILE": saves the picture of the frame it runs in as a PNG and goes on once the
// file is written; fails (exit 3) in a run with no picture (the null renderer) or when the file
// cannot be written.
void addRenderActions(ScriptRunner& runner);

}  // namespace velmoro::engine
