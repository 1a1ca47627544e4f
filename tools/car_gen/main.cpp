// car_gen CONTENT_DIR: writes every car's templates (templates/cars/carN.json for the levels,
// templates/garage/display_carN.json and its card templates/garage/car_panelN.json for the
// garage) and its body paint (materials/cars/carN_paint.json) into a content folder, replacing
// the files that are there.
#include <exception>
#include <filesystem>
#include <iostream>

#include <fmt/format.h>

#include "tools/car_gen/car_builder.h"
#include "tools/car_gen/car_designs.h"
#include "tools/level_gen/json_layout.h"

// Walks the design list once, handing each design to the builder functions and writing its four
// files before the next car starts. A car's position in carDesigns() is the number in its file
// names, so reordering that list renumbers the files. An exception ends the run where it occurs,
// leaving the files of earlier cars already replaced.
int main(int argc, char** argv) {
    using namespace velmoro::tools;
    if (argc != 2) {
        std::cerr << "usage: car_gen CONTENT_DIR\n";
        return 2;
    }
    const std::filesystem::path content = argv[1];
    try {
        const auto cars = content / "templates" / "cars";
        const auto garage = content / "templates" / "garage";
        const auto paints = content / "materials" / "cars";
        // Missing parents are created and an existing directory is no error, so a first run and a
        // repeat both work.
        for (const auto& dir : {cars, garage, paints}) std::filesystem::create_directories(dir);
        const auto& designs = carDesigns();
        // Nothing is deleted here: if the list shrank from 13 designs to 12, the four car 12 files
        // would stay in the folder.
        for (std::size_t i = 0; i < designs.size(); ++i) {
            const int n = static_cast<int>(i);
            writeTextFile(cars / fmt::format("car{}.json", n),
                          layoutObject(gameplayTemplate(designs[i], n)));
            writeTextFile(garage / fmt::format("display_car{}.json", n),
                          layoutObject(displayTemplate(designs[i], n)));
            // The panel also takes the number of cars, 13 for indices 0 to 12.
            writeTextFile(garage / fmt::format("car_panel{}.json", n),
                          layoutObject(
                              garagePanel(designs[i], n, static_cast<int>(designs.size()))));
            writeTextFile(paints / fmt::format("car{}_paint.json", n),
                          paintMaterial(designs[i]).dump() + "\n");
            std::cout << fmt::format("car{}: {} ({}): {}\n", n, designs[i].card.name,
                                     designs[i].card.kind, designs[i].card.idea);
        }
    } catch (const std::exception& e) {
        std::cerr << "car_gen: " << e.what() << '\n';
        // Status 1 means generation failed, while 2 means wrong arguments and nothing written.
        return 1;
    }
    return 0;
}
