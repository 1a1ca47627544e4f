// CarColor: the garage's paint control — its paint buttons repaint the display car now shown
// and keep the choice per car, for the gameplay car to read when it starts.
//
// In the menu scene, one object. Each paint button binds `SetColor` with its index into
// `colors`. `SetColor(i)`:
//   1. sets the body paint (`_body_material`) of the CarBase on the menu's shown display car
//      (`MainMenu::instance->_current_vehicle_object`) to `colors[i]`;
//   2. stores i under "CarColor" + `MainMenu::_current_vehicle` (CarColor3 for car 3).
// An index outside `colors` changes nothing and stores nothing. The gameplay car looks the
// stored index up in its own `colors`, so every car lists the garage's colours in this order.
// With no menu, no shown car or no CarBase on it, only the choice is stored.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"
#include "engine/render/material.h"

namespace velmoro {

class CarColor final : public engine::Component {
  public:
    engine::MaterialHandle carBodyMaterial;  // nothing reads it
    std::vector<engine::Color32> colors;     // the paint table, in the cars' order
    // The paint control created last; set when it is created.
    static engine::Ref<CarColor> Instance;

    void SetColor(int colorIndex);

    static void describe(engine::ClassBuilder<CarColor>& c);

  protected:
    void awake() override;
};

}  // namespace velmoro
