// Level checks over the template's object tree, as the car and the level manager will see it.
#include "tools/level_check/level_checks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <numeric>
#include <optional>
#include <set>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/component_registry.h"
#include "engine/core/errors.h"
#include "engine/core/world.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/mesh/mesh_library.h"
#include "engine/physics/animator.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/material_library.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_components.h"
#include "engine/scene/content_library.h"
#include "game/vehicle/vehicle_components.h"

namespace velmoro::tools {
namespace {

using engine::Collider;
using engine::SceneObject;
using engine::Vec3;

constexpr std::string_view kSpawn = "Spawn_Point";
// The car's body around its origin (which sits on the ground): 4.2 x 1.8 m, from just above
// the wheels' contact to its roof.
constexpr Vec3 kCarMin{-0.9f, 0.15f, -2.1f};
// x is the car's width and z its length, so the box fits the frame of a spawn point that faces
// along z. The 0.15 m floor keeps a road whose top lies at height 0 from counting as an overlap.
constexpr Vec3 kCarMax{0.9f, 1.6f, 2.1f};
// A finish trigger shorter than this can pass under or over the car's body.
constexpr float kFinishHeight = 1.5f;
// The effect is found by its position under the mine's parent and not by name, so reordering those
// children changes which object checkMines looks at.
constexpr int kMineEffectChild = 2;
// Name parts that make a meshed object safe to touch, in the order the car tests them.
constexpr std::array<std::string_view, 6> kSafeNames = {"ramp", "container", "Plane",
                                                        "jump", "up",        "stand"};
// The order matters: checkMarkers uses the index here as the sibling index a marker must have, and
// expects the first to start shown and the rest hidden.
constexpr std::array<std::string_view, 3> kMarkerNames = {"brake", "steer", "camera"};

// The match is case-sensitive and may lie anywhere in the text, so "Plane" does not match
// "plane_2".
bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Shown with every ancestor up to the level's root (templates have no scene to be active in).
bool isShownInLevel(const SceneObject& object) {
    // The walk starts at the object itself, so its own flag counts as well as those of its
    // ancestors.
    for (const SceneObject* at = &object; at != nullptr; at = at->parent()) {
        if (!at->activeSelf()) return false;
    }
    return true;
}

// Appends the object before its children, depth first, without clearing `out`. The pointers are
// borrowed, so the tree must outlive the list.
void collect(const SceneObject& object, std::vector<const SceneObject*>& out) {
    out.push_back(&object);
    for (const engine::Transform* child : object.transform().children()) {
        collect(child->object(), out);
    }
}

// The tag the car gives an object when it is set up: meshed objects are sorted by their names
// (a stand right under an animated barrier is an obstacle), the others keep the scene's tag.
std::string tagAtPlay(const SceneObject& object) {
    const auto* filter = object.getComponent<engine::MeshFilter>();
    if (filter == nullptr || !isShownInLevel(object)) return object.tag();
    const SceneObject* parent = object.parent();
    // This test has to come before the loop over kSafeNames: that list also holds "stand" and
    // would turn the barrier's stand into a "hurdle".
    if (contains(object.name(), "stand") && parent != nullptr &&
        contains(parent->name(), "Animated_Barrier")) {
        return "obstacle";
    }
    for (const std::string_view part : kSafeNames) {
        if (contains(object.name(), part)) return "hurdle";
    }
    // Here the mesh's name counts, not the object's. An object named "ramp_1" with a "Finish" mesh
    // has already left the function as a "hurdle".
    if (filter->mesh && contains(filter->mesh->name, "Finish")) return "Finish";
    return object.tag();
}

// Whatever is not explicitly harmless is fatal, including an untagged object and one tagged
// "Finish".
bool isFatal(const SceneObject& object) {
    const std::string tag = tagAtPlay(object);
    return tag != "hurdle" && tag != "mine";
}

// Starts inside out, with min at the largest float and max at the lowest, so the first add() sets
// both to that point. A box with no points overlaps nothing.
struct Box {
    Vec3 min{std::numeric_limits<float>::max()};
    Vec3 max{std::numeric_limits<float>::lowest()};

