/*
 * Turns a route into its JSON text and back, and measures its length. routeText and readRoute are
 * the two halves of one format: the first leaves out what a waypoint has no use for, the second
 * fills those gaps with defaults. Both take the names of the waits from one table. The small
 * builder functions each make a waypoint for one kind of leg, and readRoute starts its own
 * waypoints from the plainest of them.
 */
#include "tools/level_check/level_route.h"

#include <array>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace velmoro::tools {
namespace {

using Json = nlohmann::ordered_json;

// routeText indexes this table by the enum's value, so the entries must stand in the order of
// Wait; readRoute searches it by name.
constexpr std::array<std::pair<Wait, const char*>, 4> kWaitNames = {
    {{Wait::None, "none"}, {Wait::Open, "open"}, {Wait::Risen, "risen"}, {Wait::Clear, "clear"}}};

// Rounds to millimetres in double, so that 0.1f is written as 0.1 and not with a float's trailing
// digits. Negative zero becomes 0.
double rounded(float v) {
    const double r = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
    return r == 0.0 ? 0.0 : r;
}

}  // namespace

Waypoint go(float x, float z, float speed) {
    return {x, z, speed, Wait::None, {}, 0.0f, 0.0f};
}
Waypoint waitOpen(float x, float z, std::string barrier) {
    return {x, z, 3.0f, Wait::Open, std::move(barrier), 0.0f, 0.0f};
}
Waypoint waitRisen(float x, float z, std::string lift) {
    return {x, z, 2.5f, Wait::Risen, std::move(lift), 0.0f, 0.0f};
}
Waypoint waitClear(float x, float z, std::string arms, float from, float to) {
    return {x, z, 3.0f, Wait::Clear, std::move(arms), from, to};
}

std::filesystem::path routeFile(const std::filesystem::path& contentDir, int level) {
    return contentDir / "routes" / fmt::format("level{}.json", level);
}

std::string routeText(const Route& route) {
    std::string out = fmt::format("{{\"level\": {}, \"points\": [", route.level);
    for (std::size_t i = 0; i < route.points.size(); ++i) {
        const Waypoint& w = route.points[i];
        Json p = {{"x", rounded(w.x)}, {"z", rounded(w.z)}, {"speed", rounded(w.speed)}};
        if (w.wait != Wait::None) {
            p["wait"] = kWaitNames[static_cast<std::size_t>(w.wait)].second;
            p["object"] = w.object;
        }
        if (w.wait == Wait::Clear) {
            p["from"] = rounded(w.from);
            p["to"] = rounded(w.to);
        }
        out += (i == 0 ? "\n  " : ",\n  ") + p.dump();
    }
    return out + "\n]}\n";
}

Route readRoute(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(fmt::format("{}: cannot read the route", file.string()));
    try {
        const Json json = Json::parse(in);
        Route route;
        route.level = json.at("level").get<int>();
        for (const Json& p : json.at("points")) {
            Waypoint w = go(p.at("x").get<float>(), p.at("z").get<float>(), p.value("speed", 4.0f));
            const std::string wait = p.value("wait", "none");
            bool isKnown = false;
            for (const auto& [kind, name] : kWaitNames) {
                if (wait == name) {
                    w.wait = kind;
                    isKnown = true;
                }
            }
            if (!isKnown) throw std::runtime_error(fmt::format("unknown wait \"{}\"", wait));
            if (w.wait != Wait::None) w.object = p.at("object").get<std::string>();
            w.from = p.value("from", 0.0f);
            w.to = p.value("to", 0.0f);
            if (!(w.speed > 0.0f)) throw std::runtime_error("a waypoint's speed must be above 0");
            route.points.push_back(std::move(w));
        }
        if (route.points.empty()) throw std::runtime_error("the route has no points");
        return route;
    } catch (const nlohmann::json::exception& e) {
        // The JSON library's exceptions do not derive from std::runtime_error, so they need a
        // handler of their own. Both handlers put the file's name before a message that lacks it.
        throw std::runtime_error(fmt::format("{}: {}", file.string(), e.what()));
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(fmt::format("{}: {}", file.string(), e.what()));
    }
}

// Counts the leg from the origin to the first waypoint too: points at z 4.5 and z 17 on x 0 give
// 4.5 + 12.5 = 17 m. A route without points has length 0.
float routeLength(const Route& route) {
    float length = 0.0f;
    float x = 0.0f;
    float z = 0.0f;
    for (const Waypoint& w : route.points) {
        length += std::hypot(w.x - x, w.z - z);
        x = w.x;
        z = w.z;
    }
    return length;
}

}  // namespace velmoro::tools
