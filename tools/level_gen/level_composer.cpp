// Composed levels: a cursor walks forward painting road cells segment by segment; the pieces
// that are not cells (barriers, ramps, lifts, the slot) are placed on the builder once the map
// is drawn. The course only ever heads north, east or west, and every turn east or west is
// followed later by a turn back north, so no segment can run into an earlier one.
#include "tools/level_gen/level_composer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include <fmt/format.h>

namespace velmoro::tools {
namespace {

// A small random source of our own: the same seed gives the same numbers with every compiler
// and standard library.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // The state advances by a fixed step on each call, so a number depends on the seed and on how
    // many draws came before it. Adding, dropping or reordering one draw changes all that the same
    // object draws later.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // In [0, 1).
    float unit() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }
    float between(float a, float b) { return a + (b - a) * unit(); }
    // `n` must be above zero, as the remainder is taken by it. below(3) gives 0, 1 or 2.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // One draw is spent whatever `p` is. As unit() stays below 1, a chance of 0 is never met and a
    // chance of 1 always is.
    bool chance(float p) { return unit() < p; }

  private:
    std::uint64_t state_;
};

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

enum class Kind {
    Straight,
    CornerLeft,
    CornerRight,
    Slalom,
    Gate,
    Mines,
    Bollards,
    Barrier,
    Riser,
    Bridge,
    Lift,
    Jump,
};

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Straight:
            return "straight";
        case Kind::CornerLeft:
            return "corner-left";
        case Kind::CornerRight:
            return "corner-right";
        case Kind::Slalom:
            return "slalom";
        case Kind::Gate:
            return "gate";
        case Kind::Mines:
            return "mines";
        case Kind::Bollards:
            return "bollards";
        case Kind::Barrier:
            return "barrier";
        case Kind::Riser:
            return "riser";
        case Kind::Bridge:
            return "bridge";
        case Kind::Lift:
            return "lift";
        case Kind::Jump:
            return "jump";
    }
    return "?";
}

enum class Heading { North, East, West };

struct Cell {
    int x = 0;
    int z = 0;
};

// Cells count x to the east and z to the north. rightOf() is a quarter turn clockwise from this,
// so facing east its step is south, z - 1.
Cell ahead(Heading h) {
    switch (h) {
        case Heading::North:
            return {0, 1};
        case Heading::East:
            return {1, 0};
        case Heading::West:
            return {-1, 0};
    }
    return {0, 1};
}

// The cell to the right of the heading.
Cell rightOf(Heading h) {
    switch (h) {
        case Heading::North:
            return {1, 0};
        case Heading::East:
            return {0, -1};
        case Heading::West:
            return {0, 1};
    }
    return {1, 0};
}

// Degrees clockwise from north. Callers add 90 or 180 without wrapping, so a westward bridge hands
// the builder a yaw of 450 for its second ramp.
float yawOf(Heading h) {
    switch (h) {
        case Heading::North:
            return 0.0f;
        case Heading::East:
            return 90.0f;
        case Heading::West:
            return 270.0f;
    }
    return 0.0f;
}

char arrowOf(Heading h) {
    switch (h) {
        case Heading::North:
            return '^';
        case Heading::East:
            return '>';
        case Heading::West:
            return '<';
    }
    return '^';
}

// A level's plan: its segments in order and the seed its details are drawn with.
struct Plan {
    // Holds neither the opening stretch nor the bay; Composer::compose() adds those to each
    // course.
    std::vector<Kind> segments;
    std::uint64_t seed = 0;
};

// This text is also the key by which plans() tells layouts apart. Lengths, sides and timings are
// not in it, so two plans with the same kinds in the same order count as equal even if their seeds
// differ.
std::string layoutOf(const Plan& plan) {
    std::string out;
    for (const Kind k : plan.segments) out += std::string(out.empty() ? "" : " ") + kindName(k);
    return out;
}