    void add(const Vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    // The comparison is strict on all three axes, so boxes that merely share a face do not
    // overlap.
    bool overlaps(const Box& other) const {
        return glm::all(glm::lessThan(min, other.max)) && glm::all(glm::lessThan(other.min, max));
    }
};

// The collider's shape as a box in its object's own frame (before scale); none for a shape
// this check does not know.
std::optional<std::pair<Vec3, Vec3>> localShape(const Collider& collider) {
    if (const auto* box = dynamic_cast<const engine::BoxCollider*>(&collider)) {
        const Vec3 half = static_cast<Vec3>(box->size) * 0.5f;
        return std::pair{box->center - half, box->center + half};
    }
    if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(&collider)) {
        const Vec3 half(static_cast<float>(sphere->radius));
        return std::pair{sphere->center - half, sphere->center + half};
    }
    if (const auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(&collider)) {
        Vec3 half(static_cast<float>(capsule->radius));
        // The height spans the capsule from tip to tip, so it replaces the radius along the
        // capsule's axis. Radius 0.5, height 2 and direction 1 give half extents of (0.5, 1, 0.5).
        half[static_cast<int>(capsule->direction)] = static_cast<float>(capsule->height) * 0.5f;
        return std::pair{capsule->center - half, capsule->center + half};
    }
    if (const auto* meshCollider = dynamic_cast<const engine::MeshCollider*>(&collider)) {
        engine::MeshHandle mesh = meshCollider->mesh;
        // A mesh collider without a mesh of its own takes the one its object's MeshFilter shows;
        // with neither there is no shape to measure.
        if (!mesh) {
            if (const auto* filter = collider.object().getComponent<engine::MeshFilter>()) {
                mesh = filter->mesh;
            }
        }
        if (!mesh) return std::nullopt;
        return std::pair{meshCollider->center + mesh->boundsMin,
                         meshCollider->center + mesh->boundsMax};
    }
    return std::nullopt;
}

// The collider's corners seen from `frame` (world when null), as a box in that frame.
std::optional<Box> boundsIn(const Collider& collider, const engine::Transform* frame) {
    const auto shape = localShape(collider);
    if (!shape) return std::nullopt;
    const auto& [lo, hi] = *shape;
    Box out;
    // All eight corners are needed because the object may be turned relative to the frame. The
    // result is the upright box around them and can be larger than the collider: a 2 x 2 m base
    // turned by 45 degrees measures about 2.83 x 2.83 m.
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of `corner` pick the low or high side of x, y and z. Corner 5 is binary
        // 101, which gives hi.x, lo.y, hi.z.
        const Vec3 local{(corner & 1) != 0 ? hi.x : lo.x, (corner & 2) != 0 ? hi.y : lo.y,
                         (corner & 4) != 0 ? hi.z : lo.z};
        const Vec3 world = collider.object().transform().transformPoint(local);
        out.add(frame == nullptr ? world : frame->inverseTransformPoint(world));
    }
    return out;
}

// Whether `name` is `kind` followed by "_" and a number ("cone_3", not "cone_band").
bool isNumbered(std::string_view name, std::string_view kind) {
    // The length test asks for at least one character after the underscore, which rejects "cone_"
    // and also keeps the index in name[kind.size()] within the text.
    if (name.size() <= kind.size() + 1 || name.substr(0, kind.size()) != kind ||
        name[kind.size()] != '_') {
        return false;
    }
    // all_of is true for an empty range, so this relies on the length test above to have ruled out
    // a missing number.
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kind.size()) + 1, name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// The object's own name counts too, so a barrier is "under" itself.
bool isUnder(const SceneObject& object, std::string_view namePart) {
    for (const SceneObject* at = &object; at != nullptr; at = at->parent()) {
        if (contains(at->name(), namePart)) return true;
    }
    return false;
}

// The distance on the ground from (x, z) to a box.
float groundDistance(const Box& box, float x, float z) {
    // At most one of the two differences is positive; between the edges both are negative or zero
    // and 0 wins. For a box from x = 2 to 4, x = 1 gives 1 and x = 3 gives 0. Height is ignored,
    // and a point within the box's outline has distance 0.
    const float dx = std::max({box.min.x - x, 0.0f, x - box.max.x});
    const float dz = std::max({box.min.z - z, 0.0f, z - box.max.z});
    return std::hypot(dx, dz);
}

// A point of the route every half metre, with how far along it lies.
struct Sample {
    float x = 0.0f;
    float z = 0.0f;
    float along = 0.0f;
    float dx = 0.0f;  // the way the route heads there
    float dz = 1.0f;
};

// The first sample is the start itself, heading along +z until a leg gives a direction. Each
// waypoint then adds the samples of one straight leg, ending exactly on the waypoint.
std::vector<Sample> samplesOf(const Route& route, float startX, float startZ) {
    std::vector<Sample> out{{startX, startZ, 0.0f, 0.0f, 1.0f}};
    float x = startX;
    float z = startZ;
    float along = 0.0f;
    for (const Waypoint& w : route.points) {
        const float length = std::hypot(w.x - x, w.z - z);
        // Rounding up keeps the spacing at half a metre or less: a 1.2 m leg gives ceil(2.4) = 3
        // steps of 0.4 m. The minimum of 1 lets a leg of no length still add a sample and avoids
        // dividing by zero below.
        const int steps = std::max(1, static_cast<int>(std::ceil(length / 0.5f)));
        // (dx, dz) is a unit vector. A leg of no length has no direction, so it falls back to +z
        // instead of dividing by zero.
        const float dx = length > 0.0f ? (w.x - x) / length : 0.0f;
        const float dz = length > 0.0f ? (w.z - z) / length : 1.0f;
        // Counting starts at 1 because the leg's start is already in the list, as the previous
        // leg's end or the first sample.
        for (int i = 1; i <= steps; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(steps);
            out.push_back({x + (w.x - x) * f, z + (w.z - z) * f, along + length * f, dx, dz});
        }
        along += length;
        x = w.x;
        z = w.z;
    }
    return out;
}

// What waiting at a barrier, a lift and sweeping arms takes, on average.
float waitTime(Wait wait) {
    switch (wait) {
        case Wait::None:
            return 0.0f;
        case Wait::Open:
            return 4.0f;
        case Wait::Risen:
            return 5.5f;
        case Wait::Clear:
            return 4.0f;
    }
    // Reached only by a value that has no case above; such a wait costs nothing.
    return 0.0f;
}

constexpr float kSafeStart = 10.0f;   // m of route from the spawn point with nothing unsafe
constexpr float kStartReach = 1.5f;   // m either side of those first metres: half a car and more
constexpr float kFinishReach = 1.0f;  // m the route may end short of the finish trigger

// Flattens the level's tree once into objects_; the checks then walk that list independently and
// append their findings to problems_. The checker borrows the tree, the route and the measures, so
// they must outlive it, and it is meant for a single run().
class LevelChecker {
  public:
    LevelChecker(const SceneObject& root, int number, const RouteCheck& route)
        : root_(root), number_(number), route_(route) {
        collect(root, objects_);
    }

