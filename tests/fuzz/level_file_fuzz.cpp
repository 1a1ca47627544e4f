// Fuzzes level files through the template loader, as --level-file reads them, with every
// component class and the game's content for meshes and materials: any bytes load or give a
// SceneDataError.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/world.h"
#include "engine/prefs/memory_store.h"
#include "engine/scene/content_library.h"
#include "game/world/game_world.h"

namespace {

// Writes each input to a temporary file and loads that file as the override of the "levels/level1"
// template, in a world with the game's components and headless subsystems. One Loader is built on
// the first input and kept for the later ones, so the costly set-up runs once. A SceneDataError is
// an accepted result; another exception escapes and ends the run.
struct Loader {
    Loader() : content(VELMORO_FUZZ_CONTENT_DIR, registry) {
        velmoro::registerGameComponents(registry);
        world.setPrefs(&prefs);
        world.log().setEchoToStderr(false);
        world.setSceneSource(&content);
        velmoro::GameWorldParts parts = velmoro::headlessParts(VELMORO_FUZZ_CONTENT_DIR);
        parts.services.analyticsFile = file.string() + ".analytics";
        velmoro::addGameSubsystems(world, std::move(parts));
    }

    // The process id keeps fuzzers running side by side from overwriting each other's input.
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("velmoro-fuzz-level-" + std::to_string(::getpid()) + ".json");
    // Declared before content, whose constructor takes it.
    velmoro::engine::ComponentRegistry registry;
    velmoro::engine::ContentLibrary content;
    velmoro::engine::MemoryPreferenceStore prefs;
    velmoro::engine::World world;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Loader* loader = new Loader;
    {
        // The block closes the file before it is loaded, and trunc drops the tail of a longer
        // earlier input.
        std::ofstream out(loader->file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        loader->content.overrideTemplate(loader->world, "levels/level1", loader->file);
    } catch (const velmoro::engine::SceneDataError&) {
    }
    return 0;
}