Plan drawPlan(int number, int attempt, const CourseSettings& s) {
    // The multiplier is larger than the highest attempt plans() makes, so no two pairs of level
    // and attempt start from the same seed.
    Random rng(static_cast<std::uint64_t>(number) * 1000003ull +
               static_cast<std::uint64_t>(attempt));
    std::vector<Kind> pool = {Kind::Slalom,  Kind::Gate,  Kind::Mines, Kind::Bollards,
                              Kind::Barrier, Kind::Riser, Kind::Bridge};
    // Hardness is (number - 26) / 474, so jumps and lifts join the pool from level 74 on.
    if (s.hardness > 0.1f) {
        pool.push_back(Kind::Jump);
        pool.push_back(Kind::Lift);
    }
    Plan plan;
    // Drawn before the segments, so the detail seed does not depend on how many draws the loop
    // below takes.
    plan.seed = rng.next();
    Heading heading = Heading::North;
    // Straight is not in the pool, so the first hazard can be any kind.
    Kind last = Kind::Straight;
    for (int i = 0; i < s.hazards; ++i) {
        // A turn before the hazard: north may go either way; east and west come back north.
        const bool isSideways = heading != Heading::North;
        // A sideways heading forces the turn and skips the draw. Two hazards might give
        // "corner-right slalom corner-left gate": east for the slalom, north again for the gate.
        if (isSideways || rng.chance(0.45f)) {
            const bool isRight =
                heading == Heading::West || (heading == Heading::North && rng.chance(0.5f));
            plan.segments.push_back(isRight ? Kind::CornerRight : Kind::CornerLeft);
            if (heading == Heading::North) {
                heading = isRight ? Heading::East : Heading::West;
            } else {
                heading = Heading::North;
            }
        } else {
            plan.segments.push_back(Kind::Straight);
        }
        // Starting from `last` makes the loop draw at least once, and it draws again until the
        // kind differs, so no hazard follows its own kind. The pool must hold at least two kinds
        // for this to end.
        Kind k = last;
        while (k == last)
            k = pool[static_cast<std::size_t>(rng.below(static_cast<int>(pool.size())))];
        plan.segments.push_back(k);
        last = k;
    }
    // A course that ends sideways gets one more corner, so the bay is entered heading north.
    if (heading != Heading::North) {
        plan.segments.push_back(heading == Heading::West ? Kind::CornerRight : Kind::CornerLeft);
    }
    return plan;
}

// Every composed level's plan, drawn in order so that no two share a layout.
const std::vector<Plan>& plans() {
    // Built on the first call and kept. All levels are drawn together because a level's plan
    // depends on the layouts taken by lower numbers: a change to an early level, or to the
    // settings drawPlan() reads, can move later ones too.
    static const std::vector<Plan> all = [] {
        std::vector<Plan> out;
        std::set<std::string> seen;
        for (int number = kFirstComposedLevel; number <= kLastLevel; ++number) {
            const CourseSettings s = courseSettings(number);
            for (int attempt = 0;; ++attempt) {
                Plan plan = drawPlan(number, attempt, s);
                // insert() reports false for a layout already taken; the level then tries again
                // with the next attempt, which means a new seed. Exactly one plan is stored per
                // number, so a plan's index is its number less kFirstComposedLevel.
                if (seen.insert(layoutOf(plan)).second) {
                    out.push_back(std::move(plan));
                    break;
                }
                if (attempt > 1000) throw std::logic_error("no new layout for a level");
            }
        }
        return out;
    }();
    return all;
}

// Each segment method works in a frame that starts at the cursor: it paints cells, queues pieces,
// adds route points and then moves the cursor past its own end. An object serves one compose()
// call, since cells, pieces and route pile up and the route is moved out at the end.
class Composer {
  public:
    Composer(int number, const CourseSettings& s, std::uint64_t seed)
        : number_(number), s_(s), rng_(seed) {}

    LevelBuilder compose(const Plan& plan) {
        start();
        for (const Kind k : plan.segments) segment(k);
        bay();
        // rows() must come after the last segment, as the builder takes the finished map, and the
        // queued pieces need that builder to be placed on.
        LevelBuilder b(number_, rows(), 0.0f, Scenery{.wallBlock = 4.0f, .treeBand = 9.0f});
        for (const auto& place : pieces_) place(b);
        // The waits name the pieces the builder has now made.
        for (const auto& [point, name] : waits_) route_[point].object = names_[name];
        b.route(std::move(route_));
        return b;
    }