    std::vector<std::string> run() {
        checkSpawn();
        checkFinish();
        checkMarkers();
        checkMines();
        checkLifts();
        checkBarriers();
        checkSolids();
        checkOverlaps();
        // Without a route the other checks still apply, but the measures are left untouched, as
        // checkRoute is what fills them.
        if (route_.route != nullptr) checkRoute(*route_.route);
        // Moves the list out, so a second run() would not start from a known list of problems.
        return std::move(problems_);
    }

  private:
    template <class... Args>
    void problem(fmt::format_string<Args...> format, Args&&... args) {
        // The format string is matched against its arguments when the code is compiled, so a
        // message with a wrong placeholder does not build.
        problems_.push_back(fmt::format(format, std::forward<Args>(args)...));
    }

    std::vector<const Collider*> collidersOf(const SceneObject& object, bool isTrigger) const {
        std::vector<const Collider*> out;
        // A hidden object counts as having no colliders even if they are enabled, so checks built
        // on this function do not see its shapes.
        if (!isShownInLevel(object)) return out;
        for (const Collider* c : object.getComponents<Collider>()) {
            if (c->enabled() && c->isTrigger == isTrigger) out.push_back(c);
        }
        return out;
    }

    void checkSpawn() {
        std::vector<const SceneObject*> spawns;
        for (const SceneObject* o : objects_) {
            // The name must match exactly, unlike the finish, lifts and barriers, which are found
            // by a part of their names.
            if (o->name() == kSpawn) spawns.push_back(o);
        }
        if (spawns.size() != 1) {
            problem("{} objects named {}; the level needs exactly one", spawns.size(), kSpawn);
            // With no spawn point or several there is no single place to put the car, so the
            // overlap test is skipped.
            return;
        }
        const SceneObject& spawn = *spawns.front();
        if (!isShownInLevel(spawn))
            problem("{} is hidden: the level manager cannot find it", kSpawn);
        const Box car{kCarMin, kCarMax};
        for (const SceneObject* o : objects_) {
            for (const bool isTrigger : {false, true}) {
                for (const Collider* c : collidersOf(*o, isTrigger)) {
                    // Colliders are brought into the spawn point's frame, so the car's box can
                    // stay upright there however the spawn point is turned. A collider of unknown
                    // shape is skipped.
                    const auto bounds = boundsIn(*c, &spawn.transform());
                    if (bounds && bounds->overlaps(car)) {
                        problem("{} '{}' overlaps the car at {}",
                                isTrigger ? "trigger" : (isFatal(*o) ? "deadly solid" : "solid"),
                                o->path(), kSpawn);
                    }
                }
            }
        }
    }

