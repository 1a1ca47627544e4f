// Building blocks of car designs.
#include "tools/car_gen/car_design.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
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

namespace {

// The keyboard's throttle opens fully in a third of a second.
constexpr double kThrottleOpening = 3.0;  // per second
// A wheel's drag while driven stops growing at this spin (rad/s; engine/physics/vehicle.cpp).
constexpr double kRollingSpin = 7.5;
// The on-screen pedal's torque over the keyboard's (the drive model's maxTourq over minTourq).
constexpr double kPedalGain = 4.0 / 3.0;
// The physics' brake bites at this many times its torque's force at the rim, up to the tyres'
// grip (engine/physics/vehicle.cpp).
constexpr double kBrakeLockGain = 3.0;

double bar(double value, double worst, double best) {
    return std::clamp((value - worst) / (best - worst), 0.05, 1.0);
}

double roundedBar(double value) {
    return std::round(value * 100.0) / 100.0;
}

// Seconds from rest to 5 m/s with the up key held, for torque t and drag c per wheel: each
// second the car gains 4 (t - c w) / (m r), w the wheels' spin, up to kRollingSpin.
double secondsToFive(double torque, double dampingRate, double mass, double radius) {
    constexpr double kStep = 0.002;
    double v = 0.0;
    double t = 0.0;
    while (v < 5.0 && t < 60.0) {
        const double throttle = std::min(1.0, kThrottleOpening * t);
        const double drag = dampingRate * std::min(v / radius, kRollingSpin);
        v += 4.0 * (throttle * torque - drag) / (mass * radius) * kStep;
        v = std::max(v, 0.0);
        t += kStep;
    }
    return t;
}

}  // namespace

double turningCircle(const CarDesign& d) {
    const double wheelBase = d.wheels.front - d.wheels.rear;
    const double rearAxle = wheelBase / std::tan(d.maxSteeringAngle * std::numbers::pi / 180.0);
    return 2.0 * std::hypot(rearAxle + d.wheels.x, wheelBase);
}

void applyDriving(const Driving& k, CarDesign& d) {
    // Left to roll, a car of mass m on four wheels of radius r, each with drag c (N m per rad/s),
    // loses 4 c / (m r^2) of its speed a second: that sets c. The torque is then the one that
    // takes it to 5 m/s in the time asked, found by halving.
    const double r = d.wheels.radius;
    if (k.drag <= 0.0 || k.toFive <= 1.0 / kThrottleOpening) {
        throw std::invalid_argument(k.name + ": it needs a drag and a time to 5 m/s");
    }
    const double dampingRate = k.drag * k.mass * r * r / 4.0;
    double weak = dampingRate * kRollingSpin;  // never gets going
    double strong = weak + 10.0 * k.mass * r;
    for (int i = 0; i < 60; ++i) {
        const double torque = (weak + strong) / 2.0;
        (secondsToFive(torque, dampingRate, k.mass, r) > k.toFive ? weak : strong) = torque;
    }
    const double torque = strong;
    d.mass = k.mass;
    d.speedLimit = k.topSpeed;
    d.maxSteeringAngle = k.lock;
    d.minTourq = std::round(torque);
    d.maxTourq = std::round(torque * kPedalGain);
    // Four wheels' brake torque, each biting at kBrakeLockGain times its force at the rim.
    d.maxBrake = std::round(k.braking * k.mass * r / (4.0 * kBrakeLockGain));
    d.wheels.dampingRate = std::round(dampingRate * 10.0) / 10.0;
    d.card = GarageCard{k.name, k.kind, k.idea,
                             roundedBar(bar(k.topSpeed, 4.0, 11.0)),
                             roundedBar(bar(k.toFive, 3.2, 0.8)),
                             roundedBar(bar(turningCircle(d), 12.0, 6.0)),
                             roundedBar(bar(k.braking, 5.0, 10.0))};
}

const std::vector<std::string>& paintTable() {
    static const std::vector<std::string> table = {"#C8102E", "#1F4E9E", "#F2F2F2", "#1B1B1F",
                                                   "#A7ADB4", "#F2B705", "#2E8B57", "#E86A10"};
    return table;
}

}  // namespace velmoro::tools
