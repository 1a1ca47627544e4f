// Level templates from maps and pieces.
#include "tools/level_gen/level_builder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include <fmt/format.h>

#include "tools/level_gen/prop_meshes.h"

namespace velmoro::tools {
namespace {

using engine::Vec3;

// Heights in metres above the base a wall stands on; addPost adds 0.15 to either of them, so the
// posts stand out above the run.
constexpr float kWallHeight = 0.9f;
constexpr float kRailHeight = 0.7f;
constexpr float kWallThickness = 0.4f;
constexpr float kPostSize = 0.42f;    // hardly wider than a wall: no narrower lane at a post
// The car is placed here and settles onto its wheels.
constexpr float kSpawnHeight = 0.05f;
// Decals lie just above the road, each kind at its own height so that none flickers.
constexpr float kRoadY = 0.004f;
// The order of these heights is the order of painting: a slot's fill at 0.014 lies under its
// outline at 0.018, and lines lie under arrows.
constexpr float kLineY = 0.010f;
constexpr float kArrowY = 0.012f;
constexpr float kSlotFillY = 0.014f;
constexpr float kMarkerY = 0.016f;
constexpr float kSlotY = 0.018f;
constexpr float kGroundMargin = 18.0f;  // m of grass around the course
constexpr float kLiftSpeed = 0.9f;      // m/s
constexpr float kLiftWait = 2.0f;       // s between the car's arrival and the lift's start
// The platform is 6 m long, so its end lies 3.0 m from the centre and a gap of 0.05 m is left
// between the moving platform and the deck.
constexpr float kLiftToDeck = 3.05f;    // m from the lift's centre to a deck beyond it
constexpr float kDeckWidth = 9.0f;      // m, a deck a lift leads onto
constexpr float kBoomOpenAngle = 80.0f;
constexpr float kRiserDepth = 1.05f;  // m the riser sinks, leaving its top under the road

// Put before a mesh's name to point into the shared file of prop meshes; meshes used without it,
// such as "Plane" or "Cube", are named alone.
const std::string kMeshes = std::string(kPropMeshFile) + "#";

// The levels' own materials live in content/materials/levels.
std::string ownMaterial(const std::string& name) {
    return "levels/" + name;
}

// What bollards are painted with: the gameplay scene's blinker turns a blinking object back to
// this material between blinks.
const char* const kBlinkerMaterial = "gameplay/prop";

// Rounds to three decimals in double, so that a float like 0.1f is written as 0.1 without its
// trailing digits.
double rounded(float v) {
    const double r = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
    return r == 0.0 ? 0.0 : r;  // no "-0" in the files
}

Json vec(const Vec3& v) {
    return Json::array({rounded(v.x), rounded(v.y), rounded(v.z)});
}

float radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

// Yaw in degrees from a to b, with 0 along +z and 90 along +x; that is why x comes first in atan2.
// Two equal spots give 0.
float yawOf(Spot a, Spot b) {
    return std::atan2(b.x - a.x, b.z - a.z) * 180.0f / std::numbers::pi_v<float>;
}

Vec3 at3(Spot s, float y) {
    return {s.x, y, s.z};
}

// One object description, built up by its parts.
class Obj {
  public:
    // The JSON type keeps keys in the order they are set, so the order of the calls on an Obj is
    // the order of the keys in the file.
    Obj(const std::string& name, const Vec3& position) {
        json_["name"] = name;
        json_["position"] = vec(position);
    }
    Obj& yaw(float degrees) { return rotation({0.0f, degrees, 0.0f}); }
    // A zero rotation is left out of the file to keep it short. For that reason passing zero does
    // not undo a rotation set earlier on the same object.
    Obj& rotation(const Vec3& euler) {
        if (euler != Vec3(0.0f)) json_["rotation"] = vec(euler);
        return *this;
    }
    // Like the rotation, a scale of 1 is not written and does not reset an earlier scale.
    Obj& scale(const Vec3& s) {
        if (s != Vec3(1.0f)) json_["scale"] = vec(s);
        return *this;
    }
    Obj& tag(const std::string& t) {
        json_["tag"] = t;
        return *this;
    }
    Obj& inactive() {
        json_["active"] = false;
        return *this;
    }
    // A mesh drawn with one of the levels' own materials.
    Obj& mesh(const std::string& name, const std::string& materialName, bool castsShadows = true) {
        return meshWith(name, ownMaterial(materialName), castsShadows);
    }
    // Adds the filter and the renderer together, in that order. The shadow flag is written only
    // when it is off.
    Obj& meshWith(const std::string& name, const std::string& material, bool castsShadows = true) {
        component({{"type", "MeshFilter"}, {"mesh", name}});
        Json renderer = {{"type", "MeshRenderer"}, {"material", material}};
        if (!castsShadows) renderer["castsShadows"] = false;
        return component(renderer);
    }
    // A decal: drawn, casting no shadow.
    Obj& decal(const std::string& name, const std::string& materialName) {
        return mesh(name, materialName, false);
    }
    // A solid box of the object's own size (before its scale), or of `size` around `center`.
    Obj& box(const Vec3& size = Vec3(1.0f), const Vec3& center = Vec3(0.0f)) {
        // The size and centre are in the object's own units, before its scale. A bollard scaled to
        // 0.32 x 1 x 0.32 thus gets a fitting collider from a plain box(), while an unscaled cone
        // has to give its size in metres.
        Json c = {{"type", "BoxCollider"}};
        if (size != Vec3(1.0f)) c["size"] = vec(size);
        if (center != Vec3(0.0f)) c["center"] = vec(center);
        return component(c);
    }
    Obj& trigger(const Vec3& size, const Vec3& center) {
        return component({{"type", "BoxCollider"},
                          {"isTrigger", true},
                          {"size", vec(size)},
                          {"center", vec(center)}});
    }
    Obj& meshCollider() { return component({{"type", "MeshCollider"}}); }
    Obj& component(const Json& c) {
        // The first use of the key makes a null value, which push_back turns into an array; an
        // object without components therefore has no such key at all.
        json_["components"].push_back(c);
        return *this;
    }
    Obj& child(const Json& c) {
        json_["children"].push_back(c);
        return *this;
    }
    // Lets an Obj be passed wherever a Json is wanted, as in child() or in a push_back to one of
    // the builder's lists. It hands out a copy, so later changes to the Obj do not reach what was
    // already added.
    operator Json() const { return json_; }  // NOLINT(google-explicit-constructor)