    // Looks for two separate things that may sit on different objects: a trigger, found by the
    // object's name, and the visible slot, found by its mesh's name.
    void checkFinish() {
        bool hasTrigger = false;
        bool isTallEnough = false;
        bool hasMesh = false;
        for (const SceneObject* o : objects_) {
            if (contains(o->name(), "Finish")) {
                for (const Collider* c : collidersOf(*o, true)) {
                    hasTrigger = true;
                    const auto bounds = boundsIn(*c, nullptr);
                    // The height is measured in the world after rotation, and one trigger of
                    // sufficient height is enough.
                    if (bounds && bounds->max.y - bounds->min.y >= kFinishHeight)
                        isTallEnough = true;
                }
            }
            const auto* filter = o->getComponent<engine::MeshFilter>();
            if (filter == nullptr || !filter->mesh || !contains(filter->mesh->name, "Finish") ||
                !isShownInLevel(*o)) {
                continue;
            }
            hasMesh = true;
            // Asks for the tag at play, because a "Finish" mesh on an object whose name makes it a
            // "hurdle" can be touched without failing.
            if (tagAtPlay(*o) == "Finish" && !collidersOf(*o, false).empty()) {
                problem("the finish slot '{}' is solid: touching it fails the level", o->path());
            }
        }
        if (!hasTrigger) problem("no trigger whose name contains \"Finish\"");
        // Reported only when a trigger exists, so a missing trigger gives one message and not two.
        if (hasTrigger && !isTallEnough) {
            problem("the finish trigger is less than {} m tall: the car's body can miss it",
                    kFinishHeight);
        }
        if (!hasMesh) problem("no visible mesh whose name contains \"Finish\" (the parking slot)");
    }

    // Level 1 leads through brake, steer and camera markers: sibling triggers in that order,
    // the first shown, each of the others shown by the one before. Elsewhere a marker would
    // freeze the game under a tutorial page.
    void checkMarkers() {
        std::array<std::vector<const SceneObject*>, 3> found;
        for (const SceneObject* o : objects_) {
            // Reads the components directly instead of through collidersOf, since the second and
            // third markers start hidden and would be left out there.
            if (o->getComponents<Collider>().empty()) continue;
            bool isTrigger = false;
            for (const Collider* c : o->getComponents<Collider>()) isTrigger |= c->isTrigger;
            for (std::size_t i = 0; i < kMarkerNames.size(); ++i) {
                if (isTrigger && contains(o->name(), kMarkerNames[i])) found[i].push_back(o);
            }
        }
        if (number_ != 1) {
            for (std::size_t i = 0; i < kMarkerNames.size(); ++i) {
                for (const SceneObject* o : found[i]) {
                    problem("trigger '{}' is a tutorial {} marker outside the tutorial level",
                            o->path(), kMarkerNames[i]);
                }
            }
            return;
        }
        // The counts of all three markers are checked before any is used, because the code below
        // takes the front of each list.
        for (std::size_t i = 0; i < kMarkerNames.size(); ++i) {
            if (found[i].size() != 1) {
                problem("the tutorial needs one {} marker trigger, found {}", kMarkerNames[i],
                        found[i].size());
                return;
            }
        }
        // The brake marker's parent is the reference for the others. It is null when the marker is
        // the level's root, which the message then calls "the level".
        const SceneObject* parent = found[0].front()->parent();
        for (std::size_t i = 0; i < kMarkerNames.size(); ++i) {
            const SceneObject& marker = *found[i].front();
            // The sibling index must equal the marker's place in kMarkerNames, so the three have
            // to be the first children of their parent.
            if (marker.parent() != parent ||
                marker.transform().siblingIndex() != static_cast<int>(i)) {
                problem("tutorial markers out of order: '{}' must be child {} of '{}'",
                        marker.path(), i, parent != nullptr ? parent->path() : "the level");
            }
            const bool isShownAtStart = i == 0;
            // Tests the marker's own flag, not its ancestors', as that flag is what differs
            // between the first marker and the two that wait.
            if (marker.activeSelf() != isShownAtStart) {
                problem("tutorial marker '{}' must start {}", marker.path(),
                        isShownAtStart ? "shown" : "hidden (the marker before shows it)");
            }
        }
    }

    void checkMines() {
        for (const SceneObject* o : objects_) {
            if (o->getComponentByName("mine") == nullptr) continue;
            if (collidersOf(*o, true).empty()) {
                problem("mine '{}' has no trigger for the car to enter", o->path());
            }
            const SceneObject* parent = o->parent();
            // The effect is a sibling of the mine, or at least a child of the same parent. A mine
            // without a parent has no effect and is reported as such.
            const engine::Transform* effect =
                parent != nullptr ? parent->transform().child(kMineEffectChild) : nullptr;
            if (effect == nullptr) {
                problem("mine '{}' has no effect at child {} of its parent", o->path(),
                        kMineEffectChild);
            } else if (effect->object().activeSelf()) {
                problem("mine effect '{}' is shown before the mine goes off",
                        effect->object().path());
            }
        }
    }