  private:
    // A point `a` cells ahead of the cursor and `b` to its right.
    Spot spot(float a, float b) const {
        // Facing east from cell (10, 20), spot(3, 2) is (13, 18): three cells east and two south.
        // key() does the same sum in whole cells for the map.
        const Cell f = ahead(heading_);
        const Cell r = rightOf(heading_);
        return {
            static_cast<float>(at_.x) + a * static_cast<float>(f.x) + b * static_cast<float>(r.x),
            static_cast<float>(at_.z) + a * static_cast<float>(f.z) + b * static_cast<float>(r.z)};
    }
    std::pair<int, int> key(int a, int b) const {
        const Cell f = ahead(heading_);
        const Cell r = rightOf(heading_);
        return {at_.x + a * f.x + b * r.x, at_.z + a * f.z + b * r.z};
    }
    // Overwrites what is there, while paint() leaves existing cells alone. So marks go on after
    // painting, and a later segment that paints across them does not wipe them out.
    void put(int a, int b, char c) { cells_[key(a, b)] = c; }
    // Road cells from `a0` for `length` cells ahead, `half` cells either side of the centre.
    void paint(int a0, int length, int half) {
        for (int a = a0; a < a0 + length; ++a) {
            for (int b = -half; b <= half; ++b) cells_.try_emplace(key(a, b), '.');
        }
    }
    void go(float a, float b, float speed) {
        const Spot p = spot(a, b);
        route_.push_back(tools::go(p.x, p.z, speed));
    }
    void advance(int cells) {
        const Cell f = ahead(heading_);
        // `cells` is the segment's length, so its last row is length - 1 and the next segment's
        // row 0 follows without a gap.
        at_ = {at_.x + cells * f.x, at_.z + cells * f.z};
    }
    // The division drops the fraction: a lane of 7 gives 3 and of 5 gives 2, for 2 * half + 1
    // cells in all. With a lane of 3, laneHalf(5) still gives 2, which leaves room for pieces that
    // need five cells.
    int laneHalf(int atLeast) const { return std::max(s_.lane, atLeast) / 2; }
    template <class F>
    void place(F f) {
        // The callable runs later, in compose(), when the segment method has returned and the
        // cursor has moved on. It must therefore hold its spots by value, worked out beforehand.
        pieces_.emplace_back(std::move(f));
    }

    void start() {
        // Paints rows -4 to 9, so there is road behind the car, with the start mark on the
        // cursor's first cell, (0, 0).
        const int half = laneHalf(5);
        paint(-4, 14, half);
        put(0, 0, 'S');
        put(6, 0, arrowOf(heading_));
        go(9.0f, 0.0f, s_.cruise);
        advance(10);
    }

    void straight(int length) {
        paint(0, length, laneHalf(3));
        if (length >= 8) put(length / 2, 0, arrowOf(heading_));
        go(static_cast<float>(length - 1), 0.0f, s_.cruise);
        advance(length);
    }

    // A square pad of 13 cells: the car turns on an arc of 6 m about the pad's inner side.
    void corner(int side) {
        // The pad covers rows 0 to 12 and six cells either side of the way in. The arc's points,
        // ahead and sideways, are about (3, 0.8), (5.2, 3) and (6, 6).
        constexpr int kPad = 13;
        constexpr float kRadius = 6.0f;
        paint(0, kPad, kPad / 2);
        const float sideF = static_cast<float>(side);
        go(0.0f, 0.0f, 3.0f);
        for (const float degrees : {30.0f, 60.0f, 90.0f}) {
            const float th = degrees * 3.14159265f / 180.0f;
            go(kRadius * std::sin(th), sideF * (kRadius - kRadius * std::cos(th)), 3.0f);
        }
        const Cell r = rightOf(heading_);
        const Cell f = ahead(heading_);
        // Six ahead is the pad's middle row and seven sideways is the first cell outside it, so
        // the next segment starts at the pad's edge, centred. Both steps use the old heading,
        // which may change only after this line.
        at_ = {at_.x + 6 * f.x + 7 * side * r.x, at_.z + 6 * f.z + 7 * side * r.z};
        // Any turn from east or west leads north whatever `side` says, so the plan must pair east
        // with a left corner and west with a right one.
        if (heading_ == Heading::North) {
            heading_ = side > 0 ? Heading::East : Heading::West;
        } else {
            heading_ = Heading::North;
        }
        go(0.0f, 0.0f, 3.0f);
    }