  private:
    Json json_ = Json::object();
};

// A parent with only a name and children: it has no position of its own, so the children keep
// their level coordinates.
Json group(const std::string& name, const Json& children) {
    return {{"name", name}, {"children", children}};
}

// How open a barrier is (0 shut, 1 open) at the corners of its cycle, as clip times from 0 to
// the cycle's length, with the cycle started `phase` seconds in.
std::vector<std::pair<float, float>> openness(const Timing& t) {
    // With shut 3, moving 1 and open 4 the period is 9 and the corners lie at 0, 3, 4, 8 and 9. A
    // phase of 3.5 starts half open and gives keys at 0 (0.5), 0.5 (1), 4.5 (1), 5.5 (0), 8.5 (0)
    // and 9 (0.5).
    const float period = t.shut + t.open + 2.0f * t.moving;
    const std::vector<std::pair<float, float>> cycle = {{0.0f, 0.0f},
                                                        {t.shut, 0.0f},
                                                        {t.shut + t.moving, 1.0f},
                                                        {t.shut + t.moving + t.open, 1.0f},
                                                        {period, 0.0f}};
    // Interpolates linearly between the two corners around a time. When the shut time is 0 the
    // first two corners coincide, and taking the later value avoids dividing 0 by 0.
    const auto valueAt = [&](float time) {
        for (std::size_t i = 1; i < cycle.size(); ++i) {
            if (time <= cycle[i].first) {
                const auto& [t0, v0] = cycle[i - 1];
                const auto& [t1, v1] = cycle[i];
                return t1 > t0 ? v0 + (v1 - v0) * (time - t0) / (t1 - t0) : v1;
            }
        }
        return cycle.back().second;
    };
    const float phase = std::fmod(t.phase, period);
    // Both ends of the clip get a key whatever the phase is. They show the same point of the
    // cycle, so the loop closes without a jump.
    std::vector<float> times = {0.0f, period};
    for (const auto& [time, value] : cycle) {
        const float shifted = std::fmod(time - phase + period, period);
        // Moves the corner to its place in the shifted clip. Corners within a millisecond of
        // either end are dropped, because the keys at the ends already stand for them.
        if (shifted > 0.001f && shifted < period - 0.001f) times.push_back(shifted);
    }
    // The cycle's first and last corners are one moment, so after the shift they land on the same
    // time, give or take rounding; comparing with a tolerance leaves one key of the two.
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end(),
                            [](float a, float b) { return std::abs(a - b) < 0.001f; }),
                times.end());
    std::vector<std::pair<float, float>> keys;
    for (const float time : times)
        keys.emplace_back(time, valueAt(std::fmod(time + phase, period)));
    return keys;
}

// The Animator component of a moving object. Each key has a time in seconds and a position, a
// rotation or both.
Json clip(bool isLooping, const Json& keys) {
    return {{"type", "Animator"}, {"clip", {{"loop", isLooping}, {"keys", keys}}}};
}

// A small stable hash of a few integers, for the scenery's variety.
std::uint32_t hashOf(int a, int b, int c) {
    // Unsigned arithmetic wraps, so negative coordinates are fine as input. The result depends on
    // nothing but the three numbers, which makes a level come out with the same scenery whenever
    // it is built.
    std::uint32_t h = 2166136261u;
    for (const int v : {a, b, c}) {
        h ^= static_cast<std::uint32_t>(v) + 0x9e3779b9u + (h << 6) + (h >> 2);
        h *= 16777619u;
    }
    return h;
}

// The paint is picked by the hash modulo the length of this list, so adding or removing an entry
// repaints the parked cars of the existing levels.
const char* const kCarPaints[] = {"car_red",    "car_blue",  "car_silver",
                                  "car_yellow", "car_green", "car_black"};
const char* const kContainerPaints[] = {"container_red", "container_blue", "container_green",
                                        "container_orange"};

}  // namespace

// Moves a spot in the frame of a heading. At yaw 90, 2 m ahead adds 2 to x, and 1 m to the right
// takes 1 from z.
Spot along(Spot from, float yaw, float ahead, float right) {
    const float a = radians(yaw);
    return {from.x + std::sin(a) * ahead + std::cos(a) * right,
            from.z + std::cos(a) * ahead - std::sin(a) * right};
}

// Checks the whole map and finds the spawn before it builds anything. The width and the spawn cell
// must be known by the time readMap runs, since spotOf measures from the spawn and the sweeps run
// up to the width.
LevelBuilder::LevelBuilder(int number, std::vector<std::string> map, float spawnYaw,
                           const Scenery& scenery)
    : number_(number), map_(std::move(map)), spawnYaw_(spawnYaw), scenery_(scenery) {
    route_.level = number;
    int spawns = 0;
    for (int row = 0; row < static_cast<int>(map_.size()); ++row) {
        width_ = std::max(width_, static_cast<int>(map_[static_cast<std::size_t>(row)].size()));
        for (int col = 0; col < static_cast<int>(map_[static_cast<std::size_t>(row)].size());
             ++col) {
            const char c = charAt(col, row);
            if (c == 'S') {
                spawn_ = {col, row};
                ++spawns;
            }
            // Capital letters are places for the level's own code to look up with at(); apart from
            // 'S' they add nothing by themselves and count as road.
            const bool isKnown =
                std::string(" .#=coxpq^>v<").find(c) != std::string::npos || (c >= 'A' && c <= 'Z');
            if (!isKnown) {
                throw std::invalid_argument(
                    fmt::format("level {}: unknown map character '{}' at column {}, row {}",
                                number_, c, col, row));
            }
        }
    }
    if (spawns != 1) {
        throw std::invalid_argument(
            fmt::format("level {}: the map needs one 'S', found {}", number_, spawns));
    }
    readMap();
}

// Whatever lies outside the map, or past the end of a short line, reads as grass. Callers can look
// at a cell's neighbours without checking for the edge, and the lines need not have equal lengths.
char LevelBuilder::charAt(int col, int row) const {
    if (row < 0 || row >= static_cast<int>(map_.size()) || col < 0) return ' ';
    const std::string& line = map_[static_cast<std::size_t>(row)];
    return col < static_cast<int>(line.size()) ? line[static_cast<std::size_t>(col)] : ' ';
}

