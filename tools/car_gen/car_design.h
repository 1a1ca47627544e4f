// CarDesign: one car as the garage sells it — its body made of simple meshes, its lights, its
// wheels, its mass and its driving — from which both of its templates are written, the car a
// level spawns and the display car of the garage, so that the two can never drift apart.
//
// Lengths in metres with the car's origin on the ground between its wheels, x to the right,
// y up, z forward; rotations in degrees (Euler angles applied z, x, y).
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace velmoro::tools {

struct V3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The body paint of the car (its own material, cars/carN_paint) in place of a shared material.
inline constexpr const char* kPaint = "";

// One visible piece: a built-in mesh with a material under materials/cars/.
struct Part {
    std::string name;
    std::string mesh;      // "RoundedBox", "Cube", "Wedge", "Cylinder" or "Sphere"
    std::string material;  // "trim", "glass", ... or kPaint
    V3 position;
    V3 scale;
    std::optional<V3> rotation;
    bool castsShadows = true;

    Part turned(V3 degrees) const;
    // Small and close to the body: it casts no shadow of its own.
    Part flat() const;
};

Part box(std::string name, std::string material, V3 position, V3 scale);  // a RoundedBox
Part cube(std::string name, std::string material, V3 position, V3 scale);
Part wedge(std::string name, std::string material, V3 position, V3 scale);
Part cylinder(std::string name, std::string material, V3 position, V3 scale);
Part sphere(std::string name, std::string material, V3 position, V3 scale);

using Parts = std::vector<Part>;
Parts one(Part part);
// A left part (its x on the left, below 0) and its mirror image: the names end in L and R.
Parts pair(Part left);
Parts join(std::initializer_list<Parts> groups);

// The four wheels, mirrored left and right; each a wheel collider with its visible wheel and
// brake caliper. The collider sits half its suspension travel above the wheel's resting
// centre, so a car standing on the ground rests on its tyres.
struct Wheels {
    double x = 0.8;      // half the track: the wheels' distance from the middle
    double front = 1.3;  // z of the front axle
    double rear = -1.3;  // z of the rear axle
    double radius = 0.32;
    double width = 0.22;
    double mass = 20.0;  // kg, each
    double suspensionDistance = 0.2;
    double spring = 32000.0;  // N/m
    double damper = 4200.0;   // N s/m
    double forwardFriction = 1.0;
    double sidewaysFriction = 1.1;
    double dampingRate = 0.0;  // N m per rad/s: each wheel's drag (from the car's driving)
};

struct Box {
    V3 size;
    V3 center;
};

// What the garage's card says of a car and how quickly its bars fill.
struct GarageCard {
    std::string name;  // "PICO"
    std::string kind;  // "CITY HATCH"
    std::string idea;  // one line: what the car is good at, true of how it drives
    // Each bar 0 ... 1, from the car's driving figures.
    double speed = 0.0;
    double acceleration = 0.0;
    double handling = 0.0;
    double brakes = 0.0;
};

struct CarDesign {
    GarageCard card;

    // Physics: the collider boxes on the car's root (tagged "Player").
    double mass = 1200.0;  // kg
    std::vector<Box> colliders;

    // Driving (CarBase): the class's own defaults where not given.
    double maxSteeringAngle = 35.0;  // degrees at full lock
    double speedLimit = 7.0;         // m/s from which the car no longer pulls
    std::optional<double> minTourq;  // N m per wheel
    std::optional<double> maxTourq;
    std::optional<double> maxBrake;
    int defaultColor = 0;  // index into the shared paint table

    Parts body;
    Parts headLights;
    Parts tailLights;
    Parts brakeLights;  // hidden until the car brakes
    Parts reverseLights;
    Wheels wheels;
    V3 com;            // the centre of mass
    V3 bonnet;         // the bonnet camera's place
    V3 engine;         // where the engine sound comes from
    V3 steeringWheel;  // the display car's steering wheel, inside the cabin
};

// How a car drives, in a player's figures, and what the garage says of it: a row of the one
// table of cars (car_designs.cpp). From these and the car's look (its wheels), applyDriving works
// out the drive model's torques, each wheel's drag and the garage's bars.
struct Driving {
    std::string name;
    std::string kind;
    std::string idea;
    double mass = 1200.0;   // kg
    double topSpeed = 7.0;  // m/s: the drive model's speedLimit
    double toFive = 2.0;    // s from rest to 5 m/s with the up key held
    double drag = 0.7;      // 1/s: the part of its speed a rolling car loses each second
    double braking = 6.5;   // m/s^2: how hard Space stops it, below the tyres' grip
    double lock = 35.0;     // degrees of steering at full lock
};

// Sets the design's mass, speed limit, torques, brake, lock, wheel drag and garage card; throws
// std::invalid_argument when the figures cannot be met (a car too weak for its top speed).
void applyDriving(const Driving& driving, CarDesign& design);

// The turning circle of the outer front wheel at full lock, as the wheels' geometry has it (m).
double turningCircle(const CarDesign& design);

// The garage's paint table: every car lists these colours in this order.
const std::vector<std::string>& paintTable();

}  // namespace velmoro::tools