    // Rows of cones from alternate sides; the way weaves through the open halves.
    void slalom() {
        // From 2 rows of cones at hardness 0 to 5 at hardness 1. With the spacing going from 14 to
        // 11, the segment grows from 28 to 58 cells.
        const int gates = 2 + static_cast<int>(std::lround(s_.hardness * 3.0f));
        const int spacing = static_cast<int>(std::lround(lerp(14.0f, 11.0f, s_.hardness)));
        const int lead = 6;
        const int length = lead + (gates - 1) * spacing + 8;
        paint(0, length, 3);
        int side = rng_.chance(0.5f) ? 1 : -1;
        const int reach = s_.hardness < 0.5f ? 2 : 1;  // the innermost cone, cells from the middle
        for (int i = 0; i < gates; ++i) {
            const int a = lead + i * spacing;
            // With reach 2 and side 1 the cones stand at 2 and 3 to the right, and the route
            // passes 1.6 to the left. The side flips after each row.
            for (int b = reach; b <= 3; ++b) put(a, side * b, 'c');
            go(static_cast<float>(a), -1.6f * static_cast<float>(side), 3.0f);
            side = -side;
        }
        go(static_cast<float>(length - 1), 0.0f, 3.0f);
        advance(length);
    }

    // Walls close in to a passage `gateWidth` wide.
    void gate() {
        const int half = laneHalf(5);
        const int passage = static_cast<int>(std::lround(lerp(2.0f, 6.0f, s_.hardness)));
        const int lead = 6;
        const int length = lead + passage + 7;
        paint(0, length, half);
        // The extra 0.2 puts the centre line outside the clear room: a gate 3 m wide has its walls
        // at 1.7 either side.
        const float inner = s_.gateWidth / 2.0f + 0.2f;  // the walls' centre lines
        const float outer = static_cast<float>(half + 1);
        const auto a0 = static_cast<float>(lead);
        const auto a1 = static_cast<float>(lead + passage);
        for (const float side : {-1.0f, 1.0f}) {
            const Spot p0 = spot(a0, side * inner);
            const Spot p1 = spot(a1, side * inner);
            place([p0, p1](LevelBuilder& b) { b.wall(p0, p1); });
            // Cross walls at both ends close the space between the passage and the road's edge, so
            // the car cannot go round. They are left out if the passage already reaches within
            // half a metre of the edge.
            if (outer - inner > 0.5f) {
                for (const float a : {a0, a1}) {
                    const Spot q0 = spot(a, side * inner);
                    const Spot q1 = spot(a, side * outer);
                    place([q0, q1](LevelBuilder& b) { b.wall(q0, q1); });
                }
            }
        }
        go(a0 - 3.0f, 0.0f, 2.5f);
        go(a1 + 3.0f, 0.0f, 2.5f);
        go(static_cast<float>(length - 1), 0.0f, 3.0f);
        advance(length);
    }

    // A field of mines with a clear way through, off the middle on harder levels.
    void mines() {
        const int length = static_cast<int>(std::lround(lerp(14.0f, 24.0f, s_.hardness)));
        paint(0, length, 3);
        // Below hardness 0.3 no draw is made; above it the way is one cell left, in the middle or
        // one cell right.
        const int lane = s_.hardness < 0.3f ? 0 : rng_.below(3) - 1;
        const auto way = static_cast<float>(lane);
        int count = 0;
        for (int a = 5; a <= length - 6; ++a) {
            for (int b = -3; b <= 3; ++b) {
                // Keeps three columns free of mines: the way's own and one on each side.
                if (std::abs(b - lane) < 2) continue;
                // If no mine has come up by the last row, its first free cell gets one, so the
                // field is never empty. The chance is tested first, so each free cell costs one
                // draw either way.
                if (rng_.chance(s_.mineDensity) || (count == 0 && a == length - 6)) {
                    put(a, b, 'x');
                    ++count;
                }
            }
        }
        go(3.0f, way, 3.0f);
        go(static_cast<float>(length - 4), way, 3.0f);
        go(static_cast<float>(length - 1), 0.0f, 3.0f);
        advance(length);
    }

    // Pairs of bollards that blink when touched.
    void bollards() {
        const int pairs = 2 + static_cast<int>(std::lround(s_.hardness * 3.0f));
        // Pairs stand at rows 4, 8 and so on, the last five rows before the end: two pairs make 13
        // cells. laneHalf(5) is at least 2, so both posts stand on road cells.
        const int length = 5 + 4 * pairs;
        paint(0, length, laneHalf(5));
        for (int i = 0; i < pairs; ++i) {
            put(4 + 4 * i, -2, 'o');
            put(4 + 4 * i, 2, 'o');
        }
        go(static_cast<float>(length - 1), 0.0f, 3.0f);
        advance(length);
    }

