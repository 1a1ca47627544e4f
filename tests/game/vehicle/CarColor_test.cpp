// The garage's paint control: a paint button repaints the shown display car and keeps the
// choice per car, and the car a level spawns is painted with that choice from its own table.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/menu/MainMenu.h"
#include "game/progress/pref_keys.h"
#include "game/vehicle/CarColor.h"
#include "vehicle_fixture.h"

namespace velmoro::testing {
namespace {

// The garage's shown car: display car `car` from the game's content, shown as the menu does,
// and the paint control with the garage's colours (those of every car, in their order).
struct Garage {
    Garage(VehicleFixture& f, int car) {
        MainMenu::_current_vehicle = car;
        display = &f.world.instantiate(
            f.content.templateRoot(f.world, "garage/display_car" + std::to_string(car)));
        display->setActive(true);
        engine::SceneObject& holder = f.world.createObject("Menu");
        holder.setActive(false);  // its own start is not under test here
        MainMenu& menu = holder.addComponent<MainMenu>();
        menu._current_vehicle_object = display;
        MainMenu::instance = &menu;
        engine::SceneObject& paint = f.world.createObject("Paint");
        paint.setActive(false);
        control = &paint.addComponent<CarColor>();
        control->colors = display->getComponent<CarBase>()->colors;
        paint.setActive(true);
        f.frames(1);
    }
    engine::Color bodyColor() const {
        return display->getComponent<CarBase>()->_body_material->color();
    }

    engine::SceneObject* display = nullptr;
    CarColor* control = nullptr;
};

std::optional<int> storedPaint(const VehicleFixture& f, int car) {
    if (!f.prefs.hasKey(carColorKey(car))) return std::nullopt;
    return f.prefs.getInt(carColorKey(car));
}

TEST(CarColorTest, PaintButtonPaintsTheShownCarAndTheLevelCarFollows) {
    VehicleFixture f;
    f.floor();
    Garage garage(f, 3);
    EXPECT_EQ(CarColor::Instance.get(), garage.control);
    const std::vector<engine::Color32> table = garage.control->colors;

    garage.control->SetColor(2);
    EXPECT_EQ(garage.bodyColor(), engine::Color::fromBytes(table[2]));
    EXPECT_EQ(storedPaint(f, 3), 2);
    EXPECT_EQ(storedPaint(f, 0), std::nullopt);

    // The level's car 3 shares the paint material: cleared here, its start paints it again
    // from the stored choice.
    CarBase& displayCar = *garage.display->getComponent<CarBase>();
    displayCar._body_material->setColor(engine::kBlack);
    f.startLevel(3);
    f.frames(1);
    ASSERT_NE(&f.car(), &displayCar);
    EXPECT_EQ(f.car()._body_material, displayCar._body_material);
    EXPECT_EQ(f.car()._body_material->color(), engine::Color::fromBytes(f.car().colors[2]));
}

TEST(CarColorTest, AnIndexOutsideTheTableChangesNothing) {
    for (const int index : {-1, 8, 1000}) {
        VehicleFixture f;
        Garage garage(f, 5);
        const engine::Color before = garage.bodyColor();
        garage.control->SetColor(index);
        EXPECT_EQ(garage.bodyColor(), before) << index;
        EXPECT_EQ(storedPaint(f, 5), std::nullopt) << index;
    }
}

TEST(CarColorTest, WithoutAShownCarTheChoiceIsStillKept) {
    VehicleFixture f;
    Garage garage(f, 4);
    const engine::Color before = garage.bodyColor();
    MainMenu::instance->_current_vehicle_object = nullptr;
    garage.control->SetColor(6);
    EXPECT_EQ(storedPaint(f, 4), 6);
    MainMenu::instance = nullptr;
    MainMenu::_current_vehicle = 7;
    garage.control->SetColor(1);
    EXPECT_EQ(storedPaint(f, 7), 1);
    EXPECT_EQ(garage.bodyColor(), before);
}

}  // namespace
}  // namespace velmoro::testing