// One cell is one metre, measured between cell centres with the spawn at the origin. Rows run down
// the map while z runs up it: with the 'S' at column 5, row 20, the cell at column 7, row 10 is at
// x 2, z 10.
Spot LevelBuilder::spotOf(int col, int row) const {
    return {static_cast<float>(col - spawn_.col), static_cast<float>(spawn_.row - row)};
}

// A missing letter and a repeated one are both errors, since either way the name would not say
// which spot is meant.
Spot LevelBuilder::at(char name) const {
    std::vector<Spot> found;
    for (int row = 0; row < static_cast<int>(map_.size()); ++row) {
        for (int col = 0; col < width_; ++col) {
            if (charAt(col, row) == name) found.push_back(spotOf(col, row));
        }
    }
    if (found.size() != 1) {
        throw std::invalid_argument(
            fmt::format("level {}: the map needs one '{}', found {}", number_, name, found.size()));
    }
    return found.front();
}

// Numbers start at 1 for each kind. Two sorts of object that pass the same kind share one count,
// so their names stay distinct.
std::string LevelBuilder::nextName(const std::string& kind) {
    return fmt::format("{}_{}", kind, ++counts_[kind]);
}

// The ground has to come first: addTrees reads its position and size back from the front of the
// ground list. The two wall characters are swept apart, so a wall and a rail that touch do not
// join into one run.
void LevelBuilder::readMap() {
    addGround();
    addRoad();
    addWallRuns('#');
    addWallRuns('=');
    addStartBox();
    for (int row = 0; row < static_cast<int>(map_.size()); ++row) {
        for (int col = 0; col < width_; ++col) {
            const Spot s = spotOf(col, row);
            switch (charAt(col, row)) {
                case 'c':
                    cone(s);
                    break;
                case 'o':
                    addBollard(s);
                    break;
                case 'x':
                    mine(s);
                    break;
                case 'p':
                    addParkedCar(s, 0.0f);
                    break;
                case 'q':
                    addParkedCar(s, 90.0f);
                    break;
                case '^':
                    addArrow(s, 0.0f);
                    break;
                case '>':
                    addArrow(s, 90.0f);
                    break;
                case 'v':
                    addArrow(s, 180.0f);
                    break;
                case '<':
                    addArrow(s, 270.0f);
                    break;
                // Grass, plain road, walls, the spawn and the letters need nothing here; the steps
                // above have dealt with those that are drawn.
                default:
                    break;
            }
        }
    }
    addTrees();
}

// The bounds start at 0 because the spawn, which is part of the course, is at the origin. The
// collider hangs half a unit down, which puts its top face at height 0, level with the drawn
// plane.
void LevelBuilder::addGround() {
    float minX = 0.0f;
    float maxX = 0.0f;
    float minZ = 0.0f;
    float maxZ = 0.0f;
    for (int row = 0; row < static_cast<int>(map_.size()); ++row) {
        for (int col = 0; col < width_; ++col) {
            if (charAt(col, row) == ' ') continue;
            const Spot s = spotOf(col, row);
            minX = std::min(minX, s.x);
            maxX = std::max(maxX, s.x);
            minZ = std::min(minZ, s.z);
            maxZ = std::max(maxZ, s.z);
        }
    }
    // Measured from cell centres: a course from x -5 to x 5 gives 10 + 36 = 46 m.
    const float w = maxX - minX + 2.0f * kGroundMargin;
    const float d = maxZ - minZ + 2.0f * kGroundMargin;
    // A plane's name makes it safe to touch: a car landing hard on the ground does not fail.
    ground_.push_back(Obj("Ground_Plane", {(minX + maxX) / 2, 0.0f, (minZ + maxZ) / 2})
                          .scale({w, 1.0f, d})
                          .decal("Plane", "grass")
                          .box(Vec3(1.0f), {0.0f, -0.5f, 0.0f}));
}

// The road: the map's cells that are not grass, as few rectangles as a greedy sweep finds.
void LevelBuilder::addRoad() {
    // Walls, props and letters count as road here, so the asphalt runs on beneath them. Marking
    // the cells already used keeps two rectangles from lying over each other at the same height.
    const int rows = static_cast<int>(map_.size());
    std::vector<std::vector<bool>> isCovered(static_cast<std::size_t>(rows),
                                             std::vector<bool>(static_cast<std::size_t>(width_)));
    const auto isFree = [&](int col, int row) {
        return charAt(col, row) != ' ' &&
               !isCovered[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    };
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < width_; ++col) {
            if (!isFree(col, row)) continue;
            // Grows to the right as far as it can first, then down by whole rows of that width. A
            // row with one grass or used cell in that width ends the rectangle, and a later start
            // picks up the rest.
            int lastCol = col;
            while (lastCol + 1 < width_ && isFree(lastCol + 1, row)) ++lastCol;
            int lastRow = row;
            const auto isRowFree = [&](int r) {
                for (int c = col; c <= lastCol; ++c) {
                    if (!isFree(c, r)) return false;
                }
                return true;
            };
            while (lastRow + 1 < rows && isRowFree(lastRow + 1)) ++lastRow;
            for (int r = row; r <= lastRow; ++r) {
                for (int c = col; c <= lastCol; ++c) {
                    isCovered[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = true;
                }
            }
            // a is the corner at the top left and b the one at the bottom right, so a.z is the
            // larger z. The added 1 covers the half cell beyond the centres on both sides: x from
            // -1 to 1 and z from 0 to 4 make 3 x 5 m.
            const Spot a = spotOf(col, row);
            const Spot b = spotOf(lastCol, lastRow);
            ground_.push_back(Obj(nextName("road"), {(a.x + b.x) / 2, kRoadY, (a.z + b.z) / 2})
                                  .scale({b.x - a.x + 1.0f, 1.0f, a.z - b.z + 1.0f})
                                  .decal("Plane", "asphalt"));
        }
    }
}