    void checkLifts() {
        for (const SceneObject* o : objects_) {
            // Objects with "Lift" in the name but no active trigger are passed over, so a lift's
            // other parts need no Animator.
            if (!contains(o->name(), "Lift") || collidersOf(*o, true).empty()) continue;
            const auto* animator = o->getComponent<engine::Animator>();
            if (animator == nullptr) {
                problem("lift trigger '{}' has no Animator to start", o->path());
            } else if (animator->enabled()) {
                problem("lift '{}' moves before the car drives on: its Animator starts enabled",
                        o->path());
            }
        }
    }

    void checkBarriers() {
        for (const SceneObject* o : objects_) {
            if (!contains(o->name(), "Animated_Barrier")) continue;
            bool isMoved = false;
            // An Animator on the barrier itself or on any ancestor will do, since it can move what
            // lies under it; a lift's Animator, in contrast, must sit on the trigger's object.
            for (const SceneObject* at = o; at != nullptr; at = at->parent()) {
                isMoved |= at->getComponent<engine::Animator>() != nullptr;
            }
            if (!isMoved) problem("animated barrier '{}' has no Animator", o->path());
        }
    }

    // A solid that fails the level must show: the car cannot avoid what it cannot see, and
    // the failure flashes its renderer.
    void checkSolids() {
        for (const SceneObject* o : objects_) {
            // The renderer is looked for on the solid's own object; one on a child or parent does
            // not count.
            if (collidersOf(*o, false).empty() || !isFatal(*o)) continue;
            if (o->getComponent<engine::MeshRenderer>() == nullptr) {
                problem("'{}' fails the level when touched but has no mesh renderer", o->path());
            }
        }
    }

    // The solid boxes (and mine triggers) of the object and everything under it.
    std::vector<Box> boxesOf(const SceneObject& piece) const {
        std::vector<const SceneObject*> parts;
        collect(piece, parts);
        std::vector<Box> out;
        for (const SceneObject* part : parts) {
            for (const bool isTrigger : {false, true}) {
                // Triggers that are not mines take up no room, so pieces may stand inside them.
                if (isTrigger && part->getComponentByName("mine") == nullptr) continue;
                for (const Collider* c : collidersOf(*part, isTrigger)) {
                    if (const auto box = boundsIn(*c, nullptr)) out.push_back(*box);
                }
            }
        }
        return out;
    }

    // Props and hazards stand apart: no two pieces share room.
    void checkOverlaps() {
        // Boxes are gathered once per piece, before the pairs are compared. Everything below a
        // piece belongs to it, so its own parts may overlap one another.
        std::vector<std::pair<const SceneObject*, std::vector<Box>>> pieces;
        for (const engine::Transform* group : root_.transform().children()) {
            const std::string& name = group->object().name();
            // Only groups directly under the root with exactly these names are read. Their pieces
            // go into one list, so a prop is also compared with a hazard.
            if (name != "Props" && name != "Hazards") continue;
            for (const engine::Transform* piece : group->children()) {
                pieces.emplace_back(&piece->object(), boxesOf(piece->object()));
            }
        }
        // Pieces may intrude on each other by up to 5 cm. If one ends at x = 1.04 and the next
        // starts at 1.00, then 1.00 + 0.05 < 1.04 is false and they only touch; an end at 1.10
        // overlaps if the other axes do too.
        constexpr float kTouch = 0.05f;
        const auto overlap = [&](const Box& a, const Box& b) {
            return glm::all(glm::lessThan(a.min + kTouch, b.max)) &&
                   glm::all(glm::lessThan(b.min + kTouch, a.max));
        };
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            // Starting at i + 1 compares each pair once and no piece with itself.
            for (std::size_t j = i + 1; j < pieces.size(); ++j) {
                // Gathered over all box pairs first, so two pieces give one message however many
                // of their boxes meet.
                bool isOverlapping = false;
                for (const Box& a : pieces[i].second) {
                    for (const Box& b : pieces[j].second) isOverlapping |= overlap(a, b);
                }
                if (isOverlapping) {
                    problem("'{}' and '{}' overlap", pieces[i].first->path(),
                            pieces[j].first->path());
                }
            }
        }
    }

