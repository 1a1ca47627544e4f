// Car templates from car designs.
#include "tools/car_gen/car_builder.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include <fmt/format.h>

namespace velmoro::tools {
namespace {

// A number as an author writes it: whole numbers without a fraction, others to 0.1 mm.
Json num(double value) {
    // Rounding to four decimals hides the noise of computed sizes: 0.30000000000000004 becomes
    // 0.3, and 1.99999999 becomes 2.0 and is then written as the integer 2.
    const double rounded = std::round(value * 1e4) / 1e4;
    // The bound keeps the cast within the range of int64. Infinity fails it and NaN fails the
    // comparison before it, so neither is ever cast.
    if (rounded == std::floor(rounded) && std::abs(rounded) < 1e9) {
        return static_cast<std::int64_t>(rounded);
    }
    return rounded;
}

Json vec(V3 v) {
    return Json::array({num(v.x), num(v.y), num(v.z)});
}

// An exact comparison, meant for positions left at zero. One of 0.00001 is still written, though
// num() rounds it to 0.
bool isOrigin(V3 v) {
    return v.x == 0.0 && v.y == 0.0 && v.z == 0.0;
}

// Parts without a material and the _body_material of both templates take the name from here, so
// that CarBase refers to the very material its painted parts wear.
std::string paintName(int index) {
    return fmt::format("cars/car{}_paint", index);
}

// Turns one part into an object with a mesh and a renderer. Position and scale are always written,
// while rotation and castsShadows appear only when they differ from the plain case. An empty
// material means the car's own paint; "tyre" becomes "cars/tyre".
Json meshed(const Part& part, int index) {
    Json o = {{"name", part.name}};
    o["position"] = vec(part.position);
    if (part.rotation) o["rotation"] = vec(*part.rotation);
    o["scale"] = vec(part.scale);
    Json renderer = {
        {"type", "MeshRenderer"},
        {"material", part.material.empty() ? paintName(index) : "cars/" + part.material}};
    if (!part.castsShadows) renderer["castsShadows"] = false;
    o["components"] = Json::array({{{"type", "MeshFilter"}, {"mesh", part.mesh}}, renderer});
    return o;
}

// An object holding meshed parts, placed at `position` (left out at the origin).
Json node(const std::string& name, V3 position, const Parts& parts, int index,
          bool isActive = true) {
    Json o = {{"name", name}};
    if (!isActive) o["active"] = false;
    if (!isOrigin(position)) o["position"] = vec(position);
    Json children = Json::array();
    // The index matters only for parts that name no material, since it picks the paint.
    for (const Part& p : parts) children.push_back(meshed(p, index));
    o["children"] = children;
    return o;
}

// The group sits at the origin, so its parts keep the coordinates the design gives them relative
// to the car.
Json group(const std::string& name, const Parts& parts, int index, bool isActive = true) {
    return node(name, {}, parts, index, isActive);
}

// Works on its own copy, so the design's parts keep their materials for the other template.
Parts withMaterial(Parts parts, const std::string& material) {
    for (Part& p : parts) p.material = material;
    return parts;
}

// A glow in front of each head light, for the display car's blinking front lights.
Parts beams(const Parts& headLights) {
    Parts out;
    for (const Part& light : headLights) {
        std::string name = light.name;
        // Replaces the ten characters of the prefix and keeps the rest: "Head_Light_L" becomes
        // "Head_Light_Beam_L". Other names stay as they are.
        if (name.starts_with("Head_Light")) name.replace(0, 10, "Head_Light_Beam");
        // The glow's centre lies 0.012 beyond the lamp's front face and the glow is 0.02 thick,
        // which leaves a gap of 0.002 so that the two faces do not flicker through each other. A
        // lamp at z 2.0 with depth 0.1 ends at 2.05, and its glow is centred at 2.062.
        out.push_back(box(std::move(name), "head_light_glow",
                          {light.position.x, light.position.y,
                           light.position.z + light.scale.z / 2.0 + 0.012},
                          {light.scale.x * 1.08, light.scale.y * 1.15, 0.02})
                          .flat());
    }
    return out;
}

// The visible wheel: tyre, rim, two crossed spokes and the hub, all scaled from its size.
Json visualWheel(const std::string& name, const Wheels& w) {
    const double d = 2.0 * w.radius;
    const auto piece = [](std::string pieceName, std::string mesh, std::string material, V3 scale,
                          bool isTurned, bool hasShadow) {
        // Filled by position, so the order has to match the fields of Part. The first empty braces
        // put the piece at the wheel's centre, the second leave the rotation unset.
        Part p{
            std::move(pieceName), std::move(mesh), std::move(material), {}, scale, {}, hasShadow};
        // Lays a cylinder's axis along x, the axle. That is why the cylinders below carry the
        // width in the y of their scale, and the unturned spokes in x.
        if (isTurned) p.rotation = V3{0, 0, 90};
        return p;
    };
    // Each layer is wider than the one beneath it, so it shows on both sides of the wheel: with a
    // width of 0.2 the rim is 0.21, the spokes 0.24 and the hub 0.25.
    const Parts parts = {
        piece("Tyre", "Cylinder", "tyre", {d, w.width, d}, true, true),
        piece("Rim", "Cylinder", "rim", {0.64 * d, w.width + 0.01, 0.64 * d}, true, false),
        piece("Spoke_A", "Cube", "hub", {w.width + 0.04, 0.6 * d, 0.06}, false, false),
        piece("Spoke_B", "Cube", "hub", {w.width + 0.04, 0.06, 0.6 * d}, false, false),
        piece("Hub", "Cylinder", "hub", {0.2 * d, w.width + 0.05, 0.2 * d}, true, false),
    };
    // Undoes the half suspension travel by which wheels() raises the wheel object. With radius 0.3
    // and travel 0.2 the object is at 0.4 and the visual at -0.1 within it, so the tyre's centre
    // is at 0.3 and it touches y = 0. Every piece names its material, so the index 0 is never used
    // for paint.
    return node(name, {0, -w.suspensionDistance / 2.0, 0}, parts, 0);
}

// The brake caliper: a pad on the outer side of the wheel, toward its rear.
Json caliper(const std::string& name, const Wheels& w, double side) {
    // The pad is 0.012 thick and centred 0.008 outside the tyre's side, so it clears the tyre by
    // 0.002. The spokes reach 0.02 out and pass in front of it.
    const Part pad = box("Caliper_Pad", "caliper",
                         {side * (w.width / 2.0 + 0.008), 0.36 * w.radius, -0.26 * w.radius},
                         {0.012, 0.36 * w.radius, 0.32 * w.radius})
                         .flat();
    // Lowered as much as the visual wheel so that the two share a centre, but kept as a separate
    // object: turning the visual does not carry the caliper round.
    return node(name, {0, -w.suspensionDistance / 2.0, 0}, {pad}, 0);
}

struct Corner {
    const char* id;
    double side;  // -1 left, +1 right
    bool isFront;
};
// The ids become part of the object names, and the paths to "Wheels/Wheel_FL" and the rest are
// written out by hand in wheels() and displayTemplate(), so a changed id has to be changed there
// too.
constexpr Corner kCorners[] = {
    {"FL", -1, true}, {"FR", 1, true}, {"RL", -1, false}, {"RR", 1, false}};

// The wheels' object; with physics, each wheel a collider driven by the wheel group.
Json wheels(const Wheels& w, bool hasPhysics) {
    Json o = {{"name", "Wheels"}};
    if (hasPhysics) {
        // The paths start at the car's root, so this object has to stay a direct child of the car
        // and keep the name "Wheels".
        o["components"] = Json::array({{{"type", "WHeelGroup"},
                                        {"FL", "Wheels/Wheel_FL"},
                                        {"FR", "Wheels/Wheel_FR"},
                                        {"RL", "Wheels/Wheel_RL"},
                                        {"RR", "Wheels/Wheel_RR"}}});
    }
    Json children = Json::array();
    for (const Corner& c : kCorners) {
        const std::string name = fmt::format("Wheel_{}", c.id);
        // x is the distance from the car's middle line, given its sign by the side. The height
        // puts the wheel object half the suspension travel above the resting wheel centre.
        Json wheel = {{"name", name},
                      {"position", vec({c.side * w.x, w.radius + w.suspensionDistance / 2.0,
                                        c.isFront ? w.front : w.rear})}};
        // Both names serve twice, in the WHeel component's paths and for the child objects, and
        // have to be the same in both.
        const std::string visual = fmt::format("{}_Visual", name);
        const std::string caliperName = fmt::format("Caliper_{}", c.id);
        if (hasPhysics) {
            const std::string path = "Wheels/" + name;
            // The targetPosition of 0.5 goes with the half travel used in the heights here and in
            // visualWheel() and caliper(); changing one alone would set the drawn wheel off its
            // resting place.
            wheel["components"] = Json::array({{{"type", "WheelCollider"},
                                                {"radius", num(w.radius)},
                                                {"mass", num(w.mass)},
                                                {"suspensionDistance", num(w.suspensionDistance)},
                                                {"spring", num(w.spring)},
                                                {"damper", num(w.damper)},
                                                {"targetPosition", 0.5},
                                                {"forwardFriction", num(w.forwardFriction)},
                                                {"sidewaysFriction", num(w.sidewaysFriction)},
                                                {"dampingRate", num(w.dampingRate)}},
                                               {{"type", "WHeel"},
                                                {"wC", path},
                                                {"wMesh", path + "/" + visual},
                                                {"balata", path + "/" + caliperName}}});
        }
        // Added with or without physics, so the display car has the same wheels to look at, under
        // the same paths.
        wheel["children"] = Json::array({visualWheel(visual, w), caliper(caliperName, w, c.side)});
        children.push_back(wheel);
    }
    o["children"] = children;
    return o;
}

// Keeps the table's order, because DefaultColor is an index into this list.
Json paintColors() {
    Json colors = Json::array();
    for (const std::string& c : paintTable()) colors.push_back(c);
    return colors;
}

// Both templates call this before they build anything, so a bad design throws
// std::invalid_argument naming the car and the first rule it breaks, and no partial template comes
// out.
void checkDesign(const CarDesign& d, int index) {
    const auto fail = [&](std::string_view what) {
        throw std::invalid_argument(fmt::format("car{}: {}", index, what));
    };
    // The valid range is 0 to the table's size less one. The size is cast to int so that the
    // comparison stays signed.
    if (d.defaultColor < 0 || d.defaultColor >= static_cast<int>(paintTable().size())) {
        fail("its default colour is not in the paint table");
    }
    // Asked of the display car as well, although its template writes no colliders: one design has
    // to serve both.
    if (d.colliders.empty()) fail("it has no collider");
    if (d.body.empty() || d.headLights.empty() || d.brakeLights.empty()) {
        fail("it needs a body, head lights and brake lights");
    }
    if (d.speedLimit <= 0.0) fail("with no speed limit it could never be driven");
}

}  // namespace

Json gameplayTemplate(const CarDesign& d, int index) {
    checkDesign(d, index);
    Json components = Json::array();
    components.push_back(
        {{"type", "Rigidbody"}, {"mass", num(d.mass)}, {"drag", 0.05}, {"angularDrag", 0.6}});
    for (const Box& b : d.colliders) {
        components.push_back(
            {{"type", "BoxCollider"}, {"size", vec(b.size)}, {"center", vec(b.center)}});
    }
    Json car = {{"type", "CarBase"},
                {"maxSteeringAngle", num(d.maxSteeringAngle)},
                {"speedLimit", num(d.speedLimit)}};
    // These three are optional in the design. One that is not set is left out of the template
    // altogether rather than written as 0.
    if (d.minTourq) car["minTourq"] = num(*d.minTourq);
    if (d.maxTourq) car["maxTourq"] = num(*d.maxTourq);
    if (d.maxBrake) car["maxBrake"] = num(*d.maxBrake);
    // These values name children built further down, so renaming a group there means changing its
    // reference here.
    car["WG"] = "Wheels";
    car["COM"] = "COM";
    car["stopLights"] = "Brake_Lights";
    car["stopMaterial"] = "cars/brake_light";
    car["backLights"] = "Reverse_Lights";
    car["backMaterial"] = "cars/reverse_light";
    car["_body_material"] = paintName(index);
    car["DefaultColor"] = d.defaultColor;
    car["colors"] = paintColors();
    components.push_back(car);
    components.push_back({{"type", "VehicleBody"}});
    components.push_back({{"type", "PlayController"}});

    // The brake lights start switched off. Tail and reverse lights may be empty in a design; their
    // groups are still written, so the path in backLights always has an object to find.
    Json children = Json::array({
        group("Body", d.body, index),
        group("Head_Lights", d.headLights, index),
        group("Tail_Lights", d.tailLights, index),
        group("Brake_Lights", d.brakeLights, index, false),
        group("Reverse_Lights", d.reverseLights, index),
        wheels(d.wheels, true),
        {{"name", "COM"}, {"position", vec(d.com)}},
        {{"name", "CAR_BONNET"}, {"position", vec(d.bonnet)}},
        {{"name", "Engine"},
         {"position", vec(d.engine)},
         {"components", Json::array({{{"type", "AudioSource"},
                                      {"clip", "sounds/engine_loop"},
                                      {"isLooping", true},
                                      {"playsOnAwake", true},
                                      {"volume", 0.25},
                                      {"pitch", 0.75}},
                                     {{"type", "EngineSound"}}})}},
    });
    return Json{{"name", fmt::format("car{}", index)},
                {"tag", "Player"},
                {"components", components},
                {"children", children}};
}

// The same design without the driving: no body, colliders or controller, and a CarBase marked as
// not active. CarComponents gets the paths of the lights, front wheels and steering wheel instead.
Json displayTemplate(const CarDesign& d, int index) {
    checkDesign(d, index);
    const Json components = Json::array({
        {{"type", "CarBase"},
         {"ActiveCar", false},
         {"_body_material", paintName(index)},
         {"DefaultColor", d.defaultColor},
         {"colors", paintColors()}},
        {{"type", "CarComponents"},
         {"brakeEffects", "Brake_Lights"},
         {"frontLightEffects", "Head_Light_Beams"},
         {"reverseEffect", "Reverse_Lights"},
         {"steeringWheel", "Steering_Wheel"},
         {"wheel_FR", "Wheels/Wheel_FR"},
         {"wheel_FL", "Wheels/Wheel_FL"}},
    });
    // Modelled around its own origin and placed by the node below, so that it turns about its
    // centre. The quarter turn about x makes the rim's flat side face along z.
    const Parts steering = {
        cylinder("Steering_Rim", "trim", {0, 0, 0}, {0.36, 0.03, 0.36}).turned({90, 0, 0}).flat(),
        cube("Steering_Spoke", "trim", {0, 0, 0}, {0.34, 0.04, 0.03}).flat(),
    };
    // This car's CarBase is given no stopMaterial, so the brake lights wear the lit material from
    // the start and look lit as soon as their group is switched on.
    Json children = Json::array({
        group("Body", d.body, index),
        group("Head_Lights", d.headLights, index),
        group("Head_Light_Beams", beams(d.headLights), index),
        group("Tail_Lights", d.tailLights, index),
        group("Brake_Lights", withMaterial(d.brakeLights, "brake_light_lit"), index, false),
        group("Reverse_Lights", d.reverseLights, index),
        wheels(d.wheels, false),
        node("Steering_Wheel", d.steeringWheel, steering, index),
    });
    return Json{{"name", fmt::format("display_car{}", index)},
                {"active", false},
                {"components", components},
                {"children", children}};
}

namespace {

// A null offset or pivot is left out of the component instead of being written as zeros.
Json rect(Json anchorMin, Json anchorMax, Json size, Json offset, Json pivot) {
    Json o = {{"type", "RectTransform"}, {"anchorMin", anchorMin}, {"anchorMax", anchorMax},
              {"size", size}};
    if (!offset.is_null()) o["offset"] = offset;
    if (!pivot.is_null()) o["pivot"] = pivot;
    return o;
}

Json text(const std::string& value, int fontSize, const char* color) {
    return {{"type", "Text"},
            {"text", value},
            {"fontSize", fontSize},
            {"color", color},
            {"alignment", "middle-left"}};
}

// The colour may be a hex string or an array with alpha, as the callers pass both. Not being a
// raycast target, the image does not catch taps meant for what lies beneath.
Json roundedImage(Json color) {
    return {{"type", "Image"},
            {"color", color},
            {"shape", "rounded"},
            {"cornerRadius", 6},
            {"isRaycastTarget", false}};
}

// A labelled bar of the card, `top` canvas units below the card's top edge.
Json specificationBar(const char* name, const char* label, double fill, const char* color,
                      int top) {
    // The label takes 18 to 168 from the left edge, and the track starts at 170.
    const Json title = {
        {"name", "Name"},
        {"components", Json::array({rect({0, 0.5}, {0, 0.5}, {150, 24}, {18, 0}, {0, 0.5}),
                                    text(label, 15, "#9FB0CC")})}};
    // The right anchor is the fill itself, so the bar follows the track at any width: 0.75 covers
    // three quarters of it. Values belong between 0 and 1; a larger one would run past the track's
    // end.
    const Json fillBar = {
        {"name", "Fill"},
        {"components",
         Json::array({rect({0, 0}, {num(fill), 1}, {0, 0}, nullptr, {0, 0.5}), roundedImage(color)})}};
    // Stretched across the row, less 190: 170 for the label on the left and 20 of margin on the
    // right. In a row 400 wide the track is 210.
    const Json track = {
        {"name", "Track"},
        {"components", Json::array({rect({0, 0.5}, {1, 0.5}, {-190, 12}, {170, 0}, {0, 0.5}),
                                    roundedImage(Json::array({1, 1, 1, 0.12}))})},
        {"children", Json::array({fillBar})}};
    // The offset is negative because y points up while `top` counts down from the card's edge.
    return {{"name", name},
            {"components", Json::array({rect({0, 1}, {1, 1}, {-36, 26}, {0, -top}, {0.5, 1})})},
            {"children", Json::array({title, track})}};
}

}  // namespace

Json garagePanel(const CarDesign& d, int index, int count) {
    const GarageCard& g = d.card;
    // A text row hung from the card's top left, with 18 units free on either side: the offset
    // gives the left margin, and the width of -36 both together.
    const auto line = [](const char* name, const std::string& value, int fontSize,
                         const char* color, int top, int height) {
        return Json{{"name", name},
                    {"components",
                     Json::array({rect({0, 1}, {1, 1}, {-36, height}, {18, -top}, {0, 1}),
                                  text(value, fontSize, color)})}};
    };
    // The last two numbers of a line are its top and height, and a bar is 26 high, so a taller row
    // means moving all those below it. The last bar ends at 198 + 26 = 224, which the card has to
    // have room for. The index counts from 0 but is shown from 1: index 0 of 5 reads "CAR 1 OF 5".
    Json children = Json::array({
        line("Name", g.name, 34, "#FFFFFF", 12, 42),
        line("Kind", fmt::format("{}   ·   CAR {} OF {}", g.kind, index + 1, count), 15, "#FFD23F",
             52, 22),
        line("Idea", g.idea, 13, "#D5DEEC", 76, 34),
        specificationBar("Speed", "SPEED", g.speed, "#FFD23F", 114),
        specificationBar("Acceleration", "ACCELERATION", g.acceleration, "#56CCF2", 142),
        specificationBar("Handling", "HANDLING", g.handling, "#56CCF2", 170),
        specificationBar("Brakes", "BRAKES", g.brakes, "#56CCF2", 198),
    });
    // Fills its parent and starts hidden.
    return Json{{"name", fmt::format("car_panel{}", index)},
                {"active", false},
                {"components", Json::array({rect({0, 0}, {1, 1}, {0, 0}, {0, 0}, nullptr)})},
                {"children", children}};
}

Json paintMaterial(const CarDesign& d) {
    // Does not go through checkDesign(), so at() is the guard here: an index outside the table
    // throws std::out_of_range, and so does a negative one, which the cast turns into a huge
    // number.
    return Json{{"color", paintTable().at(static_cast<std::size_t>(d.defaultColor))}};
}

}  // namespace velmoro::tools
