// The thirteen cars, cheapest first: what each looks like, and the table of how each drives.
// The dearer a car, the more it pulls, the faster it may go and the better it grips or turns;
// every one stays easy to place at parking speed.
#include "tools/car_gen/car_designs.h"

#include <iterator>
#include <string>

namespace velmoro::tools {
namespace {

// --- The first three cars, as they were first drawn -------------------------------------------

CarDesign car0() {
    // Mass, speed limit, lock, torques, brake, wheel drag and the garage card are not set here:
    // carDesigns passes the finished design to applyDriving, which writes them from this car's row
    // of kDriving and would overwrite any value given here. The wheels must be set first, since
    // applyDriving works from their radius, track and axles.
    CarDesign d;
    // Each box is {size, centre}. The lower one spans y 0.27 to 0.93 and the upper one 0.86 to
    // 1.38, so they overlap and leave no gap between body and cabin. They are not derived from the
    // visible parts below: a change to the body's outline has to be repeated here by hand.
    d.colliders = {{{1.74, 0.66, 3.9}, {0, 0.6, 0}}, {{1.58, 0.52, 2.2}, {0, 1.12, -0.28}}};
    // An index into paintTable, so 0 to 7; 0 is #C8102E. It is the colour that the parts marked
    // kPaint start with, while parts with a named material keep their own look when the car is
    // repainted.
    d.defaultColor = 0;
    // A wedge slopes down towards the back as it comes, so the rear hatch is used as it is and the
    // windshield is turned 180 degrees about y to slope to the front. Neighbouring pieces overlap
    // slightly to hide the joints: the side glass ends at z 0.55 and the windshield begins at
    // 0.54.
    d.body = join({
        one(box("Body_Lower", kPaint, {0, 0.58, 0}, {1.74, 0.6, 3.9})),
        one(box("Cabin_Glass", "glass", {0, 1.11, -0.38}, {1.58, 0.5, 1.86})),
        one(box("Roof", kPaint, {0, 1.38, -0.45}, {1.62, 0.08, 1.72})),
        one(wedge("Windshield", "glass", {0, 1.11, 0.82}, {1.54, 0.5, 0.56}).turned({0, 180, 0})),
        one(wedge("Rear_Hatch", "glass", {0, 1.11, -1.45}, {1.54, 0.5, 0.26})),
        pair(cube("Pillar_B_", kPaint, {-0.795, 1.11, -0.3}, {0.03, 0.48, 0.12}).flat()),
        one(box("Spoiler", kPaint, {0, 1.38, -1.36}, {1.54, 0.05, 0.2})),
        pair(box("Mirror_", kPaint, {-0.86, 1, 0.5}, {0.14, 0.1, 0.17})),
        one(box("Bumper_Front", "trim", {0, 0.36, 1.89}, {1.76, 0.22, 0.18})),
        one(box("Bumper_Rear", "trim", {0, 0.36, -1.89}, {1.76, 0.22, 0.18})),
        one(box("Grille", "trim", {0, 0.72, 1.945}, {0.783, 0.14, 0.04}).flat()),
        one(cube("Plate_Front", "plate", {0, 0.36, 1.985}, {0.46, 0.11, 0.02}).flat()),
        one(cube("Plate_Rear", "plate", {0, 0.66, -1.955}, {0.46, 0.11, 0.02}).flat()),
        pair(cube("Side_Strip_", "trim", {-0.875, 0.48, 0}, {0.02, 0.07, 1.66}).flat()),
    });
    // Just the left lamp is written out; pair negates its x for the right one and completes the
    // names to Head_Light_L and Head_Light_R.
    d.headLights = join({
        pair(box("Head_Light_", "head_light", {-0.57, 0.74, 1.93}, {0.34, 0.12, 0.06}).flat()),
    });
    d.tailLights = join({
        pair(box("Tail_Light_", "tail_light", {-0.57, 0.76, -1.93}, {0.3, 0.16, 0.06}).flat()),
    });
    // Each brake light is 0.01 wider and taller than its tail light, and its rear face lies at z
    // -1.965 against -1.96, so when shown it covers the tail light instead of flickering in the
    // same plane. The high one sits just behind the spoiler's rear edge at -1.46.
    d.brakeLights = join({
        pair(box("Brake_Light_", "brake_light", {-0.57, 0.76, -1.945}, {0.31, 0.17, 0.04}).flat()),
        one(box("Brake_Light_High", "brake_light", {0, 1.34, -1.48}, {0.42, 0.045, 0.03}).flat()),
    });
    d.reverseLights = join({
        pair(box("Reverse_Light_", "reverse_light", {-0.38, 0.4, -1.955}, {0.12, 0.07, 0.03})
                 .flat()),
    });
    // Designated initialisers have to follow the order of the fields in Wheels, and a field left
    // out keeps its default. dampingRate stays 0 until applyDriving derives it: for 1100 kg, drag
    // 0.7 and radius 0.31 it is 0.7 x 1100 x 0.31 x 0.31 / 4, rounded to 18.5.
    d.wheels = {.x = 0.77,
                .front = 1.22,
                .rear = -1.22,
                .radius = 0.31,
                .width = 0.21,
                .mass = 18,
                .suspensionDistance = 0.2,
                .spring = 32000,
                .damper = 4200,
                .sidewaysFriction = 1.1};
    // Well below the middle of the lower collider at y 0.6: a low centre of mass keeps the car
    // from tipping in turns. Raising it makes the car lean and roll over more readily.
    d.com = {0, 0.36, 0.05};
    d.bonnet = {0, 1.22, 0.35};
    // Ahead of the windshield's foot at z 1.1, so the engine is heard from under the bonnet.
    d.engine = {0, 0.7, 1.35};
    // Negative x is the left side, so the car is left-hand drive.
    d.steeringWheel = {-0.36, 1.02, 0.3};
    return d;
}

// A longer car on a longer wheelbase: with the axles at 1.42 and -1.36 and a lock of 39 degrees,
// turningCircle gives about 10.1 m, which applyDriving turns into a handling bar of 0.31. Moving
// an axle therefore changes the garage card as well as the look.
CarDesign car1() {
    CarDesign d;
    d.colliders = {{{1.8, 0.64, 4.6}, {0, 0.58, 0}}, {{1.62, 0.48, 2.6}, {0, 1.1, -0.25}}};
    d.defaultColor = 1;
    // The same scheme as car0, with a wedge as rear window and a lid laid over the boot: the
    // body's top is at y 0.86 and the lid spans 0.85 to 0.89, so its lower face is buried in the
    // body. The grille is 0.45 of the body's width, 0.45 x 1.8 = 0.81.
    d.body = join({
        one(box("Body_Lower", kPaint, {0, 0.57, 0}, {1.8, 0.58, 4.6})),
        one(box("Cabin_Glass", "glass", {0, 1.09, -0.25}, {1.62, 0.46, 1.62})),
        one(box("Roof", kPaint, {0, 1.34, -0.3}, {1.66, 0.07, 1.5})),
        one(wedge("Windshield", "glass", {0, 1.09, 0.86}, {1.58, 0.46, 0.62}).turned({0, 180, 0})),
        one(wedge("Rear_Window", "glass", {0, 1.09, -1.33}, {1.58, 0.46, 0.56})),
        one(box("Trunk_Lid", kPaint, {0, 0.87, -1.92}, {1.7, 0.04, 0.7}).flat()),
        one(cube("Hood_Line", "trim", {0, 0.866, 1.2}, {0.9, 0.005, 0.02}).flat()),
        pair(cube("Pillar_B_", kPaint, {-0.815, 1.09, -0.2}, {0.03, 0.44, 0.12}).flat()),
        pair(box("Mirror_", kPaint, {-0.88, 0.98, 0.62}, {0.14, 0.1, 0.17})),
        one(box("Bumper_Front", "trim", {0, 0.35, 2.24}, {1.82, 0.22, 0.18})),
        one(box("Bumper_Rear", "trim", {0, 0.35, -2.24}, {1.82, 0.22, 0.18})),
        one(box("Grille", "trim", {0, 0.7, 2.295}, {0.81, 0.14, 0.04}).flat()),
        one(cube("Plate_Front", "plate", {0, 0.35, 2.335}, {0.46, 0.11, 0.02}).flat()),
        one(cube("Plate_Rear", "plate", {0, 0.64, -2.305}, {0.46, 0.11, 0.02}).flat()),
        pair(cube("Side_Strip_", "trim", {-0.905, 0.47, 0.03}, {0.02, 0.07, 1.96}).flat()),
    });
    d.headLights = join({
        pair(box("Head_Light_", "head_light", {-0.6, 0.72, 2.28}, {0.4, 0.11, 0.06}).flat()),
    });
    d.tailLights = join({
        pair(box("Tail_Light_", "tail_light", {-0.6, 0.74, -2.28}, {0.38, 0.12, 0.06}).flat()),
    });
    d.brakeLights = join({
        pair(box("Brake_Light_", "brake_light", {-0.6, 0.74, -2.295}, {0.39, 0.13, 0.04}).flat()),
        one(box("Brake_Light_High", "brake_light", {0, 1.3, -1.58}, {0.42, 0.045, 0.03}).flat()),
    });
    d.reverseLights = join({
        pair(box("Reverse_Light_", "reverse_light", {-0.42, 0.38, -2.305}, {0.12, 0.07, 0.03})
                 .flat()),
    });
    // The axles need not be equally far from the origin: the code that uses them takes front minus
    // rear, here 2.78, as the wheelbase. The rear value has to stay negative for that to hold.
    d.wheels = {.x = 0.8,
                .front = 1.42,
                .rear = -1.36,
                .radius = 0.33,
                .width = 0.22,
                .mass = 20,
                .suspensionDistance = 0.2,
                .spring = 36000,
                .damper = 4600,
                .sidewaysFriction = 1.1};
    d.com = {0, 0.36, 0.08};
    d.bonnet = {0, 1.2, 0.55};
    d.engine = {0, 0.7, 1.7};
    d.steeringWheel = {-0.38, 1.0, 0.35};
    return d;
}

// The tall car of the first three: its lower body starts at y 0.42 and its cabin is long and
// upright, with a windshield wedge at the front and none at the back.
CarDesign car2() {
    CarDesign d;
    // The upper box runs from z -1.98 to 1.22 and up to y 1.75, close to the roof's top at 1.74.
    // The spare wheel on the back lies outside both boxes, so it is for show and touches nothing.
    d.colliders = {{{1.9, 0.78, 4.5}, {0, 0.78, 0}}, {{1.8, 0.66, 3.2}, {0, 1.42, -0.38}}};
    d.defaultColor = 4;
    // A cylinder stands along y, so the spare wheel and its cover are turned 90 degrees about x to
    // face backwards; their y scale is then the thickness along z. Names such as Fender_F gain the
    // side from pair: Fender_FL and Fender_FR.
    d.body = join({
        one(box("Body_Lower", kPaint, {0, 0.78, 0}, {1.9, 0.72, 4.5})),
        one(box("Cabin_Glass", "glass", {0, 1.4, -0.35}, {1.76, 0.54, 2.9})),
        one(box("Roof", kPaint, {0, 1.7, -0.4}, {1.82, 0.08, 2.95})),
        one(wedge("Windshield", "glass", {0, 1.4, 1.3}, {1.72, 0.54, 0.42}).turned({0, 180, 0})),
        pair(cube("Pillar_B_", kPaint, {-0.885, 1.4, -0.05}, {0.03, 0.52, 0.14}).flat()),
        pair(cube("Pillar_D_", kPaint, {-0.885, 1.4, -1.72}, {0.03, 0.52, 0.2}).flat()),
        pair(box("Roof_Rail_", "trim", {-0.83, 1.77, -0.4}, {0.05, 0.06, 2.5}).flat()),
        one(cylinder("Spare_Wheel", "tyre", {0, 1, -2.37}, {0.66, 0.2, 0.66}).turned({90, 0, 0})),
        one(cylinder("Spare_Wheel_Cover", kPaint, {0, 1, -2.45}, {0.5, 0.04, 0.5})
                .turned({90, 0, 0})
                .flat()),
        one(box("Skid_Plate", "rim", {0, 0.42, 2.21}, {1.14, 0.08, 0.2}).flat()),
        pair(box("Fender_F", "trim", {-0.96, 0.62, 1.4}, {0.06, 0.16, 1})),
        pair(box("Fender_R", "trim", {-0.96, 0.62, -1.36}, {0.06, 0.16, 1})),
        pair(box("Mirror_", kPaint, {-0.95, 1.28, 0.95}, {0.14, 0.1, 0.17})),
        one(box("Bumper_Front", "trim", {0, 0.5, 2.19}, {1.92, 0.22, 0.18})),
        one(box("Bumper_Rear", "trim", {0, 0.5, -2.19}, {1.92, 0.22, 0.18})),
        one(box("Grille", "trim", {0, 0.96, 2.245}, {0.855, 0.14, 0.04}).flat()),
        one(cube("Plate_Front", "plate", {0, 0.5, 2.285}, {0.46, 0.11, 0.02}).flat()),
        one(cube("Plate_Rear", "plate", {0, 0.92, -2.255}, {0.46, 0.11, 0.02}).flat()),
        pair(cube("Side_Strip_", "trim", {-0.955, 0.62, 0.02}, {0.02, 0.07, 1.84}).flat()),
    });
    d.headLights = join({
        pair(box("Head_Light_", "head_light", {-0.67, 0.98, 2.23}, {0.36, 0.14, 0.06}).flat()),
    });
    // Tall, narrow lamps near the body's edges; the brake lights below repeat this shape 0.01
    // larger each way, so both must be moved or resized together.
    d.tailLights = join({
        pair(box("Tail_Light_", "tail_light", {-0.67, 1.02, -2.23}, {0.16, 0.34, 0.06}).flat()),
    });
    d.brakeLights = join({
        pair(box("Brake_Light_", "brake_light", {-0.67, 1.02, -2.245}, {0.17, 0.35, 0.04}).flat()),
        one(box("Brake_Light_High", "brake_light", {0, 1.66, -1.96}, {0.42, 0.045, 0.03}).flat()),
    });
    d.reverseLights = join({
        pair(box("Reverse_Light_", "reverse_light", {-0.5, 0.55, -2.255}, {0.12, 0.07, 0.03})
                 .flat()),
    });
    // Bigger tyres and a heavier body need stiffer springs and dampers here, since applyDriving
    // does not touch them. The radius also enters the derived drag squared: 0.7 x 1700 x 0.38 x
    // 0.38 / 4 gives 43.0, so a new radius also changes the torque that is found for the car.
    d.wheels = {.x = 0.84,
                .front = 1.4,
                .rear = -1.36,
                .radius = 0.38,
                .width = 0.26,
                .mass = 26,
                .suspensionDistance = 0.25,
                .spring = 48000,
                .damper = 6200,
                .sidewaysFriction = 1.15};
    // Higher than in the two cars before, in keeping with the raised body, yet still far below the
    // lower collider's middle at 0.78.
    d.com = {0, 0.45, 0.05};
    d.bonnet = {0, 1.55, 0.8};
    d.engine = {0, 0.7, 1.65};
    d.steeringWheel = {-0.4, 1.3, 0.8};
    return d;
}

// --- The pieces most bodies share ---------------------------------------------------------------

// The glass house of a car: its side glass, the roof over it, the windshield sloping down to
// the front and, when it has one, the rear window sloping down to the back.
struct Cabin {
    double front = 0.5;  // z where the side glass ends and the windshield begins
    // Where the side glass ends and the rear window begins; it must be less than front, or the
    // length of the glass comes out negative.
    double rear = -1.0;
    // Must match the top given to lowerBody, or the glass floats above the body or sinks into it;
    // cabin does not check this. Where a car uses both, the two values are equal.
    double bottom = 0.86;
    // The top of the glass, not of the car: the roof reaches 0.06 higher, to 1.36 for 1.3.
    double top = 1.3;
    // The side glass's full width. The roof is 0.04 wider and the two sloping windows 0.04
    // narrower, so no faces coincide at the sides.
    double width = 1.6;
    double windshield = 0.6;  // its length along z
    double rearWindow = 0.5;  // 0: an upright back
};

// Builds the glass house from the few numbers in Cabin, so that roof and windows stay joined when
// one of them changes. The result goes into the body list; the matching collider is written
// separately in each car.
Parts cabin(const Cabin& c) {
    // Parts are placed by their centres, so the edges are turned into middles and sizes first.
    // With Cabin's defaults: y 1.08, height 0.44, length 1.5 and middle -0.25.
    const double y = (c.bottom + c.top) / 2.0;
    const double height = c.top - c.bottom;
    const double length = c.front - c.rear;
    const double middle = (c.front + c.rear) / 2.0;
    // The roof is shortened by 0.14 and moved back by half of that, so its rear edge stays at
    // c.rear and its front edge stops 0.14 short of c.front: from z -1.0 to 0.36 with the
    // defaults. The windshield is centred half its length ahead of c.front, from 0.5 to 1.1, and
    // turned so that it slopes to the front.
    Parts parts = {
        box("Cabin_Glass", "glass", {0, y, middle}, {c.width, height, length}),
        box("Roof", kPaint, {0, c.top + 0.02, middle - 0.07},
            {c.width + 0.04, 0.08, length - 0.14}),
        wedge("Windshield", "glass", {0, y, c.front + c.windshield / 2.0},
              {c.width - 0.04, height, c.windshield})
            .turned({0, 180, 0}),
    };
    // With rearWindow at 0 the side glass itself forms the upright back, and no wedge of zero
    // length is added. Otherwise the wedge runs from c.rear backwards, -1.0 to -1.5 with the
    // defaults, and needs no turn.
    if (c.rearWindow > 0.0) {
        parts.push_back(wedge("Rear_Window", "glass", {0, y, c.rear - c.rearWindow / 2.0},
                              {c.width - 0.04, height, c.rearWindow}));
    }
    return parts;
}

// Body-coloured posts between the side windows, at z.
Parts pillars(const Cabin& c, const std::string& name, double z) {
    // Centred 0.005 outside the glass and 0.03 thick, so a post stands 0.02 proud of it and is
    // sunk 0.01 into it. It ends 0.01 short of the glass at top and bottom. The name needs its
    // trailing underscore, because pair appends just the L or R.
    return pair(cube(name, kPaint, {-(c.width / 2.0 + 0.005), (c.bottom + c.top) / 2.0, z},
                     {0.03, c.top - c.bottom - 0.02, 0.12})
                    .flat());
}

// The lower body: a rounded box from `bottom` to `top`, `length` long and `width` wide.
Parts lowerBody(double length, double width, double bottom, double top) {
    // Centred on the origin along x and z, so the other helpers can take length / 2 and width / 2
    // as the body's faces. For bottom 0.3 and top 0.86 the centre is at y 0.58 and the height is
    // 0.56.
    return one(
        box("Body_Lower", kPaint, {0, (bottom + top) / 2.0, 0}, {width, top - bottom, length}));
}

Parts bumpers(double length, double width, double y, const std::string& material = "trim") {
    const V3 size{width + 0.02, 0.22, 0.18};
    // The bumper is 0.18 deep and centred 0.06 inside the body's end, so it sticks out by 0.03:
    // for a length of 4.5 it spans z 2.1 to 2.28 where the body ends at 2.25.
    return {box("Bumper_Front", material, {0, y, length / 2.0 - 0.06}, size),
            box("Bumper_Rear", material, {0, y, -(length / 2.0 - 0.06)}, size)};
}

Parts grille(double length, V3 size, double y, const std::string& material = "trim") {
    // Sinks the back of the grille 0.025 into the body whatever its depth. With a depth of 0.04
    // its face stands 0.015 out: for a length of 4.5, from z 2.225 to 2.265.
    return one(box("Grille", material, {0, y, length / 2.0 + size.z / 2.0 - 0.025}, size).flat());
}

Parts plates(double length, double yFront, double yRear, double frontAhead = 0.035) {
    const V3 size{0.46, 0.11, 0.02};
    // The rear plate is set against the body rather than the bumper: its outer face reaches 0.015
    // past the body, while the bumper reaches 0.03.
    return {cube("Plate_Front", "plate", {0, yFront, length / 2.0 + frontAhead}, size).flat(),
            cube("Plate_Rear", "plate", {0, yRear, -(length / 2.0 + 0.005)}, size).flat()};
}

Parts mirrors(double width, double y, double z, V3 size = {0.14, 0.1, 0.17}) {
    // For a width of 1.8 and the default size, the mirror spans 0.82 to 0.96 from the middle: its
    // outer 0.06 sticks out beyond the body, and its inner edge reaches in towards the narrower
    // cabin.
    return pair(box("Mirror_", kPaint, {-(width / 2.0 - 0.01), y, z}, size));
}

Parts sideStrips(double width, double y, double length, const std::string& material = "trim",
                 double z = 0.0) {
    // The strip is 0.02 thick and centred 0.005 outside the body's side, so 0.015 of it shows and
    // the rest is buried, which keeps the two surfaces from fighting.
    return pair(
        cube("Side_Strip_", material, {-(width / 2.0 + 0.005), y, z}, {0.02, 0.07, length}).flat());
}

// The lights, as pairs at ±x.
Parts headLights(double x, double y, double z, V3 size) {
    // x is given as a positive distance and negated here, because pair expects the left lamp. A
    // negative x would put the lamp named L on the right.
    return pair(box("Head_Light_", "head_light", {-x, y, z}, size).flat());
}
Parts tailLights(double x, double y, double z, V3 size) {
    return pair(box("Tail_Light_", "tail_light", {-x, y, z}, size).flat());
}
// Over the tail lights at (x, y, z) of `size`, with the high brake light at `high`.
Parts brakeLights(double x, double y, double z, V3 size, V3 high) {
    // Call it with the same x, y, z and size as tailLights. The shift of 0.015 and the fixed depth
    // of 0.04 put the rear face 0.035 behind z, where a tail light 0.06 deep ends at 0.03, so the
    // lit brake light covers the tail light by 0.005.
    return join({pair(box("Brake_Light_", "brake_light", {-x, y, z - 0.015},
                          {size.x + 0.01, size.y + 0.01, 0.04})
                          .flat()),
                 one(box("Brake_Light_High", "brake_light", high, {0.42, 0.045, 0.03}).flat())});
}
Parts reverseLights(double x, double y, double z) {
    // The lamp's size is fixed; z is its middle and must lie near the body's rear end, since
    // unlike the bumpers it is not worked out from the car's length.
    return pair(box("Reverse_Light_", "reverse_light", {-x, y, z}, {0.12, 0.07, 0.03}).flat());
}

// --- The cars bought with coins -----------------------------------------------------------------

CarDesign car3() {
    CarDesign d;
    constexpr double kLength = 4.5;
    constexpr double kWidth = 1.8;
    // The cabin's bottom, 0.86, is the top passed to lowerBody below; pillars takes the same
    // Cabin, so the posts follow the glass.
    const Cabin c{.front = 0.55,
                  .rear = -1.05,
                  .bottom = 0.86,
                  .top = 1.3,
                  .width = 1.64,
                  .windshield = 0.6,
                  .rearWindow = 0.5};
    d.colliders = {{{1.8, 0.62, 4.5}, {0, 0.58, 0}}, {{1.64, 0.48, 2.2}, {0, 1.08, -0.3}}};
    d.defaultColor = 5;
    // The roof pieces are stacked with 0.01 of overlap: the roof ends at y 1.36, the sign's base
    // spans 1.35 to 1.39 and the sign 1.38 to 1.54. The base and the sign are placed by hand, so a
    // new c.top means moving both.
    d.body = join({
        lowerBody(kLength, kWidth, 0.3, 0.86),
        cabin(c),
        one(box("Trunk_Lid", kPaint, {0, 0.87, -1.85}, {1.7, 0.04, 0.8}).flat()),
        pillars(c, "Pillar_B_", -0.25),
        one(cube("Sign_Base", "trim", {0, 1.37, -0.3}, {0.7, 0.04, 0.3})),
        one(box("Taxi_Sign", "taxi_sign", {0, 1.46, -0.3}, {0.62, 0.16, 0.24})),
        mirrors(kWidth, 0.98, 0.5),
        bumpers(kLength, kWidth, 0.36),
        grille(kLength, {0.81, 0.14, 0.04}, 0.7),
        plates(kLength, 0.36, 0.66),
        sideStrips(kWidth, 0.62, 2.6),
    });
    d.headLights = headLights(0.6, 0.72, 2.23, {0.38, 0.12, 0.06});
    d.tailLights = tailLights(0.6, 0.74, -2.23, {0.36, 0.13, 0.06});
    d.brakeLights = brakeLights(0.6, 0.74, -2.23, {0.36, 0.13, 0.06}, {0, 0.92, -2.22});
    d.reverseLights = reverseLights(0.42, 0.38, -2.255);
    // sidewaysFriction is left out, so the tyres keep the 1.1 of Wheels.
    d.wheels = {.x = 0.8,
                .front = 1.32,
                .rear = -1.28,
                .radius = 0.32,
                .width = 0.21,
                .mass = 19,
                .suspensionDistance = 0.2,
                .spring = 38000,
                .damper = 5000};
    d.com = {0, 0.36, 0.06};
    d.bonnet = {0, 1.2, 0.45};
    d.engine = {0, 0.7, 1.6};
    d.steeringWheel = {-0.36, 1.0, 0.3};
    return d;
}

CarDesign car4() {
    CarDesign d;
    constexpr double kLength = 4.8;
    constexpr double kWidth = 1.88;
    // rearWindow is 0, so the cab ends upright at z -0.75, and the bed's front wall, from -0.84 to
    // -0.76, stands right behind it.
    const Cabin c{.front = 0.5,
                  .rear = -0.75,
                  .bottom = 0.98,
                  .top = 1.46,
                  .width = 1.72,
                  .windshield = 0.55,
                  .rearWindow = 0.0};
    // The third box fills the whole bed from y 0.97 to 1.27. To the physics the bed is solid up to
    // its side walls, although it looks open.
    d.colliders = {{{1.88, 0.62, 4.8}, {0, 0.7, 0}},
                   {{1.72, 0.5, 1.3}, {0, 1.22, -0.12}},
                   {{1.88, 0.3, 1.62}, {0, 1.12, -1.58}}};
    d.defaultColor = 7;
    d.body = join({
        lowerBody(kLength, kWidth, 0.42, 0.98),
        cabin(c),
        one(cube("Bed_Floor", "trim", {0, 0.99, -1.6}, {1.7, 0.02, 1.55}).flat()),
        one(box("Bed_Front", kPaint, {0, 1.12, -0.8}, {1.72, 0.28, 0.08})),
        pair(box("Bed_Side_", kPaint, {-0.89, 1.12, -1.58}, {0.1, 0.28, 1.62})),
        one(box("Tailgate", kPaint, {0, 1.12, -2.34}, {1.88, 0.28, 0.1})),
        pair(box("Fender_F", "trim", {-0.95, 0.84, 1.42}, {0.06, 0.14, 0.95})),
        pair(box("Fender_R", "trim", {-0.95, 0.84, -1.33}, {0.06, 0.14, 0.95})),
        mirrors(kWidth, 1.2, 0.45, {0.16, 0.14, 0.2}),
        bumpers(kLength, kWidth, 0.5, "rim"),
        grille(kLength, {1.1, 0.26, 0.04}, 0.8, "rim"),
        plates(kLength, 0.5, 0.72),
        sideStrips(kWidth, 0.74, 3.2),
    });
    d.headLights = headLights(0.66, 0.86, 2.38, {0.34, 0.16, 0.06});
    d.tailLights = tailLights(0.84, 1.1, -2.4, {0.14, 0.26, 0.06});
    // The high brake light sits on the back of the cab, under the roof's edge, and not on the
    // tailgate with the others.
    d.brakeLights = brakeLights(0.84, 1.1, -2.4, {0.14, 0.26, 0.06}, {0, 1.44, -0.77});
    d.reverseLights = reverseLights(0.5, 0.58, -2.405);
    d.wheels = {.x = 0.84,
                .front = 1.42,
                .rear = -1.33,
                .radius = 0.37,
                .width = 0.25,
                .mass = 25,
                .suspensionDistance = 0.25,
                .spring = 52000,
                .damper = 6800};
    d.com = {0, 0.5, 0.1};
    d.bonnet = {0, 1.42, 0.55};
    d.engine = {0, 0.85, 1.8};
    d.steeringWheel = {-0.38, 1.2, 0.25};
    return d;
}

CarDesign car5() {
    CarDesign d;
    constexpr double kLength = 4.7;
    constexpr double kWidth = 1.9;
    const Cabin c{.front = 1.25,
                  .rear = -2.25,
                  .bottom = 1.0,
                  .top = 1.74,
                  .width = 1.8,
                  .windshield = 0.7,
                  .rearWindow = 0.0};
    // The upper box runs from z -2.25 to 1.25, the same as c.rear and c.front below the roof, so
    // the van's tall back is solid to its very end.
    d.colliders = {{{1.9, 0.72, 4.7}, {0, 0.67, 0}}, {{1.8, 0.76, 3.5}, {0, 1.38, -0.5}}};
    d.defaultColor = 2;
    // The cabin is glass along its full length; the painted side panels, from z -2.2 to -0.3 and
    // 0.015 proud of it, cover the rear part, so that just the front reads as windows.
    d.body = join({
        lowerBody(kLength, kWidth, 0.34, 1.0),
        cabin(c),
        pillars(c, "Pillar_B_", 0.55),
        pair(cube("Side_Panel_", kPaint, {-0.905, 1.37, -1.25}, {0.02, 0.66, 1.9}).flat()),
        pair(cube("Door_Line_", "trim", {-0.955, 0.68, 0.1}, {0.01, 0.6, 0.02}).flat()),
        pair(box("Roof_Rail_", "trim", {-0.78, 1.84, -0.5}, {0.05, 0.06, 3.0}).flat()),
        mirrors(kWidth, 1.3, 1.2, {0.14, 0.2, 0.16}),
        bumpers(kLength, kWidth, 0.42),
        grille(kLength, {0.9, 0.16, 0.04}, 0.8),
        plates(kLength, 0.42, 0.8),
        sideStrips(kWidth, 0.56, 3.6),
    });
    d.headLights = headLights(0.66, 0.9, 2.33, {0.36, 0.16, 0.06});
    d.tailLights = tailLights(0.82, 1.2, -2.35, {0.16, 0.42, 0.06});
    d.brakeLights = brakeLights(0.82, 1.2, -2.35, {0.16, 0.42, 0.06}, {0, 1.7, -2.265});
    d.reverseLights = reverseLights(0.5, 0.5, -2.355);
    d.wheels = {.x = 0.84,
                .front = 1.45,
                .rear = -1.25,
                .radius = 0.34,
                .width = 0.22,
                .mass = 22,
                .suspensionDistance = 0.22,
                .spring = 54000,
                .damper = 7000};
    // Kept at y 0.5 although the roof reaches 1.8, so that the tall body does not make the van
    // topple.
    d.com = {0, 0.5, 0.1};
    d.bonnet = {0, 1.35, 1.1};
    d.engine = {0, 0.7, 1.9};
    d.steeringWheel = {-0.4, 1.25, 1.0};
    return d;
}

CarDesign car6() {
    CarDesign d;
    constexpr double kLength = 4.7;
    constexpr double kWidth = 1.84;
    const Cabin c{.front = 0.6,
                  .rear = -1.1,
                  .bottom = 0.88,
                  .top = 1.32,
                  .width = 1.68,
                  .windshield = 0.62,
                  .rearWindow = 0.52};
    d.colliders = {{{1.84, 0.64, 4.7}, {0, 0.59, 0}}, {{1.68, 0.5, 2.3}, {0, 1.1, -0.26}}};
    d.defaultColor = 3;
    // The beacons are two single parts, not a pair, because a pair shares one material and they
    // are red and blue. The door panels have a material of their own, so they stay white when the
    // body is repainted. plates gets 0.1 so that the front plate lies level with the push bar at z
    // 2.45.
    d.body = join({
        lowerBody(kLength, kWidth, 0.3, 0.88),
        cabin(c),
        one(box("Trunk_Lid", kPaint, {0, 0.89, -1.95}, {1.74, 0.04, 0.8}).flat()),
        pillars(c, "Pillar_B_", -0.25),
        pair(cube("Door_Panel_", "police_white", {-0.925, 0.6, -0.2}, {0.02, 0.4, 2.0}).flat()),
        one(cube("Light_Bar", "trim", {0, 1.39, -0.25}, {1.2, 0.06, 0.26})),
        one(box("Beacon_L", "beacon_red", {-0.32, 1.46, -0.25}, {0.52, 0.1, 0.22}).flat()),
        one(box("Beacon_R", "beacon_blue", {0.32, 1.46, -0.25}, {0.52, 0.1, 0.22}).flat()),
        one(cube("Push_Bar", "trim", {0, 0.52, 2.45}, {1.2, 0.26, 0.06})),
        pair(cube("Push_Bar_Post_", "trim", {-0.45, 0.56, 2.42}, {0.06, 0.44, 0.06}).flat()),
        pair(sphere("Spotlight_", "rim", {-0.9, 1.16, 0.62}, {0.1, 0.1, 0.14}).flat()),
        mirrors(kWidth, 1.0, 0.55),
        bumpers(kLength, kWidth, 0.36),
        grille(kLength, {0.83, 0.14, 0.04}, 0.72),
        plates(kLength, 0.36, 0.68, 0.1),
    });
    d.headLights = headLights(0.62, 0.74, 2.33, {0.38, 0.11, 0.06});
    d.tailLights = tailLights(0.62, 0.76, -2.33, {0.4, 0.12, 0.06});
    d.brakeLights = brakeLights(0.62, 0.76, -2.33, {0.4, 0.12, 0.06}, {0, 0.94, -2.32});
    d.reverseLights = reverseLights(0.42, 0.4, -2.355);
    d.wheels = {.x = 0.81,
                .front = 1.36,
                .rear = -1.28,
                .radius = 0.33,
                .width = 0.23,
                .mass = 20,
                .suspensionDistance = 0.2,
                .spring = 42000,
                .damper = 5400,
                .sidewaysFriction = 1.15};
    d.com = {0, 0.36, 0.06};
    d.bonnet = {0, 1.2, 0.5};
    d.engine = {0, 0.72, 1.7};
    d.steeringWheel = {-0.38, 1.02, 0.35};
    return d;
}

CarDesign car7() {
    CarDesign d;
    constexpr double kLength = 3.95;
    constexpr double kWidth = 1.8;
    // This car is open, so it has no Cabin: its second box, y 1.1 to 1.56, stands in for the seats
    // and the space around them. The roll bar rises above it to about 1.9 and is not covered.
    d.colliders = {{{1.82, 0.6, 3.95}, {0, 0.83, 0}}, {{1.7, 0.46, 1.6}, {0, 1.33, -0.5}}};
    d.defaultColor = 6;
    // The windshield is a thin pane leaning 15 degrees, not a wedge. pair keeps the turn about x
    // and flips y and z, so both posts lean with the pane. The top bar is 1.67 long, 2 x 0.8 +
    // 0.07, and so ends flush with the outer faces of the uprights.
    d.body = join({
        lowerBody(kLength, kWidth, 0.55, 1.1),
        one(cube("Windshield", "glass", {0, 1.36, 0.45}, {1.6, 0.46, 0.05}).turned({-15, 0, 0})),
        pair(cube("Windshield_Post_", kPaint, {-0.8, 1.36, 0.45}, {0.05, 0.5, 0.06})
                 .turned({-15, 0, 0})
                 .flat()),
        one(box("Hood_Bulge", kPaint, {0, 1.12, 1.25}, {1.3, 0.05, 1.1}).flat()),
        pair(box("Seat_F", "trim", {-0.4, 1.24, -0.1}, {0.5, 0.28, 0.5})),
        one(box("Seat_Rear", "trim", {0, 1.24, -1.0}, {1.4, 0.28, 0.5})),
        pair(cube("Roll_Bar_", "trim", {-0.8, 1.48, -0.6}, {0.07, 0.76, 0.07})),
        one(cube("Roll_Bar_Top", "trim", {0, 1.86, -0.6}, {1.67, 0.07, 0.07})),
        one(cylinder("Spare_Wheel", "tyre", {0, 1.0, -2.1}, {0.8, 0.24, 0.8}).turned({90, 0, 0})),
        one(cylinder("Spare_Wheel_Hub", "rim", {0, 1.0, -2.22}, {0.42, 0.02, 0.42})
                .turned({90, 0, 0})
                .flat()),
        pair(box("Fender_F", "trim", {-0.93, 1.02, 1.25}, {0.1, 0.1, 1.0})),
        pair(box("Fender_R", "trim", {-0.93, 1.02, -1.22}, {0.1, 0.1, 1.0})),
        pair(cube("Side_Step_", "trim", {-0.92, 0.52, 0}, {0.14, 0.05, 1.3})),
        pair(box("Mirror_", kPaint, {-0.86, 1.26, 0.5}, {0.14, 0.12, 0.1})),
        bumpers(kLength, kWidth, 0.62),
        grille(kLength, {1.1, 0.36, 0.04}, 0.86),
        plates(kLength, 0.62, 0.66),
    });
    d.headLights = headLights(0.64, 0.92, 1.99, {0.24, 0.24, 0.06});
    d.tailLights = tailLights(0.78, 0.96, -1.99, {0.16, 0.2, 0.06});
    // The high brake light is fixed to the back of the roll bar: the bar's rear face and the
    // lamp's front are both at z -0.635.
    d.brakeLights = brakeLights(0.78, 0.96, -1.99, {0.16, 0.2, 0.06}, {0, 1.86, -0.65});
    d.reverseLights = reverseLights(0.5, 0.7, -1.985);
    // The shortest wheelbase of all, 2.47, with a lock of 44 degrees gives a turning circle of
    // about 8.4 m, the smallest in the table. The garage text calls this car the tightest turner,
    // so check that again after changing an axle or a lock.
    d.wheels = {.x = 0.82,
                .front = 1.25,
                .rear = -1.22,
                .radius = 0.42,
                .width = 0.3,
                .mass = 28,
                .suspensionDistance = 0.3,
                .spring = 48000,
                .damper = 6200,
                .sidewaysFriction = 1.2};
    d.com = {0, 0.55, 0.0};
    // Just above the windshield's upper edge at about y 1.59, so the camera looks over the pane.
    d.bonnet = {0, 1.62, 0.2};
    d.engine = {0, 0.9, 1.4};
    d.steeringWheel = {-0.4, 1.35, 0.25};
    return d;
}

CarDesign car8() {
    CarDesign d;
    constexpr double kLength = 4.75;
    constexpr double kWidth = 1.9;
    const Cabin c{.front = 0.1,
                  .rear = -1.25,
                  .bottom = 0.84,
                  .top = 1.22,
                  .width = 1.72,
                  .windshield = 0.7,
                  .rearWindow = 0.7};
    d.colliders = {{{1.9, 0.6, 4.75}, {0, 0.57, 0}}, {{1.72, 0.42, 2.4}, {0, 1.04, -0.6}}};
    d.defaultColor = 1;
    // The stripes lie just above the surfaces they mark: the body's top is at 0.84 and the roof's
    // at 1.28, so a new c.top or body height must move them too. They run from 0.23 to 0.37 off
    // the middle, clear of the scoop, which ends at 0.2.
    d.body = join({
        lowerBody(kLength, kWidth, 0.3, 0.84),
        cabin(c),
        one(box("Hood_Scoop", kPaint, {0, 0.89, 1.1}, {0.4, 0.1, 0.8})),
        one(cube("Scoop_Intake", "trim", {0, 0.9, 1.505}, {0.34, 0.06, 0.02}).flat()),
        pair(cube("Stripe_", "stripe", {-0.3, 0.843, 1.2}, {0.14, 0.01, 2.3}).flat()),
        pair(cube("Roof_Stripe_", "stripe", {-0.3, 1.282, -0.64}, {0.14, 0.01, 1.2}).flat()),
        pair(cube("Deck_Stripe_", "stripe", {-0.3, 0.843, -2.0}, {0.14, 0.01, 0.7}).flat()),
        one(box("Ducktail", kPaint, {0, 0.9, -2.24}, {1.8, 0.08, 0.22})),
        pair(cylinder("Exhaust_", "rim", {-0.5, 0.3, -2.4}, {0.09, 0.12, 0.09})
                 .turned({90, 0, 0})
                 .flat()),
        mirrors(kWidth, 0.98, 0.05),
        bumpers(kLength, kWidth, 0.34, "rim"),
        grille(kLength, {1.3, 0.2, 0.04}, 0.64),
        plates(kLength, 0.34, 0.5),
        sideStrips(kWidth, 0.56, 2.8, "stripe"),
    });
    d.headLights = headLights(0.68, 0.64, 2.36, {0.24, 0.16, 0.06});
    d.tailLights = tailLights(0.5, 0.72, -2.36, {0.58, 0.1, 0.06});
    d.brakeLights = brakeLights(0.5, 0.72, -2.36, {0.58, 0.1, 0.06}, {0, 0.95, -2.36});
    // The tail lights begin 0.21 from the middle, so these lamps, 0.07 to 0.19, fit between them
    // at the same height.
    d.reverseLights = reverseLights(0.13, 0.72, -2.38);
    d.wheels = {.x = 0.82,
                .front = 1.4,
                .rear = -1.3,
                .radius = 0.34,
                .width = 0.27,
                .mass = 22,
                .suspensionDistance = 0.2,
                .spring = 45000,
                .damper = 5600};
    d.com = {0, 0.36, 0.1};
    d.bonnet = {0, 1.1, 0.0};
    d.engine = {0, 0.7, 1.7};
    d.steeringWheel = {-0.38, 0.98, -0.15};
    return d;
}

CarDesign car9() {
    CarDesign d;
    constexpr double kLength = 4.1;
    constexpr double kWidth = 1.8;
    const Cabin c{.front = 0.6,
                  .rear = -1.4,
                  .bottom = 0.92,
                  .top = 1.4,
                  .width = 1.62,
                  .windshield = 0.56,
                  .rearWindow = 0.24};
    d.colliders = {{{1.8, 0.62, 4.1}, {0, 0.64, 0}}, {{1.62, 0.5, 2.3}, {0, 1.16, -0.4}}};
    d.defaultColor = 2;
    // The wing's posts run from y 0.91, just inside the body, to 1.51, inside the wing. The four
    // extra lamps use the head light material but are listed as body pieces. The mud flaps hang at
    // z -1.72, behind the rear tyre, which ends at -1.63.
    d.body = join({
        lowerBody(kLength, kWidth, 0.36, 0.92),
        cabin(c),
        pillars(c, "Pillar_B_", -0.35),
        one(box("Roof_Scoop", kPaint, {0, 1.5, 0.1}, {0.4, 0.1, 0.5})),
        one(box("Wing", kPaint, {0, 1.52, -1.85}, {1.7, 0.04, 0.34})),
        pair(cube("Wing_Post_", "trim", {-0.55, 1.21, -1.85}, {0.04, 0.6, 0.1}).flat()),
        pair(box("Fender_F", "trim", {-0.92, 0.72, 1.3}, {0.08, 0.18, 0.9})),
        pair(box("Fender_R", "trim", {-0.92, 0.72, -1.3}, {0.08, 0.18, 0.9})),
        pair(cube("Mud_Flap_", "trim", {-0.78, 0.3, -1.72}, {0.3, 0.28, 0.02}).flat()),
        pair(sphere("Rally_Light_A", "head_light", {-0.22, 0.8, 2.13}, {0.18, 0.18, 0.08}).flat()),
        pair(sphere("Rally_Light_B", "head_light", {-0.5, 0.8, 2.11}, {0.18, 0.18, 0.08}).flat()),
        mirrors(kWidth, 1.06, 0.55),
        bumpers(kLength, kWidth, 0.42),
        grille(kLength, {0.78, 0.12, 0.04}, 0.8),
        plates(kLength, 0.42, 0.72),
        sideStrips(kWidth, 0.66, 2.2, "stripe"),
    });
    d.headLights = headLights(0.58, 0.8, 2.03, {0.34, 0.12, 0.06});
    d.tailLights = tailLights(0.58, 0.82, -2.03, {0.3, 0.16, 0.06});
    d.brakeLights = brakeLights(0.58, 0.82, -2.03, {0.3, 0.16, 0.06}, {0, 1.55, -2.03});
    d.reverseLights = reverseLights(0.38, 0.46, -2.055);
    d.wheels = {.x = 0.8,
                .front = 1.3,
                .rear = -1.3,
                .radius = 0.33,
                .width = 0.23,
                .mass = 19,
                .suspensionDistance = 0.26,
                .spring = 40000,
                .damper = 5200,
                .sidewaysFriction = 1.25};
    // A little higher than in the low cars, as the body starts at y 0.36 and the suspension has
    // more travel, 0.26.
    d.com = {0, 0.4, 0.05};
    d.bonnet = {0, 1.3, 0.4};
    d.engine = {0, 0.76, 1.5};
    d.steeringWheel = {-0.36, 1.06, 0.35};
    return d;
}

CarDesign car10() {
    CarDesign d;
    constexpr double kLength = 4.45;
    constexpr double kWidth = 1.88;
    const Cabin c{.front = 0.35,
                  .rear = -1.0,
                  .bottom = 0.76,
                  .top = 1.1,
                  .width = 1.64,
                  .windshield = 0.85,
                  .rearWindow = 0.75};
    d.colliders = {{{1.88, 0.54, 4.45}, {0, 0.51, 0}}, {{1.64, 0.4, 2.0}, {0, 0.95, -0.35}}};
    d.defaultColor = 4;
    // The exhausts are cylinders turned about x to point backwards, a turn that pair leaves alike
    // on both sides. The splitter reaches z 2.34, 0.115 past the body's front, and has no collider
    // there.
    d.body = join({
        lowerBody(kLength, kWidth, 0.26, 0.76),
        cabin(c),
        one(box("Lip_Spoiler", kPaint, {0, 0.8, -2.1}, {1.7, 0.04, 0.2})),
        pair(cube("Side_Intake_", "trim", {-0.945, 0.56, -0.9}, {0.02, 0.16, 0.5}).flat()),
        pair(cube("Hood_Vent_", "trim", {-0.3, 0.765, 1.4}, {0.2, 0.01, 0.4}).flat()),
        one(cube("Splitter", "trim", {0, 0.27, 2.24}, {1.7, 0.03, 0.2}).flat()),
        one(cube("Diffuser", "trim", {0, 0.3, -2.2}, {1.4, 0.1, 0.16}).flat()),
        pair(cylinder("Exhaust_", "rim", {-0.38, 0.32, -2.28}, {0.1, 0.1, 0.1})
                 .turned({90, 0, 0})
                 .flat()),
        mirrors(kWidth, 0.92, 0.3),
        bumpers(kLength, kWidth, 0.34),
        grille(kLength, {1.0, 0.1, 0.04}, 0.5),
        plates(kLength, 0.34, 0.56),
    });
    d.headLights = headLights(0.64, 0.64, 2.2, {0.42, 0.08, 0.06});
    d.tailLights = tailLights(0.62, 0.66, -2.2, {0.44, 0.08, 0.06});
    d.brakeLights = brakeLights(0.62, 0.66, -2.2, {0.44, 0.08, 0.06}, {0, 0.84, -2.2});
    d.reverseLights = reverseLights(0.2, 0.42, -2.23);
    d.wheels = {.x = 0.82,
                .front = 1.38,
                .rear = -1.36,
                .radius = 0.33,
                .width = 0.25,
                .mass = 20,
                .suspensionDistance = 0.16,
                .spring = 44000,
                .damper = 5600,
                .sidewaysFriction = 1.25};
    d.com = {0, 0.32, 0.0};
    d.bonnet = {0, 1.04, 0.2};
    // Behind the cabin's glass, which ends at z -1.0, so the engine is heard from the back, unlike
    // in the cars before.
    d.engine = {0, 0.65, -1.3};
    d.steeringWheel = {-0.36, 0.9, 0.1};
    return d;
}

CarDesign car11() {
    CarDesign d;
    constexpr double kLength = 4.9;
    constexpr double kWidth = 1.88;
    // Half the length, used for the pieces and lamps at the two ends, so that they follow kLength.
    // The axles and the upper collider do not and must be adjusted by hand.
    constexpr double kEnd = kLength / 2.0;
    const Cabin c{.front = 0.75,
                  .rear = -1.4,
                  .bottom = 0.88,
                  .top = 1.34,
                  .width = 1.72,
                  .windshield = 0.62,
                  .rearWindow = 0.5};
    d.colliders = {{{1.88, 0.64, kLength}, {0, 0.59, 0}}, {{1.72, 0.5, 3.1}, {0, 1.12, -0.37}}};
    d.defaultColor = 3;
    // Two pairs of posts split the side glass, z -1.4 to 0.75, into three windows of about 0.59,
    // 0.73 and 0.59. The boot lid is 0.9 long and centred 0.45 from the end, so its rear edge
    // meets the body's.
    d.body = join({
        lowerBody(kLength, kWidth, 0.3, 0.88),
        cabin(c),
        one(box("Trunk_Lid", kPaint, {0, 0.89, -(kEnd - 0.45)}, {1.8, 0.04, 0.9}).flat()),
        pillars(c, "Pillar_B_", 0.1),
        pillars(c, "Pillar_C_", -0.75),
        pair(cube("Chrome_Strip_", "rim", {-0.945, 0.7, 0}, {0.02, 0.04, kLength - 0.9}).flat()),
        one(sphere("Ornament", "rim", {0, 0.92, kEnd - 0.2}, {0.06, 0.08, 0.06}).flat()),
        mirrors(kWidth, 1.0, 0.75),
        bumpers(kLength, kWidth, 0.36, "rim"),
        grille(kLength, {0.8, 0.24, 0.04}, 0.7, "rim"),
        plates(kLength, 0.36, 0.66),
    });
    d.headLights = headLights(0.64, 0.74, kEnd - 0.02, {0.4, 0.12, 0.06});
    d.tailLights = tailLights(0.66, 0.76, -(kEnd - 0.02), {0.36, 0.14, 0.06});
    d.brakeLights =
        brakeLights(0.66, 0.76, -(kEnd - 0.02), {0.36, 0.14, 0.06}, {0, 0.95, -(kEnd - 0.01)});
    d.reverseLights = reverseLights(0.42, 0.4, -(kEnd + 0.005));
    // The stiffest springs of the thirteen carry the heaviest car, 2200 kg or 550 kg a wheel. The
    // mass stands in kDriving, so the two have to be kept in step across the file.
    d.wheels = {.x = 0.82,
                .front = 1.45,
                .rear = -1.3,
                .radius = 0.34,
                .width = 0.23,
                .mass = 22,
                .suspensionDistance = 0.2,
                .spring = 60000,
                .damper = 7800,
                .sidewaysFriction = 1.15};
    d.com = {0, 0.38, 0.05};
    d.bonnet = {0, 1.22, 0.65};
    d.engine = {0, 0.72, 1.85};
    d.steeringWheel = {-0.38, 1.02, 0.5};
    return d;
}

CarDesign car12() {
    CarDesign d;
    constexpr double kLength = 4.5;
    constexpr double kWidth = 1.96;
    // The windshield is 1.0 long and 0.36 high, a slope of about 20 degrees, which gives the car
    // its wedge shape.
    const Cabin c{.front = 0.45,
                  .rear = -0.85,
                  .bottom = 0.72,
                  .top = 1.08,
                  .width = 1.58,
                  .windshield = 1.0,
                  .rearWindow = 0.9};
    d.colliders = {{{1.96, 0.52, 4.5}, {0, 0.49, 0}}, {{1.58, 0.38, 1.6}, {0, 0.9, -0.2}}};
    d.defaultColor = 0;
    // The bumpers take kPaint in place of trim and so change colour with the body. The wing's
    // posts run from the body's top at y 0.72 up into the wing at 1.12.
    d.body = join({
        lowerBody(kLength, kWidth, 0.25, 0.72),
        cabin(c),
        pair(box("Side_Pod_", kPaint, {-0.88, 0.7, -0.7}, {0.22, 0.2, 1.5})),
        pair(cube("Side_Intake_", "trim", {-0.985, 0.56, -0.3}, {0.02, 0.18, 0.6}).flat()),
        pair(cube("Engine_Vent_", "trim", {-0.3, 0.725, -1.6}, {0.3, 0.01, 0.8}).flat()),
        one(box("Wing", "trim", {0, 1.12, -2.0}, {1.9, 0.05, 0.42})),
        pair(cube("Wing_Post_", "trim", {-0.6, 0.92, -1.95}, {0.05, 0.4, 0.12}).flat()),
        one(cube("Diffuser", "trim", {0, 0.3, -2.2}, {1.6, 0.12, 0.2}).flat()),
        one(cube("Splitter", "trim", {0, 0.26, 2.22}, {1.8, 0.03, 0.22}).flat()),
        mirrors(kWidth, 0.9, 0.35),
        bumpers(kLength, kWidth, 0.34, kPaint),
        grille(kLength, {1.2, 0.1, 0.04}, 0.44),
        plates(kLength, 0.34, 0.5),
    });
    d.headLights = headLights(0.7, 0.62, 2.22, {0.36, 0.07, 0.06});
    d.tailLights = tailLights(0.64, 0.62, -2.23, {0.5, 0.06, 0.06});
    // The high brake light touches the wing's rear edge at z -2.21; move it along with the wing.
    d.brakeLights = brakeLights(0.64, 0.62, -2.23, {0.5, 0.06, 0.06}, {0, 1.12, -2.225});
    d.reverseLights = reverseLights(0.2, 0.44, -2.255);
    // The least suspension travel of all the cars and the most sideways grip, with the low centre
    // of mass below to match.
    d.wheels = {.x = 0.86,
                .front = 1.4,
                .rear = -1.38,
                .radius = 0.34,
                .width = 0.3,
                .mass = 20,
                .suspensionDistance = 0.14,
                .spring = 46000,
                .damper = 5800,
                .sidewaysFriction = 1.3};
    d.com = {0, 0.3, -0.1};
    d.bonnet = {0, 1.0, 0.35};
    d.engine = {0, 0.6, -1.2};
    d.steeringWheel = {-0.36, 0.86, 0.2};
    return d;
}

// How the cars drive and what the garage says of them, cheapest first: the one table of the
// game's driving. A car that is let go rolls to a stop within a few seconds (its drag); the
// dearer cars pull away sooner and go faster, and every idea is true of how the car drives.
//   name, kind, idea,
//   mass kg, top speed m/s, 0 to 5 m/s in s, drag 1/s, braking m/s^2, lock degrees
const Driving kDriving[] = {
    {"PICO", "CITY HATCH", "Short and light: the car everybody starts with.",
     1100, 7.0, 2.1, 0.7, 6.5, 36.5},
    {"BREEZE", "FAMILY SEDAN", "A longer sedan with a boot, smooth and easy.",
     1300, 7.0, 2.0, 0.7, 6.5, 39},
    {"GLACIER", "SPORT UTILITY", "Tall and heavy on big wheels, steady over ramps.",
     1700, 7.0, 2.0, 0.7, 7, 39},
    {"CABBIE", "CITY TAXI", "A roomy sedan with its roof sign, easy to place.",
     1350, 7.5, 1.95, 0.7, 6.8, 40},
    {"MULE", "PICKUP", "A high cab and an open bed, heavy and strong.",
     1800, 7.0, 2.0, 0.7, 6.8, 41},
    {"COURIER", "DELIVERY VAN", "A tall box that sees over everything.",
     1900, 6.5, 2.2, 0.7, 6.5, 42},
    {"PATROL", "POLICE CRUISER", "A cruiser with a light bar, quick off the line.",
     1450, 8.0, 1.7, 0.68, 7.5, 40},
    {"RANGER", "OFF-ROADER", "Short and high on big tyres: the tightest turner.",
     1600, 7.5, 1.85, 0.7, 7.2, 44},
    {"HORNET", "MUSCLE CAR", "A long bonnet with a scoop and lots of pull.",
     1550, 8.5, 1.6, 0.68, 7.8, 40},
    {"COMET", "RALLY CAR", "Grippy and nimble, with a bank of lamps.",
     1250, 8.5, 1.6, 0.68, 8, 42},
    {"KESTREL", "SPORTS COUPE", "Low and wide with a raked glass house, sharp and fast.",
     1380, 9.5, 1.5, 0.66, 8.5, 40},
    {"MONARCH", "LIMOUSINE", "Long, heavy and smooth, with a lock that makes up for it.",
     2200, 8.0, 1.8, 0.68, 7.8, 44},
    {"VELOCE", "SUPERCAR", "A wedge on wide tyres: the fastest and the quickest.",
     1400, 10.0, 1.4, 0.66, 9.5, 40},
};

}  // namespace

// Builds the designs on the first call and returns the same list afterwards, so references into it
// stay good while the program runs. If applyDriving throws, the list is not kept, the exception
// reaches the caller and the next call starts again.
const std::vector<CarDesign>& carDesigns() {
    static const std::vector<CarDesign> designs = [] {
        // The place in this list is the car's number and picks its row of kDriving: car3 gets the
        // fourth row, CABBIE. A car added, removed or moved here needs the same change in the
        // table.
        std::vector<CarDesign> cars = {car0(), car1(), car2(),  car3(),  car4(),
                                       car5(), car6(), car7(),  car8(),  car9(),
                                       car10(), car11(), car12()};
        // Stops the build when the table's length changes, as a reminder that the list above and
        // this number must follow; the loop below uses one index for both.
        static_assert(std::size(kDriving) == 13);
        // Runs after the car functions, because the wheel radius, track and axles they set go into
        // the torques, the drag and the handling bar. For car12 the row gives a speed bar of (10 -
        // 4) / (11 - 4) = 0.86 and a brake bar of (9.5 - 5) / (10 - 5) = 0.9.
        for (std::size_t i = 0; i < cars.size(); ++i) applyDriving(kDriving[i], cars[i]);
        return cars;
    }();
    return designs;
}

}  // namespace velmoro::tools