// Works in three passes: runs along rows, runs along columns, then posts. A run is two or more
// cells in a line, and its span goes from the centre of its first cell to the centre of its last.
// Posts are collected in a grid and placed at the end, so a corner shared by two runs gets one
// post.
void LevelBuilder::addWallRuns(char wallChar) {
    const bool isRail = wallChar == '=';
    const int rows = static_cast<int>(map_.size());
    const auto isWall = [&](int col, int row) { return charAt(col, row) == wallChar; };
    const auto isRoad = [&](int col, int row) {
        const char c = charAt(col, row);
        return c != ' ' && c != '#' && c != '=';
    };
    // Cells where a post goes: the ends of runs, corners and crossings, lone cells.
    std::vector<std::vector<bool>> isPost(static_cast<std::size_t>(rows),
                                          std::vector<bool>(static_cast<std::size_t>(width_)));
    const auto markPost = [&](int col, int row) {
        isPost[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = true;
    };
    // Painted edge lines run along a wall on a side that is road for most of its length.
    const auto edgeLine = [&](Spot a, Spot b, int cells, const auto& sideIsRoad) {
        // Rails get no painted line, and neither do walls of fewer than four cells.
        if (isRail || cells < 4) return;
        for (const float side : {-1.0f, 1.0f}) {
            int road = 0;
            for (int i = 0; i < cells; ++i) road += sideIsRoad(i, side) ? 1 : 0;
            // Three quarters in whole numbers: of 10 cells, 8 must be road (32 against 30), as 7
            // give just 28.
            if (road * 4 < cells * 3) continue;
            const float yaw = yawOf(a, b);
            // The line stops 0.65 m short of the span at both ends, clear of the posts. The
            // shortest run that gets here has 4 cells, a span of 3 m, and so a line of 1.7 m.
            const float length = std::hypot(b.x - a.x, b.z - a.z) - 1.3f;
            // At 0.62 m from the wall's middle, the line leaves 0.36 m of road between the wall's
            // face and its own edge.
            const Spot mid = along({(a.x + b.x) / 2, (a.z + b.z) / 2}, yaw, 0.0f, side * 0.62f);
            ground_.push_back(Obj(nextName("line"), at3(mid, kLineY))
                                  .yaw(yaw)
                                  .scale({0.12f, 1.0f, length})
                                  .decal("Plane", "line_white"));
        }
    };
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < width_; ++col) {
            // A run starts where the cell before it is no wall, so the cells further along a run
            // do not start it again.
            if (!isWall(col, row) || isWall(col - 1, row)) continue;
            int last = col;
            while (isWall(last + 1, row)) ++last;
            // A single cell in this direction is left to the column pass or, when it has no
            // neighbour there either, to the last pass.
            if (last == col) continue;
            markPost(col, row);
            markPost(last, row);
            addWallSpan(spotOf(col, row), spotOf(last, row), 0.0f, isRail);
            // The run goes towards +x, so its right side is the next row down the map.
            edgeLine(spotOf(col, row), spotOf(last, row), last - col + 1,
                     [&](int i, float side) { return isRoad(col + i, row + (side > 0 ? 1 : -1)); });
        }
    }
    for (int col = 0; col < width_; ++col) {
        for (int row = 0; row < rows; ++row) {
            if (!isWall(col, row) || isWall(col, row - 1)) continue;
            int last = row;
            while (isWall(col, last + 1)) ++last;
            if (last == row) continue;
            markPost(col, row);
            markPost(col, last);
            // Also marks the places where a row of the same wall meets this column partway, which
            // the ends of the runs alone would miss at a crossing.
            for (int r = row; r <= last; ++r) {
                if (isWall(col - 1, r) || isWall(col + 1, r)) markPost(col, r);
            }
            addWallSpan(spotOf(col, row), spotOf(col, last), 0.0f, isRail);
            // This run goes down the map, towards -z, so its right side is the column before it.
            edgeLine(spotOf(col, row), spotOf(col, last), last - row + 1,
                     [&](int i, float side) { return isRoad(col + (side > 0 ? -1 : 1), row + i); });
        }
    }
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < width_; ++col) {
            // A lone cell is in no run, so neither pass has marked it; it becomes a post by
            // itself.
            const bool isLone = isWall(col, row) && !isWall(col - 1, row) &&
                                !isWall(col + 1, row) && !isWall(col, row - 1) &&
                                !isWall(col, row + 1);
            if (isLone || isPost[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]) {
                addPost(spotOf(col, row), 0.0f, isRail);
            }
        }
    }
}

void LevelBuilder::addWallSpan(Spot a, Spot b, float baseY, bool isRail) {
    const float length = std::hypot(b.x - a.x, b.z - a.z);
    const float yaw = yawOf(a, b);
    // Takes the whole number of blocks nearest to the wanted length and stretches them to fill the
    // span exactly. With a wanted block of 2 m, a span of 7.4 m gets 4 blocks of 1.85 m. A very
    // short span still gets one.
    const int blocks = std::max(1, static_cast<int>(std::lround(length / scenery_.wallBlock)));
    const float blockLength = length / static_cast<float>(blocks);
    const float height = isRail ? kRailHeight : kWallHeight;
    Json& into = isRail ? rails_ : walls_;
    for (int i = 0; i < blocks; ++i) {
        const Spot centre = along(a, yaw, blockLength * (static_cast<float>(i) + 0.5f));
        // Looks ahead at the number nextName is about to give, so this must come before that call
        // and use the same key. Even numbers are red or yellow, odd ones white or black, and the
        // pattern carries on from one span to the next.
        const int parity = (counts_[isRail ? "stand_rail" : "wall"] + 1) % 2;
        const std::string paint = isRail ? (parity == 0 ? "rail_yellow" : "rail_black")
                                         : (parity == 0 ? "wall_red" : "wall_white");
        into.push_back(
            Obj(nextName(isRail ? "stand_rail" : "wall"), at3(centre, baseY + height / 2))
                .yaw(yaw)
                .scale({kWallThickness, height, blockLength})
                .mesh("RoundedBox", paint)
                .box());
    }
}

// Square and unturned whatever the direction of the wall. It covers the place where spans end or
// cross, which would otherwise show overlapping or open ends.
void LevelBuilder::addPost(Spot at, float baseY, bool isRail) {
    const float height = (isRail ? kRailHeight : kWallHeight) + 0.15f;
    Json& into = isRail ? rails_ : walls_;
    into.push_back(
        Obj(nextName(isRail ? "stand_rail_post" : "wall_post"), at3(at, baseY + height / 2))
            .scale({kPostSize, height, kPostSize})
            .mesh("RoundedBox", isRail ? "rail_black" : "post_grey")
            .box());
}

// For walls placed by hand between two free spots, at any angle and, with baseY, on top of
// something. Unlike runs read from the map, it puts its posts straight at both ends and paints no
// edge line.
void LevelBuilder::wall(Spot a, Spot b, float baseY) {
    addWallSpan(a, b, baseY, false);
    addPost(a, baseY, false);
    addPost(b, baseY, false);
}