    // Walks the route in samples to find solids too near the start and the narrowest place, then
    // checks where the route ends and fills the measures. The route needs at least one point,
    // because its last one is read without a test.
    void checkRoute(const Route& route) {
        const SceneObject* spawn = nullptr;
        const SceneObject* finish = nullptr;
        for (const SceneObject* o : objects_) {
            if (o->name() == kSpawn) spawn = o;
            // A finish counts here only if it has an active trigger; the collidersOf(...).front()
            // calls further down depend on that.
            if (contains(o->name(), "Finish") && !collidersOf(*o, true).empty()) finish = o;
        }
        if (spawn == nullptr || finish == nullptr) return;  // reported by their own rules
        const Vec3 start = spawn->transform().position();
        const std::vector<Sample> samples = samplesOf(route, start.x, start.z);

        std::set<std::string> waited;
        for (const Waypoint& w : route.points) {
            if (w.wait != Wait::None) waited.insert(w.object);
        }
        // What the car must not touch, and which of it may not stand near the start: all but
        // the walls and rails along the road, and the pieces the route waits for.
        struct Obstacle {
            const SceneObject* object;
            Box box;
            bool isDeadly;
            bool isAlongRoad;
        };
        std::vector<Obstacle> obstacles;
        for (const SceneObject* o : objects_) {
            const bool isMine = o->getComponentByName("mine") != nullptr;
            const bool isMoving = isUnder(*o, "Animated_Barrier") || isUnder(*o, "Lift");
            // Only deadly solids narrow the route. Mines and moving pieces are kept in the list
            // just for the test near the start.
            const bool isDeadly = !isMine && !isMoving && isFatal(*o);
            bool isWaitedFor = false;
            // The route names the piece it waits for, while the colliders may sit on its children,
            // so the ancestors' names are compared as well.
            for (const SceneObject* at = o; at != nullptr; at = at->parent())
                isWaitedFor |= waited.contains(at->name());
            // Drops what the car may touch, such as ramps and other hurdles.
            if (!isMine && !isMoving && !isDeadly) continue;
            if (isMoving && isWaitedFor) continue;
            const bool isAlongRoad = contains(o->name(), "wall") || contains(o->name(), "rail");
            // isMine doubles as the trigger flag: a mine is measured by its triggers, everything
            // else by its solid colliders.
            for (const Collider* c : collidersOf(*o, isMine)) {
                if (const auto box = boundsIn(*c, nullptr))
                    obstacles.push_back({o, *box, isDeadly, isAlongRoad});
            }
        }

        // A set, because one object is usually near several samples and should be reported once.
        std::set<const SceneObject*> nearStart;
        float narrowest = std::numeric_limits<float>::max();
        Sample tightest;
        // The room across the route at each point: the nearest deadly solid on its left plus
        // the nearest on its right (twice the one side where the other is open ground).
        for (const Sample& p : samples) {
            // Stands for "nothing on this side". It is compared before adding, as the sum of two
            // such values would overflow to infinity.
            constexpr float kOpen = std::numeric_limits<float>::max();
            float left = kOpen;
            float right = kOpen;
            for (const Obstacle& o : obstacles) {
                const float d = groundDistance(o.box, p.x, p.z);
                if (p.along <= kSafeStart && !o.isAlongRoad && d < kStartReach)
                    nearStart.insert(o.object);
                if (!o.isDeadly) continue;
                // (qx, qz) leads from the sample to the nearest point of the box; it is zero when
                // the sample lies within the box's outline.
                const float qx = std::clamp(p.x, o.box.min.x, o.box.max.x) - p.x;
                const float qz = std::clamp(p.z, o.box.min.z, o.box.max.z) - p.z;
                // The sign of the cross product with the heading gives the side. Heading +z (dx =
                // 0, dz = 1) with a box 2 m away in +x gives 2 * 1 - 0 = 2, so it is on the right.
                // A box straight ahead or around the sample gives 0 and also counts as right.
                const bool isRight = qx * p.dz - qz * p.dx >= 0.0f;
                (isRight ? right : left) = std::min(isRight ? right : left, d);
            }
            // With 2 m on the left and 3 m on the right the room is 5 m; with the left open it is
            // 3 + 3 = 6 m. If both sides are open it stays at kOpen.
            const float room =
                left == kOpen && right == kOpen
                    ? kOpen
                    : (left == kOpen ? right : left) + (right == kOpen ? left : right);
            // The strict comparison keeps the first of several equally narrow places. A route with
            // no deadly solids leaves `narrowest` at the largest float, which passes the width
            // test below.
            if (room < narrowest) {
                narrowest = room;
                tightest = p;
            }
        }
        for (const SceneObject* o : nearStart) {
            problem("'{}' is within {} m of the route's first {} m", o->path(), kStartReach,
                    kSafeStart);
        }
        const float needed = route_.widestCar + kClearanceMargin;
        if (narrowest < needed) {
            problem(
                "the route has {:.2f} m of room at ({:.1f}, {:.1f}), {:.1f} m along; the "
                "widest car needs {:.2f}",
                narrowest, tightest.x, tightest.z, tightest.along, needed);
        }

        // Only the finish's first trigger is measured. If its shape is unknown, the miss is taken
        // as 0 and nothing is reported.
        const auto zone = boundsIn(*collidersOf(*finish, true).front(), nullptr);
        const Waypoint& end = route.points.back();
        const float miss = zone ? groundDistance(*zone, end.x, end.z) : 0.0f;
        if (miss > kFinishReach) {
            problem("the route ends {:.1f} m from the finish trigger '{}'", miss, finish->path());
        }

        if (route_.measures == nullptr) return;
        // The counts and the time below are added to what is already there, so the caller must
        // pass measures that start from zero.
        LevelMeasures& m = *route_.measures;
        m.level = number_;
        m.routeLength = routeLength(route);
        m.narrowest = narrowest;
        // Counts by name alone, hidden objects included. The number is required so that parts such
        // as "cone_band" are not counted beside "cone_3".
        for (const SceneObject* o : objects_) {
            for (const std::string_view kind : {"Mine", "cone", "bollard", "parked_car"})
                m.hazards += isNumbered(o->name(), kind) ? 1 : 0;
            for (const std::string_view kind : {"Animated_Barrier", "Lift"})
                m.moving += isNumbered(o->name(), kind) ? 1 : 0;
        }
        float x = start.x;
        float z = start.z;
        for (const Waypoint& w : route.points) {
            // Each leg takes its length over the waypoint's speed plus the average wait: 20 m at
            // speed 5 with Wait::Open adds 20 / 5 + 4 = 8. The speed must not be zero.
            m.autopilotTime += std::hypot(w.x - x, w.z - z) / w.speed + waitTime(w.wait);
            x = w.x;
            z = w.z;
        }
        if (const auto* box =
                dynamic_cast<const engine::BoxCollider*>(collidersOf(*finish, true).front())) {
            // This is the box's own width along x, before the object's scale. A trigger of another
            // shape leaves the tolerance as the caller set it.
            m.slotTolerance = static_cast<Vec3>(box->size).x;
        }
        // A 100 m route with 10 hazards, 2 moving pieces, 4 m of room and a 2 m slot scores 3 +
        // 3.5 + 2.4 + 3 + 1.6 = 13.5. Room of 8 m or more adds nothing, nor does a slot of 2.4 m
        // or wider; the floor of 0.5 m caps the room's share at 45.
        m.difficulty = 0.03f * m.routeLength + 0.35f * static_cast<float>(m.hazards) +
                       1.2f * static_cast<float>(m.moving) +
                       6.0f * std::max(0.0f, 4.0f / std::max(m.narrowest, 0.5f) - 0.5f) +
                       4.0f * std::max(0.0f, 2.4f - m.slotTolerance);
    }

