// level_gen CONTENT_DIR: writes every level template, its route and the props' meshes into a
// content folder. The folders it owns (templates/levels and routes) are emptied first, so no
// level of an older generator is left behind.
#include <exception>
#include <iostream>

#include <fmt/format.h>

#include "tools/level_gen/json_layout.h"
#include "tools/level_gen/level_designs.h"
#include "tools/level_gen/prop_meshes.h"

int main(int argc, char** argv) {
    using namespace velmoro::tools;
    if (argc != 2) {
        std::cerr << "usage: level_gen CONTENT_DIR\n";
        return 2;
    }
    const std::filesystem::path content = argv[1];
    try {
        const auto levels = content / "templates" / "levels";
        const auto routes = routeFile(content, 1).parent_path();
        std::filesystem::remove_all(levels);
        std::filesystem::remove_all(routes);
        std::filesystem::create_directories(content / "meshes");
        std::filesystem::create_directories(levels);
        std::filesystem::create_directories(routes);
        writePropMeshes(content / (std::string(kPropMeshFile) + ".gltf"));
        const int count = levelCount();
        for (int number = 1; number <= count; ++number) {
            const LevelBuilder level = buildLevel(number);
            writeTextFile(levels / fmt::format("level{}.json", number), level.text());
            writeTextFile(routeFile(content, number), routeText(level.route()));
        }
        std::cout << fmt::format("level_gen: {} levels and their routes in {}\n", count,
                                 content.string());
    } catch (const std::exception& e) {
        std::cerr << "level_gen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