// Four painted lines around the spawn, turned with the car. They are decals and have no collider.
void LevelBuilder::addStartBox() {
    const Spot s = spotOf(spawn_.col, spawn_.row);
    const float w = 2.8f;
    const float l = 5.4f;
    for (const float side : {-1.0f, 1.0f}) {
        decor_.push_back(
            Obj(nextName("start_line"), at3(along(s, spawnYaw_, 0.0f, side * w / 2), kLineY))
                .yaw(spawnYaw_)
                .scale({0.12f, 1.0f, l})
                .decal("Plane", "line_white"));
        // The cross lines are one line width longer than the box is wide, 2.92 m, so they reach
        // the outer edges of the side lines and close the corners.
        decor_.push_back(Obj(nextName("start_line"), at3(along(s, spawnYaw_, side * l / 2), kLineY))
                             .yaw(spawnYaw_)
                             .scale({w + 0.12f, 1.0f, 0.12f})
                             .decal("Plane", "line_white"));
    }
}

// The map's arrow characters show the heading as seen from above: '^' is yaw 0, up the map and
// along +z, and '>' is yaw 90, along +x.
void LevelBuilder::addArrow(Spot at, float yaw) {
    ground_.push_back(Obj(nextName("arrow"), at3(at, kArrowY))
                          .yaw(yaw)
                          .scale(Vec3(1.4f))
                          .decal(kMeshes + kRouteArrowMesh, "line_white"));
}

void LevelBuilder::addParkedCar(Spot at, float yaw) {
    // The position goes in as tenths of a metre. A car's look thus depends on its level and its
    // place, and not on how many props were added before it.
    const std::uint32_t h =
        hashOf(number_, static_cast<int>(at.x * 10), static_cast<int>(at.z * 10));
    const std::string paint = kCarPaints[h % std::size(kCarPaints)];
    // Uses the hash divided by 7: the number of paints is even, so the lowest bit of h itself is
    // already fixed by the paint, and cars of one colour would all face the same way.
    const float turn = (h / 7) % 2 == 0 ? 0.0f : 180.0f;  // parked either way round
    Obj car(nextName("parked_car"), at3(at, 0.0f));
    car.yaw(yaw + turn);
    // The body reaches from 0.26 to 0.98 m and the cabin from 0.94 to 1.50 m, so they overlap by 4
    // cm and show no gap. These two carry the colliders; the wheels have none.
    car.child(Obj("parked_car_body", {0.0f, 0.62f, 0.0f})
                  .scale({1.8f, 0.72f, 4.3f})
                  .mesh("RoundedBox", paint)
                  .box());
    car.child(Obj("parked_car_cabin", {0.0f, 1.22f, -0.25f})
                  .scale({1.56f, 0.56f, 2.2f})
                  .mesh("RoundedBox", "car_glass")
                  .box());
    for (const float x : {-0.82f, 0.82f}) {
        for (const float z : {-1.35f, 1.35f}) {
            // Turned about z, the cylinder lies on its side: its y scale of 0.24 becomes the
            // tyre's width. The centre is one radius, 0.33 m, above the road.
            car.child(Obj("parked_car_wheel", {x, 0.33f, z})
                          .rotation({0.0f, 0.0f, 90.0f})
                          .scale({0.66f, 0.24f, 0.66f})
                          .mesh("Cylinder", "tyre"));
        }
    }
    props_.push_back(car);
}

// The cone's origin is at half its height, hence the lift by half of kConeHeight above whatever it
// stands on. The band shares that origin, so it needs no offset.
void LevelBuilder::cone(Spot at, float baseY) {
    props_.push_back(
        Obj(nextName("cone"), at3(at, baseY + kConeHeight / 2))
            .mesh(kMeshes + kConeMesh, "cone_orange")
            .box({0.4f, kConeHeight, 0.4f})
            .child(
                Obj("cone_band", {0.0f, 0.0f, 0.0f}).mesh(kMeshes + kConeBandMesh, "cone_band")));
}

void LevelBuilder::addBollard(Spot at) {
    // The band is a child of a scaled object, so its numbers are shares of the bollard's size:
    // 1.06 x 0.32 makes it about 0.34 m wide, just enough to stand out from the post.
    props_.push_back(Obj(nextName("bollard"), at3(at, 0.5f))
                         .tag("Collision")
                         .scale({0.32f, 1.0f, 0.32f})
                         .meshWith("Cylinder", kBlinkerMaterial)
                         .box()
                         .child(Obj("bollard_band", {0.0f, 0.3f, 0.0f})
                                    .scale({1.06f, 0.12f, 1.06f})
                                    .mesh("Cylinder", "bollard_band")));
}

// A mine: the game's one mine prop (body with its warning ring and beacon, trigger, and at
// child 2 the blast), placed here.
void LevelBuilder::mine(Spot at, float baseY) {
    // Writes a reference to the shared template with just this mine's name and place, so a change
    // to the template reaches the mines without building the levels again.
    hazards_.push_back(
        {{"template", "props/mine"}, {"name", nextName("Mine")}, {"position", vec(at3(at, baseY))}});
}

// The parts share the slot's middle except the trigger. That one is 1.4 m deep and sits 0.6 m
// ahead along the yaw, so it reaches from 0.1 m before the middle to 1.3 m past it. The height y
// lets a slot lie on a deck.
void LevelBuilder::finish(Spot centre, float yaw, float y, float zoneWidth) {
    finish_.push_back(Obj("Finish_Slot_Fill", at3(centre, y + kSlotFillY))
                          .yaw(yaw)
                          .decal(kMeshes + kFinishSlotFillMesh, "finish_fill"));
    finish_.push_back(Obj("Finish_Slot", at3(centre, y + kSlotY))
                          .yaw(yaw)
                          .decal(kMeshes + kFinishSlotMesh, "finish_line"));
    // Just past the slot's middle: the car is most of the way in when it reaches it. Tall
    // enough to meet the car's body over the whole height it can have.
    finish_.push_back(Obj("Finish_Zone", at3(along(centre, yaw, 0.6f), y))
                          .yaw(yaw)
                          .trigger({zoneWidth, 2.2f, 1.4f}, {0.0f, 1.1f, 0.0f}));
    // Five keys 0.75 s apart: the arrow turns once in 3 s and bobs twice between 2.6 and 3.0 m.
    // The last key has the height of the first and is a full turn on, so the loop shows no jump.
    Json keys = Json::array();
    for (int i = 0; i <= 4; ++i) {
        const float lift = i % 2 == 0 ? 2.6f : 3.0f;
        keys.push_back({{"time", 0.75f * static_cast<float>(i)},
                        {"position", vec(at3(centre, y + lift))},
                        {"rotation", vec({0.0f, yaw + 90.0f * static_cast<float>(i), 0.0f})}});
    }
    finish_.push_back(Obj("Finish_Arrow", at3(centre, y + 2.6f))
                          .yaw(yaw)
                          .mesh(kMeshes + kFinishArrowMesh, "finish_line", false)
                          .component(clip(true, keys)));
}