    // The values are the time shut, moving and open, then a random offset so that pieces do not
    // all run in step.
    Timing timing(float shut) { return {shut, 1.0f, s_.openTime, rng_.between(0.0f, 6.0f)}; }

    // An arm across the road, pivoting at its left side.
    void barrier() {
        const int half = laneHalf(5);
        const int length = 13;
        paint(0, length, half);
        // One cell beyond the last road cell, so the pivot stands in the left wall's column. From
        // there the arm reaches across: five road cells give a length of 5.6.
        const Spot pivot = spot(6.0f, -static_cast<float>(half + 1));
        const float armYaw = yawOf(heading_) + 90.0f;
        const float armLength = 2.0f * static_cast<float>(half) + 1.6f;
        const Timing t = timing(lerp(2.5f, 3.5f, s_.hardness));
        // The builder gives the name only when the piece is placed, so the callable keeps a
        // reference to this slot and fills it then. That needs a deque: growing a vector could
        // move earlier strings and leave the reference dangling.
        std::string& name = names_.emplace_back();
        place([pivot, armYaw, armLength, t, &name](LevelBuilder& b) {
            name = b.boomBarrier(pivot, armYaw, armLength, t);
        });
        waitFor(3.5f, Wait::Open, names_.size() - 1);
        go(static_cast<float>(length - 1), 0.0f, 3.0f);
        advance(length);
    }

    // A wall across the road that sinks to let the car by.
    void riser() {
        const int half = laneHalf(5);
        const int length = 12;
        paint(0, length, half);
        const Spot centre = spot(6.0f, 0.0f);
        const float yaw = yawOf(heading_);
        const float width = 2.0f * static_cast<float>(half) + 1.6f;
        Timing t = timing(2.0f);
        // Replaces the 1.0 that timing() sets, so the wall moves a little faster than an arm.
        t.moving = 0.8f;
        std::string& name = names_.emplace_back();
        place([centre, yaw, width, t, &name](LevelBuilder& b) {
            name = b.riser(centre, yaw, width, t);
        });
        waitFor(3.5f, Wait::Open, names_.size() - 1);
        go(static_cast<float>(length - 1), 0.0f, 3.0f);
        advance(length);
    }

    // Up a ramp, over a deck and down again: wide and open, or narrow between walls.
    void bridge() {
        const float yaw = yawOf(heading_);
        // The parts must meet end to end: ramp from 4 to 10, deck from 10 to 20, ramp from its
        // foot at 26 back to 20. Changing one length means moving the spots after it.
        if (s_.hardness < 0.5f) {
            const int length = 30;
            paint(0, length, 3);
            const Spot up = spot(4.0f, 0.0f);
            const Spot deckCentre = spot(15.0f, 0.0f);
            const Spot down = spot(26.0f, 0.0f);
            place([=](LevelBuilder& b) {
                b.ramp(up, yaw, 6.0f, 7.2f, 1.2f);
                b.deck(deckCentre, yaw, 10.0f, 7.2f, 1.2f);
                b.ramp(down, yaw + 180.0f, 6.0f, 7.2f, 1.2f);
            });
            go(3.0f, 0.0f, 3.5f);
            go(27.0f, 0.0f, 3.5f);
            go(static_cast<float>(length - 1), 0.0f, s_.cruise);
            advance(length);
            return;
        }
        const int length = 28;
        paint(0, length, 3);
        const float width = 4.4f;
        const float height = 1.5f;
        const Spot up = spot(4.0f, 0.0f);
        const Spot deckCentre = spot(14.0f, 0.0f);
        const Spot down = spot(24.0f, 0.0f);
        // The deck runs from 10 to 18, and the walls stop 0.3 short of each end. Their centre
        // lines are 1.7 from the middle, on a deck 4.4 wide.
        const Spot wallL0 = spot(10.3f, -1.7f);
        const Spot wallL1 = spot(17.7f, -1.7f);
        const Spot wallR0 = spot(10.3f, 1.7f);
        const Spot wallR1 = spot(17.7f, 1.7f);
        place([=](LevelBuilder& b) {
            b.ramp(up, yaw, 6.0f, width, height);
            b.deck(deckCentre, yaw, 8.0f, width, height);
            b.wall(wallL0, wallL1, height);
            b.wall(wallR0, wallR1, height);
            b.ramp(down, yaw + 180.0f, 6.0f, width, height);
        });
        go(3.0f, 0.0f, 3.0f);
        go(25.0f, 0.0f, 3.0f);
        go(static_cast<float>(length - 1), 0.0f, 3.0f);
        advance(length);
    }