    const SceneObject& root_;
    int number_;
    RouteCheck route_;
    std::vector<const SceneObject*> objects_;
    std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> checkLevel(const engine::SceneObject& root, int number,
                                    const RouteCheck& route) {
    // A new checker per call, so no problems carry over from one level to the next.
    return LevelChecker(root, number, route).run();
}

std::string measuresLine(const LevelMeasures& m) {
    // Doubled braces print as single ones, giving one JSON object on one line. The values are all
    // numbers, so nothing needs escaping.
    return fmt::format(
        "{{\"level\": {}, \"routeLength\": {:.1f}, \"narrowest\": {:.2f}, \"hazards\": {}, "
        "\"moving\": {}, \"autopilotTime\": {:.1f}, \"slotTolerance\": {:.2f}, "
        "\"difficulty\": {:.2f}}}",
        m.level, m.routeLength, m.narrowest, m.hazards, m.moving, m.autopilotTime, m.slotTolerance,
        m.difficulty);
}

namespace {

// Ranks from 1, ties sharing their mean rank.
std::vector<double> ranks(const std::vector<double>& values) {
    // Sorts indices instead of values, so each rank can be written back to the place its value
    // came from.
    std::vector<std::size_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    std::vector<double> out(values.size());
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i;
        while (j + 1 < order.size() && values[order[j + 1]] == values[order[i]]) ++j;
        // Positions i to j hold equal values and share the mean of their ranks. For {5, 3, 5} the
        // 3 gets rank 1 and both fives get (1 + 2) / 2 + 1 = 2.5, so the result is {2.5, 1, 2.5}.
        const double rank = (static_cast<double>(i + j) / 2.0) + 1.0;
        for (std::size_t k = i; k <= j; ++k) out[order[k]] = rank;
        i = j + 1;
    }
    return out;
}

}  // namespace