void LevelBuilder::marker(Marker kind, Spot centre, float yaw, float width) {
    // Indexed by the value of Marker, so the names must stand in that enum's order.
    const char* const names[] = {"brake", "steer", "camera"};
    const std::string name = names[static_cast<int>(kind)];
    const std::string paint = "marker_" + name;
    Obj m(name + "_marker", at3(centre, 0.0f));
    m.yaw(yaw);
    // The first marker placed stays active and those after it start inactive, so markers must be
    // added in the order the player meets them. The test has to come before this marker joins the
    // list.
    if (!tutorial_.empty()) m.inactive();
    m.trigger({width, 2.2f, 1.0f}, {0.0f, 1.1f, 0.0f});
    m.child(Obj(name + "_marker_stripe", {0.0f, kMarkerY, 0.0f})
                .scale({width, 1.0f, 0.9f})
                .decal("Plane", paint));
    // The poles stand 0.3 m outside the trigger on both sides and have no collider.
    for (const float side : {-1.0f, 1.0f}) {
        m.child(Obj(name + "_marker_pole", {side * (width / 2 + 0.3f), 1.5f, 0.0f})
                    .scale({0.14f, 3.0f, 0.14f})
                    .mesh("Cylinder", paint));
    }
    // The banner is 0.6 m wider than the trigger, reaching from the middle of one pole to the
    // middle of the other. Its top, 2.85 + 0.15 m, is level with the tops of the poles.
    m.child(Obj(name + "_marker_banner", {0.0f, 2.85f, 0.0f})
                .scale({width + 0.6f, 0.3f, 0.1f})
                .mesh("Cube", paint));
    tutorial_.push_back(m);
}

// The foot is the middle of the low edge, and the wedge climbs from there along the yaw. It needs
// a mesh collider because a box would fill the space above the slope and stop the car like a wall.
void LevelBuilder::ramp(Spot foot, float yaw, float length, float width, float height,
                        float baseY) {
    props_.push_back(Obj(nextName("ramp"), at3(along(foot, yaw, length / 2), baseY + height / 2))
                         .yaw(yaw)
                         .scale({width, height, length})
                         .mesh("Wedge", "ramp")
                         .meshCollider());
}

// A solid block from the road up to the given height, which is where cars drive. Its name holds
// "Plane" like the ground's, so that landing on it is treated in the same way.
void LevelBuilder::deck(Spot centre, float yaw, float length, float width, float height) {
    props_.push_back(Obj(nextName("deck_Plane"), at3(centre, height / 2))
                         .yaw(yaw)
                         .scale({width, height, length})
                         .mesh("Cube", "deck")
                         .box());
    // The lines run 0.2 m in from the sides and 6 mm above the deck, so they do not flicker
    // against its top.
    for (const float side : {-1.0f, 1.0f}) {
        decor_.push_back(
            Obj(nextName("deck_edge"),
                at3(along(centre, yaw, 0.0f, side * (width / 2 - 0.2f)), height + 0.006f))
                .yaw(yaw)
                .scale({0.16f, 1.0f, length - 0.2f})
                .decal("Plane", "line_yellow"));
    }
}

Spot LevelBuilder::jump(Spot foot, float yaw, float width, float gap) {
    // The kicker rises at about 13 degrees: gentle enough that every car still pulls up it at
    // its top speed, so each one leaves the lip fast enough to fly the gap onto the landing.
    const float kickLength = 4.8f;
    const float landingLength = 5.0f;
    const float height = 1.1f;
    props_.push_back(Obj(nextName("jump"), at3(along(foot, yaw, kickLength / 2), height / 2))
                         .yaw(yaw)
                         .scale({width, height, kickLength})
                         .mesh("Wedge", "jump")
                         .meshCollider());
    // The same wedge turned round: its high edge faces the gap and it slopes down in the direction
    // of travel, to meet the car as it falls.
    props_.push_back(Obj(nextName("jump_landing"),
                         at3(along(foot, yaw, kickLength + gap + landingLength / 2), height / 2))
                         .yaw(yaw + 180.0f)
                         .scale({width, height, landingLength})
                         .mesh("Wedge", "jump")
                         .meshCollider());
    return along(foot, yaw, kickLength + gap / 2);
}

// The colour number wraps around the list, so 5 gives the second paint, blue, and a level can
// simply count upwards.
void LevelBuilder::container(Spot centre, float yaw, int colour, float baseY) {
    const std::string paint =
        kContainerPaints[static_cast<std::size_t>(colour) % std::size(kContainerPaints)];
    // The doors are placed in shares of the container's size: the panel covers 0.500 to 0.504 of
    // the length from the middle, so it starts at the end face and stands about 2 cm proud of it.
    props_.push_back(Obj(nextName("container"), at3(centre, baseY + 1.3f))
                         .yaw(yaw)
                         .scale({2.44f, 2.6f, 6.06f})
                         .mesh("Cube", paint)
                         .box()
                         .child(Obj("container_doors", {0.0f, 0.0f, 0.502f})
                                    .scale({0.9f, 0.9f, 0.004f})
                                    .mesh("Cube", "container_doors")));
}