    // A lift up to a deck and a long ramp down from it.
    void lift() {
        const int length = 49;
        paint(0, length, 5);
        const float yaw = yawOf(heading_);
        const Spot centre = spot(9.0f, 0.0f);
        constexpr float kHeight = 3.0f;
        constexpr float kDeck = 20.0f;
        // The deck starts 3.05 ahead of the lift's centre and ends at 23.05. The ramp's foot lies
        // 12 further on, the ramp's own length, and faces back, so its top meets the deck's end.
        constexpr float kDeckEnd = 3.05f + kDeck;  // ahead of the lift's centre
        const Spot foot = spot(9.0f + kDeckEnd + 12.0f, 0.0f);
        std::string& name = names_.emplace_back();
        place([=, &name](LevelBuilder& b) {
            const std::string lift = b.lift(centre, yaw, kHeight);
            b.deck(along(centre, yaw, 3.05f + kDeck / 2.0f), yaw, kDeck, 9.0f, kHeight);
            b.ramp(foot, yaw + 180.0f, 12.0f, 8.6f, kHeight);
            name = lift;
        });
        go(4.0f, 0.0f, 3.0f);
        // The stop is on the lift itself, half a metre past its centre, and the route goes on once
        // it has risen.
        waitFor(9.5f, Wait::Risen, names_.size() - 1);
        go(9.0f + kDeckEnd - 1.0f, 0.0f, 3.0f);
        go(9.0f + kDeckEnd + 13.0f, 0.0f, 3.0f);
        go(static_cast<float>(length - 1), 0.0f, 3.0f);
        advance(length);
    }

    // A run-up, a kicker, a gap with mines in it and a landing.
    void jump() {
        const int length = 37;
        paint(0, length, 3);
        const float yaw = yawOf(heading_);
        const Spot kicker = spot(17.0f, 0.0f);
        place([=](LevelBuilder& b) {
            // jump() returns the spot in the gap round which the four mines are set, 1.8 apart
            // across the road.
            const Spot g = b.jump(kicker, yaw, 7.2f, 2.4f);
            for (const float x : {-2.7f, -0.9f, 0.9f, 2.7f}) b.mine(along(g, yaw, 0.0f, x));
        });
        // The car holds 8 m/s from the run-up until well past the kicker at 17, and slows only for
        // the point at 33.
        go(8.0f, 0.0f, 8.0f);
        go(29.0f, 0.0f, 8.0f);
        go(33.0f, 0.0f, 3.0f);
        go(static_cast<float>(length - 1), 0.0f, 3.0f);
        advance(length);
    }

    // The end: a bay between two parked cars with the slot in it.
    void bay() {
        const int length = 14;
        paint(0, length, 4);
        const char parked = heading_ == Heading::North ? 'p' : 'q';
        put(8, -3, parked);
        put(8, 3, parked);
        const Spot slot = spot(8.0f, 0.0f);
        const float yaw = yawOf(heading_);
        const float zone = s_.slotWidth;
        place([=](LevelBuilder& b) { b.finish(slot, yaw, 0.0f, zone); });
        go(4.0f, 0.0f, 3.0f);
        go(8.6f, 0.0f, 2.5f);
    }

    void waitFor(float a, Wait wait, std::size_t nameIndex) {
        const Spot p = spot(a, 0.0f);
        route_.push_back(tools::go(p.x, p.z, 3.0f));
        route_.back().wait = wait;
        // Stores indices, since route_ may move its points as it grows, and the object's name is
        // not known yet. compose() copies the names in after the pieces are placed.
        waits_.emplace_back(route_.size() - 1, nameIndex);
    }

