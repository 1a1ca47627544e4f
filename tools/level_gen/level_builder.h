// LevelBuilder: turns a level's compact description — a map of one-metre cells plus the pieces
// placed on it by position — into the level's template, as the car's contact rules read it.
//
// The map, far end (+z) first, one character a cell:
//   ' '  grass outside the course          '.'  road
//   '#'  wall (fails the level)             '='  soft rail, safe to touch ("stand")
//   'c'  traffic cone (fails)               'o'  bollard tagged "Collision" (fails and blinks)
//   'x'  mine                               'p' / 'q'  parked car along z / along x (fails)
//   '^' '>' 'v' '<'  arrow painted on the road, pointing +z, +x, -z, -x
//   'S'  the spawn point (facing the yaw given to the builder)
//   any other capital letter: road, and a named spot for the pieces placed in code.
// Walls and rails are 0.4 m thick on the cells' centre lines, so k road cells between two wall
// lines leave k + 0.6 m of room. The spawn cell is the origin; x grows to the right of the map,
// z toward its top.
//
// Yaw: degrees about +y; 0 faces +z, 90 faces +x.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "tools/level_check/level_route.h"
#include "tools/level_gen/json_layout.h"

namespace velmoro::tools {

// A point on the ground: x to the right, z forward, in metres.
struct Spot {
    float x = 0.0f;
    float z = 0.0f;
};

// The point `ahead` metres along `yaw` from `from`, and `right` metres to its right.
Spot along(Spot from, float yaw, float ahead, float right = 0.0f);

// The cycle of an animated barrier, in seconds: shut, moving, open, moving back; the barrier
// starts `phase` seconds into it.
struct Timing {
    float shut = 3.0f;
    float moving = 1.0f;
    float open = 3.0f;
    float phase = 0.0f;
};

enum class Marker { Brake, Steer, Camera };

// How the level's surroundings are dressed.
struct Scenery {
    float wallBlock = 2.0f;  // m: walls are built of blocks about this long
    float treeBand = 14.0f;  // m from the course within which trees stand (from 4 m)
};

class LevelBuilder {
  public:
    // Throws std::invalid_argument for a map without exactly one 'S' or with an unknown
    // character.
    LevelBuilder(int number, std::vector<std::string> map, float spawnYaw = 0.0f,
                 const Scenery& scenery = {});

    // The centre of the one cell marked `name`; throws std::invalid_argument otherwise.
    Spot at(char name) const;

    // The parking slot the level ends in: centred on `centre`, entered driving along `yaw`, on
    // a floor at height y. The finish trigger sits just past the slot's middle; a wider one
    // (zoneWidth, m) makes the slot easier to hit.
    void finish(Spot centre, float yaw, float y = 0.0f, float zoneWidth = 1.4f);
    // A tutorial marker across the road, `width` wide. The first one is shown, the others wait
    // for the one before; add them brake first.
    void marker(Marker kind, Spot centre, float yaw, float width);

    // A ramp from `foot` rising along yaw to `height` over `length`.
    void ramp(Spot foot, float yaw, float length, float width, float height, float baseY = 0.0f);
    // A raised road (safe on every side), centred on `centre`, `length` along yaw.
    void deck(Spot centre, float yaw, float length, float width, float height);
    // A kicker ramp from `foot` along yaw, a gap, and a landing ramp down to the ground;
    // returns the middle of the gap, on the ground.
    Spot jump(Spot foot, float yaw, float width, float gap);
    // A shipping container (safe), lying along yaw.
    void container(Spot centre, float yaw, int colour, float baseY = 0.0f);
    // A wall (fails) from a to b on a floor at baseY; for raised roads.
    void wall(Spot a, Spot b, float baseY = 0.0f);
    void cone(Spot at, float baseY = 0.0f);
    void mine(Spot at, float baseY = 0.0f);

    // The moving pieces return their names, for the route's waits.
    // A barrier arm pivoting up at `pivot`, reaching `length` along armYaw when shut.
    std::string boomBarrier(Spot pivot, float armYaw, float length, const Timing& timing);
    // A wall `width` wide across yaw that sinks into the road while open.
    std::string riser(Spot centre, float yaw, float width, const Timing& timing);
    // Two arms of armLength turning about a post at `centre`, once every `secondsPerTurn`.
    std::string sweeper(Spot centre, float armLength, float secondsPerTurn);
    // A lift platform at `centre` (6 m along yaw, 3.4 m across) that rises to `height` two
    // seconds after the car drives onto it.
    std::string lift(Spot centre, float yaw, float height);
    // A lift at `centre` and a 9 m wide deck at its top, `deckLength` beyond it along yaw;
    // returns how far ahead of the lift's centre the deck ends.
    float liftToDeck(Spot centre, float yaw, float deckLength, float height);

    // The way the level is meant to be driven, from the spawn point into the slot.
    void route(std::vector<Waypoint> points);
    const Route& route() const { return route_; }

    // The template file's text.
    std::string text() const;

  private:
    struct Cell {
        int col = 0;
        int row = 0;
    };

    char charAt(int col, int row) const;
    Spot spotOf(int col, int row) const;
    void readMap();
    void addWallRuns(char wallChar);
    void addWallSpan(Spot a, Spot b, float baseY, bool isRail);
    void addPost(Spot at, float baseY, bool isRail);
    void addRoad();
    void addGround();
    void addTrees();
    void addParkedCar(Spot at, float yaw);
    void addBollard(Spot at);
    void addArrow(Spot at, float yaw);
    void addStartBox();
    std::string nextName(const std::string& kind);

    int number_;
    std::vector<std::string> map_;
    float spawnYaw_;
    Scenery scenery_;
    Cell spawn_;
    int width_ = 0;
    std::map<std::string, int> counts_;
    Json ground_ = Json::array();
    Json walls_ = Json::array();
    Json rails_ = Json::array();
    Json props_ = Json::array();
    Json hazards_ = Json::array();
    Json moving_ = Json::array();
    Json finish_ = Json::array();
    Json tutorial_ = Json::array();
    Json decor_ = Json::array();
    Route route_;
};

}  // namespace velmoro::tools