// The arm turns about the pivot, 1 m above the road, and reaches out along armYaw when shut. The
// returned name is what a waypoint's wait needs to watch this barrier.
std::string LevelBuilder::boomBarrier(Spot pivot, float armYaw, float length, const Timing& timing) {
    const float turn = armYaw - 90.0f;  // the arm lies along the barrier's own +x
    Json keys = Json::array();
    // The keys hold the whole rotation, so each repeats the turn next to the lift of the arm;
    // without it the clip would swing the barrier round to yaw 0. Half open is 40 degrees.
    for (const auto& [time, open] : openness(timing)) {
        keys.push_back({{"time", time}, {"rotation", vec({0.0f, turn, open * kBoomOpenAngle})}});
    }
    // Booms, risers and sweepers draw on this one count, so no two barriers of a level have the
    // same name.
    const std::string name = nextName("Animated_Barrier");
    Obj barrier(name, at3(pivot, 1.0f));
    barrier.yaw(turn).component(clip(true, keys));
    const int pieces = 4;
    // Pieces lie end to end from the pivot in alternating colours: an arm of 6 m has pieces of 1.5
    // m centred at 0.75, 2.25, 3.75 and 5.25 m. They are children, so drawing and colliders follow
    // the arm as it turns.
    for (int i = 0; i < pieces; ++i) {
        const float piece = length / static_cast<float>(pieces);
        barrier.child(Obj(fmt::format("stand_boom_{}", i + 1),
                          {piece * (static_cast<float>(i) + 0.5f), 0.0f, 0.0f})
                          .scale({piece, 0.16f, 0.16f})
                          .mesh("Cube", i % 2 == 0 ? "wall_red" : "wall_white")
                          .box());
    }
    moving_.push_back(barrier);
    // A separate object and not a child of the barrier, or it would tilt with the arm.
    props_.push_back(Obj(nextName("barrier_housing"), at3(pivot, 0.6f))
                         .yaw(turn)
                         .scale({0.7f, 1.2f, 0.7f})
                         .mesh("RoundedBox", "barrier_housing")
                         .box());
    return name;
}

// A wall 1 m high that sinks straight down to open. The keys give positions in the level, with the
// centre in them: half open is 0.525 m down.
std::string LevelBuilder::riser(Spot centre, float yaw, float width, const Timing& timing) {
    Json keys = Json::array();
    for (const auto& [time, open] : openness(timing)) {
        keys.push_back({{"time", time}, {"position", vec(at3(centre, -open * kRiserDepth))}});
    }
    const std::string name = nextName("Animated_Barrier");
    // The wall alone has a collider. The stripe is 1 cm larger in width and depth, so it shows on
    // the wall's faces instead of flickering inside them.
    moving_.push_back(Obj(name, at3(centre, 0.0f))
                          .yaw(yaw)
                          .component(clip(true, keys))
                          .child(Obj("stand_riser", {0.0f, 0.5f, 0.0f})
                                     .scale({width, 1.0f, 0.35f})
                                     .mesh("Cube", "wall_red")
                                     .box())
                          .child(Obj("riser_stripe", {0.0f, 0.78f, 0.0f})
                                     .scale({width + 0.01f, 0.14f, 0.36f})
                                     .mesh("Cube", "wall_white")));
    // The dark slot belongs to the ground and stays put, so the place of the wall can be seen
    // while the wall is down.
    ground_.push_back(Obj(nextName("riser_slot"), at3(centre, kLineY))
                          .yaw(yaw)
                          .scale({width + 0.2f, 1.0f, 0.55f})
                          .decal("Plane", "slot_dark"));
    return name;
}

// Two opposite arms on one turning parent. They look the same after half a turn, which is why a
// route's wait gives the arms' angle modulo 180.
std::string LevelBuilder::sweeper(Spot centre, float armLength, float secondsPerTurn) {
    Json keys = Json::array();
    // Quarter turns, because keys at 0 and 360 degrees alone would hold the same pose twice. With
    // 8 s a turn they lie at 0, 2, 4, 6 and 8 s.
    for (int i = 0; i <= 4; ++i) {
        keys.push_back({{"time", secondsPerTurn * static_cast<float>(i) / 4.0f},
                        {"rotation", vec({0.0f, 90.0f * static_cast<float>(i), 0.0f})}});
    }
    const std::string name = nextName("Animated_Barrier");
    Obj arms(name, at3(centre, 0.7f));
    arms.component(clip(true, keys));
    for (const float side : {1.0f, -1.0f}) {
        // An arm starts 0.3 m from the centre, hidden inside the hub's radius of 0.35 m, and
        // reaches out to armLength + 0.3 m. That reach is what the space around it has to allow
        // for.
        arms.child(Obj(side > 0 ? "stand_sweep_a" : "stand_sweep_b",
                       {side * (armLength / 2 + 0.3f), 0.0f, 0.0f})
                       .scale({armLength, 0.3f, 0.3f})
                       .mesh("RoundedBox", side > 0 ? "wall_red" : "wall_white")
                       .box());
    }
    moving_.push_back(arms);
    props_.push_back(Obj(nextName("sweeper_hub"), at3(centre, 0.65f))
                         .scale({0.7f, 1.3f, 0.7f})
                         .mesh("Cylinder", "barrier_housing")
                         .box());
    return name;
}

// The lift's trigger, platform and rails move as one body; its animator waits, disabled, for
// the car to enter the trigger.
std::string LevelBuilder::lift(Spot centre, float yaw, float height) {
    // Time to climb at a steady speed: 2.7 m takes 3 s, so the last key lies at 2 + 3 = 5 s.
    const float rise = height / kLiftSpeed;
    // The origin is the middle of a platform 0.2 m thick. Lowering it by 0.1 m puts the surface
    // level with the road at the bottom and with the deck at the top.
    const Vec3 bottom = at3(centre, -0.1f);
    const Vec3 top = at3(centre, height - 0.1f);
    const Json keys = Json::array({{{"time", 0.0f}, {"position", vec(bottom)}},
                                   {{"time", kLiftWait}, {"position", vec(bottom)}},
                                   {{"time", kLiftWait + rise}, {"position", vec(top)}}});
    // The clip does not loop, so the lift stays up once it has arrived.
    Json animator = clip(false, keys);
    animator["enabled"] = false;
    const std::string name = nextName("Lift");
    Obj lift(name, bottom);
    // The trigger covers 1.1 to 2.7 m ahead of the centre, near the front of the platform's 3 m
    // half, so the car has to drive well onto the lift to set it off.
    lift.yaw(yaw)
        .component(animator)
        .trigger({2.2f, 1.6f, 1.6f}, {0.0f, 1.0f, 1.9f})
        .child(Obj("lift_Plane", {0.0f, 0.0f, 0.0f})
                   .scale({3.4f, 0.2f, 6.0f})
                   .mesh("Cube", "lift")
                   .box())
        .child(Obj("lift_stripe", {0.0f, 0.101f, -2.8f})
                   .scale({3.3f, 1.0f, 0.3f})
                   .decal("Plane", "line_yellow"));
    // The rails stand on the platform with their outer faces on its edges, at 1.7 m, and leave 3.0
    // m between them for the car.
    for (const float side : {-1.0f, 1.0f}) {
        lift.child(Obj(side < 0 ? "lift_stand_left" : "lift_stand_right", {side * 1.6f, 0.3f, 0.0f})
                       .scale({0.2f, 0.4f, 6.0f})
                       .mesh("Cube", "rail_yellow")
                       .box());
    }
    moving_.push_back(lift);
    for (const float side : {-1.0f, 1.0f}) {
        for (const float end : {-1.0f, 1.0f}) {
            // The towers are fixed scenery without colliders. Their inner faces are 1.825 m from
            // the middle, so the platform, 1.7 m to its edge, passes between them.
            decor_.push_back(
                Obj(nextName("lift_tower"),
                    at3(along(centre, yaw, end * 3.15f, side * 1.95f), (height + 1.4f) / 2))
                    .yaw(yaw)
                    .scale({0.25f, height + 1.4f, 0.25f})
                    .mesh("Cube", "rail_black"));
        }
    }
    return name;
}

