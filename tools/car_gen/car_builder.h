// The files of one car, as the game's scene loader reads them: the car a level spawns, the
// garage's display car, its card in the garage and the car's body paint. Car n is cars/car<n>,
// garage/display_car<n>, garage/car_panel<n> and the material cars/car<n>_paint.
//
// The display car has the same look and the same paint material, so that the garage's paint
// control repaints it; it has no physics and is never driven (CarBase with ActiveCar false),
// and its lights and front wheels run the dashboard animation (CarComponents): the front
// lights glow and the brake lights light up on a 2-second cycle while the front wheels turn.
// Its root starts hidden: the garage shows one car at a time.
#pragma once

#include "tools/car_gen/car_design.h"
#include "tools/level_gen/json_layout.h"

namespace velmoro::tools {

Json gameplayTemplate(const CarDesign& design, int index);
Json displayTemplate(const CarDesign& design, int index);
// The garage's card of car `index` of `count`: its name, kind and idea, and its four bars
// (speed, acceleration, handling, brakes); garage/car_panel<n>, hidden until the car is shown.
Json garagePanel(const CarDesign& design, int index, int count);
// {"color": the design's default colour}
Json paintMaterial(const CarDesign& design);

}  // namespace velmoro::tools