// Spearman's rank correlation: the ordinary correlation of the two rank lists. It is 1 when the
// difficulty rises with every level and -1 when it falls with every one; the order of the input
// does not matter.
double difficultyRankCorrelation(const std::vector<LevelMeasures>& measures) {
    if (measures.size() < 2) return 0.0;
    std::vector<double> levels;
    std::vector<double> scores;
    for (const LevelMeasures& m : measures) {
        levels.push_back(m.level);
        scores.push_back(m.difficulty);
    }
    const std::vector<double> a = ranks(levels);
    const std::vector<double> b = ranks(scores);
    const double n = static_cast<double>(a.size());
    const double meanA = std::accumulate(a.begin(), a.end(), 0.0) / n;
    const double meanB = std::accumulate(b.begin(), b.end(), 0.0) / n;
    double ab = 0.0;
    double aa = 0.0;
    double bb = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - meanA) * (b[i] - meanB);
        aa += (a[i] - meanA) * (a[i] - meanA);
        bb += (b[i] - meanB) * (b[i] - meanB);
    }
    // If all scores or all levels tie, their ranks do not vary and the quotient would be 0 / 0, so
    // the answer is 0.
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// Loads the content, finds the widest car and then checks levels 1, 2, 3 and so on. Failures it
// catches become problems in the report, so one bad level does not hide the others.
LevelsReport checkContentLevels(const std::filesystem::path& contentDir) {
    LevelsReport report;
    engine::ComponentRegistry registry;
    engine::registerMeshComponents(registry);
    engine::registerRenderComponents(registry);
    engine::registerPhysicsComponents(registry);
    registerVehicleComponents(registry);
    engine::World world;
    world.addSubsystem(std::make_unique<engine::MeshLibrary>(contentDir));
    world.addSubsystem(std::make_unique<engine::MaterialLibrary>(contentDir));
    // An optional, so that the library can be built inside the try block and still be used after
    // it.
    std::optional<engine::ContentLibrary> content;
    try {
        content.emplace(contentDir, registry);
    } catch (const engine::SceneDataError& e) {
        report.problems.push_back(e.what());
        // Without the library there are no level templates to check, so this failure ends the run.
        return report;
    }
    // The widest body in the garage: the solid boxes on its cars' roots, across.
    float widest = 0.0f;
    for (int car = 0;; ++car) {
        const auto file = contentDir / "templates" / "cars" / fmt::format("car{}.json", car);
        std::ifstream in(file, std::ios::binary);
        // The cars are numbered from 0 without gaps; the first file that cannot be opened ends the
        // search.
        if (!in) break;
        try {
            for (const auto& c :
                 nlohmann::json::parse(in).value("components", nlohmann::json::array())) {
                if (c.value("type", "") == "BoxCollider" && c.contains("size"))
                    widest = std::max(widest, c["size"][0].get<float>());
            }
        } catch (const nlohmann::json::exception& e) {
            // A malformed car file is reported and the search goes on with the next number.
            report.problems.push_back(fmt::format("{}: {}", file.string(), e.what()));
        }
    }
    for (int number = 1;; ++number) {
        const std::string path = fmt::format("levels/level{}", number);
        // As with the cars, the first missing number ends the loop, so a level after a gap is not
        // reached.
        if (!content->hasTemplate(path)) break;
        report.levelCount = number;
        std::optional<Route> route;
        try {
            route = readRoute(routeFile(contentDir, number));
        } catch (const std::runtime_error& e) {
            // A route that cannot be read is reported, and the level is still checked without it.
            report.problems.push_back(fmt::format("level{}: {}", number, e.what()));
        }
        // Made anew for each level, because checkRoute adds to its counters.
        LevelMeasures measures;
        // A null route makes the checker skip checkRoute. If no car gave a width, 2 m is assumed.
        // The pointers refer to locals that live until the check is done.
        const RouteCheck check{route ? &*route : nullptr, widest > 0.0f ? widest : 2.0f, &measures};
        try {
            for (const std::string& p :
                 checkLevel(content->templateRoot(world, path), number, check)) {
                report.problems.push_back(fmt::format("level{}: {}", number, p));
            }
            // Levels without a readable route have no measures, so the list can be shorter than
            // levelCount.
            if (route) report.measures.push_back(measures);
        } catch (const engine::SceneDataError& e) {
            report.problems.push_back(fmt::format("level{}: {}", number, e.what()));
        }
    }
    return report;
}

}  // namespace velmoro::tools