// Returns the distance from the lift's centre to the far end of the deck, for placing what
// follows: a deck of 10 m is centred 8.05 m ahead and ends at 13.05 m.
float LevelBuilder::liftToDeck(Spot centre, float yaw, float deckLength, float height) {
    lift(centre, yaw, height);
    deck(along(centre, yaw, kLiftToDeck + deckLength / 2.0f), yaw, deckLength, kDeckWidth, height);
    return kLiftToDeck + deckLength;
}

void LevelBuilder::addTrees() {
    // Relies on the ground plane being the first entry, before any road or line.
    const Json& ground = ground_.front();
    const float cx = static_cast<float>(ground["position"][0].get<double>());
    const float cz = static_cast<float>(ground["position"][2].get<double>());
    // Keeps the grid of trees 2 m inside the edge of the grass.
    const float halfW = static_cast<float>(ground["scale"][0].get<double>()) / 2 - 2.0f;
    const float halfD = static_cast<float>(ground["scale"][2].get<double>()) / 2 - 2.0f;
    const float band = scenery_.treeBand;
    // A tree's place is rounded to a cell, which can shift it by half a metre; the extra cell
    // makes sure that a course cell within the band is still found.
    const int reach = static_cast<int>(std::ceil(band)) + 1;
    Json trees = Json::array();
    const float step = 4.0f;
    for (float x = cx - halfW; x <= cx + halfW; x += step) {
        for (float z = cz - halfD; z <= cz + halfD; z += step) {
            const std::uint32_t h = hashOf(number_, static_cast<int>(x), static_cast<int>(z));
            // Lets about 45 of 100 grid points go on to the tests below.
            if (h % 100 >= 45) continue;
            // Shifts the tree by -1.2 to 1.2 m in steps of 0.4 on both axes, to hide the grid.
            // Neighbours 4 m apart on the grid stay at least 1.6 m apart.
            const Spot s{x + static_cast<float>(h % 7) * 0.4f - 1.2f,
                         z + static_cast<float>((h / 7) % 7) * 0.4f - 1.2f};
            // The nearest course cell, looked for only as far as a tree may stand from it.
            const int col = static_cast<int>(std::lround(s.x)) + spawn_.col;
            const int row = spawn_.row - static_cast<int>(std::lround(s.z));
            // Stays this large when no course cell is within reach, and the test against the band
            // then drops the tree.
            float nearest = 1e9f;
            for (int r = row - reach; r <= row + reach; ++r) {
                for (int c = col - reach; c <= col + reach; ++c) {
                    if (charAt(c, r) == ' ') continue;
                    const Spot cell = spotOf(c, r);
                    nearest = std::min(nearest, std::hypot(cell.x - s.x, cell.z - s.z));
                }
            }
            // No trunk comes closer than 4 m to the middle of a course cell; a band below 4
            // therefore gives a level without trees.
            if (nearest < 4.0f || nearest > band) continue;
            // The divisors 7, 49 and 245 are the products of the ranges already used, 7, 7 and 5,
            // so shift, size and leaves take different parts of one hash. The size goes from 0.8
            // to 1.28.
            const float size = 0.8f + static_cast<float>((h / 49) % 5) * 0.12f;
            // At size 1 the trunk reaches 1.8 m and the crown starts at 1.5 m, so they overlap;
            // both scale together from the ground up. Neither has a collider.
            const Obj trunk = Obj("tree_trunk", {0.0f, 0.9f * size, 0.0f})
                                  .scale({0.3f * size, 1.8f * size, 0.3f * size})
                                  .mesh("Cylinder", "tree_trunk");
            const Obj crown =
                Obj("tree_crown", {0.0f, 2.9f * size, 0.0f})
                    .scale({2.4f * size, 2.8f * size, 2.4f * size})
                    .mesh("Sphere", (h / 245) % 2 == 0 ? "tree_leaves" : "tree_leaves_dark");
            trees.push_back(Obj(nextName("tree"), at3(s, 0.0f)).child(trunk).child(crown));
        }
    }
    decor_.push_back(group("Trees", trees));
}

// Replaces the points set before; the level number given at construction stays.
void LevelBuilder::route(std::vector<Waypoint> points) {
    route_.points = std::move(points);
}

// Puts the lists together without changing them, so it may be called again after more pieces were
// added.
std::string LevelBuilder::text() const {
    const Spot s = spotOf(spawn_.col, spawn_.row);
    Json children = Json::array();
    children.push_back(Obj("Spawn_Point", at3(s, kSpawnHeight)).yaw(spawnYaw_));
    const std::pair<const char*, const Json*> groups[] = {
        {"Ground", &ground_}, {"Walls", &walls_},       {"Rails", &rails_},
        {"Props", &props_},   {"Hazards", &hazards_},   {"Moving", &moving_},
        {"Finish", &finish_}, {"Tutorial", &tutorial_}, {"Decor", &decor_}};
    // Kinds of object the level does not use get no group in the file.
    for (const auto& [name, list] : groups) {
        if (!list->empty()) children.push_back(group(name, *list));
    }
    // Numbers are padded to two digits: level 7 is Level_07, and level 123 is Level_123.
    return layoutObject({{"name", fmt::format("Level_{:02}", number_)}, {"children", children}});
}

}  // namespace velmoro::tools
