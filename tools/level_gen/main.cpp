// level_gen CONTENT_DIR: writes every level template and the props' meshes into a content
// folder, replacing the files that are there.
#include <exception>
#include <fstream>
#include <iostream>

#include <fmt/format.h>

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
        std::filesystem::create_directories(content / "meshes");
        std::filesystem::create_directories(content / "templates" / "levels");
        const auto meshFile = content / (std::string(kPropMeshFile) + ".gltf");
        writePropMeshes(meshFile);
        std::cout << meshFile.string() << '\n';
        const auto& designs = levelDesigns();
        for (std::size_t i = 0; i < designs.size(); ++i) {
            const auto file = content / "templates" / "levels" / fmt::format("level{}.json", i + 1);
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << designs[i].build().text();
            if (!out) throw std::runtime_error("cannot write " + file.string());
            std::cout << fmt::format("{}: {}\n", file.string(), designs[i].idea);
        }
    } catch (const std::exception& e) {
        std::cerr << "level_gen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
