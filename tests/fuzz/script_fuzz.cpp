// Fuzzes the script reader and its checks before a run, with every action a run has: any bytes
// give the lines or a ScriptError.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/script/script.h"
#include "engine/script/script_runner.h"
#include "game/world/game_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmoro;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        engine::ScriptRunner runner(engine::parseScript(text, "fuzz"), "fuzz");
        addGameScriptActions(runner);
        runner.validate();
    } catch (const engine::ScriptError&) {
    }
    return 0;
}
