// Painting the shown display car and keeping the choice per car.
#include "game/vehicle/CarColor.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "game/menu/MainMenu.h"
#include "game/progress/pref_keys.h"
#include "game/vehicle/CarBase.h"
#include "game/vehicle/color32_field.h"

namespace velmoro {

// Turns a button's colour index into paint on the car the menu is showing and into a stored choice
// for that car.
engine::Ref<CarColor> CarColor::Instance;

void CarColor::describe(engine::ClassBuilder<CarColor>& c) {
    c.field("carBodyMaterial", &CarColor::carBodyMaterial).field("colors", &CarColor::colors);
    c.method("SetColor", &CarColor::SetColor);
}

void CarColor::awake() {
    Instance = this;
}

void CarColor::SetColor(int colorIndex) {
    // Comes before painting and storing, so the table lookup below stays in range and a bad index
    // never reaches the preferences.
    if (colorIndex < 0 || colorIndex >= static_cast<int>(colors.size())) return;
    const engine::Color paint =
        engine::Color::fromBytes(colors[static_cast<std::size_t>(colorIndex)]);
    const MainMenu* menu = MainMenu::instance.get();
    const engine::SceneObject* shown =
        menu != nullptr ? menu->_current_vehicle_object.get() : nullptr;
    const CarBase* car = shown != nullptr ? shown->getComponent<CarBase>() : nullptr;
    if (car != nullptr && car->_body_material) car->_body_material->setColor(paint);
    // Kept outside the test above, so the choice is stored even with no car to paint;
    // CarBase::start reads it back under this key.
    world().prefs().setInt(carColorKey(MainMenu::_current_vehicle), colorIndex);
}

}  // namespace velmoro
