// A level's intended route: the way the level generator means a car to drive from the spawn
// point into the slot, with the speed of each leg and the places where the car waits for a
// barrier, a rising wall, a lift or sweeping arms. The generator writes one file a level,
// routes/levelN.json in the content folder; the autopilot and level_check read it.
//
// Coordinates are the level's own: the spawn point at the origin, facing +z, x to its right.
//
// {"level": 11, "points": [{"x": 0, "z": 4.5, "speed": 3, "wait": "open",
//                           "object": "Animated_Barrier_1"}, {"x": 0, "z": 17, "speed": 4}]}
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmoro::tools {

// The room the narrowest passage of a route leaves beyond the widest car, in metres.
inline constexpr float kClearanceMargin = 0.6f;

enum class Wait {
    None,
    Open,   // a barrier arm or a rising wall: seen shut, then open
    Risen,  // a lift at the top of its travel
    Clear,  // sweeping arms whose angle (mod 180) lies in [from, to]
};

struct Waypoint {
    float x = 0.0f;
    float z = 0.0f;
    float speed = 4.0f;  // m/s on the way here
    Wait wait = Wait::None;
    std::string object;  // what the wait watches, by name
    float from = 0.0f;
    float to = 0.0f;
};

struct Route {
    int level = 0;
    std::vector<Waypoint> points;
};

Waypoint go(float x, float z, float speed = 4.0f);
Waypoint waitOpen(float x, float z, std::string barrier);
Waypoint waitRisen(float x, float z, std::string lift);
Waypoint waitClear(float x, float z, std::string arms, float from, float to);

// The route file's path inside a content folder.
std::filesystem::path routeFile(const std::filesystem::path& contentDir, int level);

// The file's text, one waypoint a line.
std::string routeText(const Route& route);
// Throws std::runtime_error naming the file and what is wrong with it.
Route readRoute(const std::filesystem::path& file);

// The length of the route's polyline from the spawn point, in metres.
float routeLength(const Route& route);

}  // namespace velmoro::tools
