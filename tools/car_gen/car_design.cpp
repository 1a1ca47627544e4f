// Building blocks of car designs.
#include "tools/car_gen/car_design.h"

#include <utility>

namespace velmoro::tools {
namespace {

Part meshPart(std::string name, std::string mesh, std::string material, V3 position, V3 scale) {
    return Part{std::move(name), std::move(mesh), std::move(material), position, scale, {}, true};
}

}  // namespace

Part Part::turned(V3 degrees) const {
    Part p = *this;
    p.rotation = degrees;
    return p;
}

Part Part::flat() const {
    Part p = *this;
    p.castsShadows = false;
    return p;
}

Part box(std::string name, std::string material, V3 position, V3 scale) {
    return meshPart(std::move(name), "RoundedBox", std::move(material), position, scale);
}
Part cube(std::string name, std::string material, V3 position, V3 scale) {
    return meshPart(std::move(name), "Cube", std::move(material), position, scale);
}
Part wedge(std::string name, std::string material, V3 position, V3 scale) {
    return meshPart(std::move(name), "Wedge", std::move(material), position, scale);
}
Part cylinder(std::string name, std::string material, V3 position, V3 scale) {
    return meshPart(std::move(name), "Cylinder", std::move(material), position, scale);
}
Part sphere(std::string name, std::string material, V3 position, V3 scale) {
    return meshPart(std::move(name), "Sphere", std::move(material), position, scale);
}

Parts one(Part part) {
    return {std::move(part)};
}

Parts pair(Part left) {
    Part right = left;
    left.name += "L";
    right.name += "R";
    right.position.x = -right.position.x;
    if (right.rotation) {
        // The mirror image turns the other way about y and z.
        right.rotation->y = -right.rotation->y;
        right.rotation->z = -right.rotation->z;
    }
    return {std::move(left), std::move(right)};
}

Parts join(std::initializer_list<Parts> groups) {
    Parts out;
    for (const Parts& g : groups) out.insert(out.end(), g.begin(), g.end());
    return out;
}

const std::vector<std::string>& paintTable() {
    static const std::vector<std::string> table = {"#C8102E", "#1F4E9E", "#F2F2F2", "#1B1B1F",
                                                   "#A7ADB4", "#F2B705", "#2E8B57", "#E86A10"};
    return table;
}

}  // namespace velmoro::tools