    void segment(Kind k) {
        switch (k) {
            case Kind::Straight:
                straight(static_cast<int>(
                    std::lround(rng_.between(6.0f, lerp(12.0f, 8.0f, s_.hardness)))));
                break;
            case Kind::CornerLeft:
                corner(-1);
                break;
            case Kind::CornerRight:
                corner(1);
                break;
            case Kind::Slalom:
                slalom();
                break;
            case Kind::Gate:
                gate();
                break;
            case Kind::Mines:
                mines();
                break;
            case Kind::Bollards:
                bollards();
                break;
            case Kind::Barrier:
                barrier();
                break;
            case Kind::Riser:
                riser();
                break;
            case Kind::Bridge:
                bridge();
                break;
            case Kind::Lift:
                lift();
                break;
            case Kind::Jump:
                jump();
                break;
        }
    }

    // The map, far end first, with walls round every road cell.
    std::vector<std::string> rows() {
        // Walls go into a copy while the loop reads cells_, so walls do not grow walls of their
        // own. Taking all eight neighbours closes the corners, and try_emplace keeps road cells as
        // they are.
        std::map<std::pair<int, int>, char> all = cells_;
        for (const auto& [at, c] : cells_) {
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dz = -1; dz <= 1; ++dz)
                    all.try_emplace({at.first + dx, at.second + dz}, '#');
            }
        }
        // Starting from zero is right because start() always puts a cell at (0, 0).
        int minX = 0;
        int maxX = 0;
        int minZ = 0;
        int maxZ = 0;
        for (const auto& [at, c] : all) {
            minX = std::min(minX, at.first);
            maxX = std::max(maxX, at.first);
            minZ = std::min(minZ, at.second);
            maxZ = std::max(maxZ, at.second);
        }
        std::vector<std::string> out;
        // Text runs from the top down and z grows northwards, so the largest z comes first. Each
        // line has the same width, with blanks where nothing was drawn.
        for (int z = maxZ; z >= minZ; --z) {
            std::string line(static_cast<std::size_t>(maxX - minX + 1), ' ');
            for (int x = minX; x <= maxX; ++x) {
                if (auto it = all.find({x, z}); it != all.end())
                    line[static_cast<std::size_t>(x - minX)] = it->second;
            }
            out.push_back(line);
        }
        return out;
    }

  private:
    int number_;
    CourseSettings s_;
    Random rng_;
    Cell at_;
    Heading heading_ = Heading::North;
    std::map<std::pair<int, int>, char> cells_;
    std::vector<std::function<void(LevelBuilder&)>> pieces_;
    std::vector<Waypoint> route_;
    std::vector<std::pair<std::size_t, std::size_t>> waits_;
    std::deque<std::string> names_;
};

}  // namespace

CourseSettings courseSettings(int number) {
    CourseSettings s;
    const float t = std::clamp(static_cast<float>(number - kFirstComposedLevel) /
                                   static_cast<float>(kLastLevel - kFirstComposedLevel),
                               0.0f, 1.0f);
    s.hardness = t;
    // Seven cells up to level 168, five up to level 334, then three.
    s.lane = t < 0.3f ? 7 : (t < 0.65f ? 5 : 3);
    // The floor keeps the widest car plus its margin able to pass however hard the level is.
    s.gateWidth = std::max(lerp(5.0f, 2.6f, t), kWidestCar + kClearanceMargin);
    s.slotWidth = lerp(2.4f, 1.2f, t);
    // From 2 hazards to 6; level 263, at hardness 0.5, has 4.
    s.hazards = 2 + static_cast<int>(std::lround(t * 4.0f));
    s.openTime = lerp(5.0f, 3.5f, t);
    s.mineDensity = lerp(0.12f, 0.4f, t);
    s.cruise = lerp(4.5f, 5.5f, t);
    return s;
}

LevelBuilder composeLevel(int number) {
    // Must come before the lookup below, which does not check its index.
    if (number < kFirstComposedLevel || number > kLastLevel) {
        throw std::invalid_argument(fmt::format("level {} is not a composed level", number));
    }
    const Plan& plan = plans()[static_cast<std::size_t>(number - kFirstComposedLevel)];
    Composer composer(number, courseSettings(number), plan.seed);
    return composer.compose(plan);
}

std::string composedLayout(int number) {
    // A number outside the range makes at() throw std::out_of_range; one below it wraps to a huge
    // index.
    return layoutOf(plans().at(static_cast<std::size_t>(number - kFirstComposedLevel)));
}

}  // namespace velmoro::tools
