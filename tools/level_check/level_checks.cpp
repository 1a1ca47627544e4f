// Level checks over the template's object tree, as the car and the level manager will see it.
#include "tools/level_check/level_checks.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string_view>

#include <fmt/format.h>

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
constexpr Vec3 kCarMax{0.9f, 1.6f, 2.1f};
// A finish trigger shorter than this can pass under or over the car's body.
constexpr float kFinishHeight = 1.5f;
constexpr int kMineEffectChild = 2;
// Name parts that make a meshed object safe to touch, in the order the car tests them.
constexpr std::array<std::string_view, 6> kSafeNames = {"ramp", "container", "Plane",
                                                        "jump", "up",        "stand"};
constexpr std::array<std::string_view, 3> kMarkerNames = {"brake", "steer", "camera"};

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Shown with every ancestor up to the level's root (templates have no scene to be active in).
bool isShownInLevel(const SceneObject& object) {
    for (const SceneObject* at = &object; at != nullptr; at = at->parent()) {
        if (!at->activeSelf()) return false;
    }
    return true;
}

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
    if (contains(object.name(), "stand") && parent != nullptr &&
        contains(parent->name(), "Animated_Barrier")) {
        return "obstacle";
    }
    for (const std::string_view part : kSafeNames) {
        if (contains(object.name(), part)) return "hurdle";
    }
    if (filter->mesh && contains(filter->mesh->name, "Finish")) return "Finish";
    return object.tag();
}

bool isFatal(const SceneObject& object) {
    const std::string tag = tagAtPlay(object);
    return tag != "hurdle" && tag != "mine";
}

struct Box {
    Vec3 min{std::numeric_limits<float>::max()};
    Vec3 max{std::numeric_limits<float>::lowest()};

    void add(const Vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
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
        half[static_cast<int>(capsule->direction)] = static_cast<float>(capsule->height) * 0.5f;
        return std::pair{capsule->center - half, capsule->center + half};
    }
    if (const auto* meshCollider = dynamic_cast<const engine::MeshCollider*>(&collider)) {
        engine::MeshHandle mesh = meshCollider->mesh;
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
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 local{(corner & 1) != 0 ? hi.x : lo.x, (corner & 2) != 0 ? hi.y : lo.y,
                         (corner & 4) != 0 ? hi.z : lo.z};
        const Vec3 world = collider.object().transform().transformPoint(local);
        out.add(frame == nullptr ? world : frame->inverseTransformPoint(world));
    }
    return out;
}

class LevelChecker {
  public:
    LevelChecker(const SceneObject& root, int number) : number_(number) { collect(root, objects_); }

    std::vector<std::string> run() {
        checkSpawn();
        checkFinish();
        checkMarkers();
        checkMines();
        checkLifts();
        checkBarriers();
        checkSolids();
        return std::move(problems_);
    }

  private:
    template <class... Args>
    void problem(fmt::format_string<Args...> format, Args&&... args) {
        problems_.push_back(fmt::format(format, std::forward<Args>(args)...));
    }

    std::vector<const Collider*> collidersOf(const SceneObject& object, bool isTrigger) const {
        std::vector<const Collider*> out;
        if (!isShownInLevel(object)) return out;
        for (const Collider* c : object.getComponents<Collider>()) {
            if (c->enabled() && c->isTrigger == isTrigger) out.push_back(c);
        }
        return out;
    }

    void checkSpawn() {
        std::vector<const SceneObject*> spawns;
        for (const SceneObject* o : objects_) {
            if (o->name() == kSpawn) spawns.push_back(o);
        }
        if (spawns.size() != 1) {
            problem("{} objects named {}; the level needs exactly one", spawns.size(), kSpawn);
            return;
        }
        const SceneObject& spawn = *spawns.front();
        if (!isShownInLevel(spawn))
            problem("{} is hidden: the level manager cannot find it", kSpawn);
        const Box car{kCarMin, kCarMax};
        for (const SceneObject* o : objects_) {
            for (const bool isTrigger : {false, true}) {
                for (const Collider* c : collidersOf(*o, isTrigger)) {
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

    void checkFinish() {
        bool hasTrigger = false;
        bool isTallEnough = false;
        bool hasMesh = false;
        for (const SceneObject* o : objects_) {
            if (contains(o->name(), "Finish")) {
                for (const Collider* c : collidersOf(*o, true)) {
                    hasTrigger = true;
                    const auto bounds = boundsIn(*c, nullptr);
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
            if (tagAtPlay(*o) == "Finish" && !collidersOf(*o, false).empty()) {
                problem("the finish slot '{}' is solid: touching it fails the level", o->path());
            }
        }
        if (!hasTrigger) problem("no trigger whose name contains \"Finish\"");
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
        for (std::size_t i = 0; i < kMarkerNames.size(); ++i) {
            if (found[i].size() != 1) {
                problem("the tutorial needs one {} marker trigger, found {}", kMarkerNames[i],
                        found[i].size());
                return;
            }
        }
        const SceneObject* parent = found[0].front()->parent();
        for (std::size_t i = 0; i < kMarkerNames.size(); ++i) {
            const SceneObject& marker = *found[i].front();
            if (marker.parent() != parent ||
                marker.transform().siblingIndex() != static_cast<int>(i)) {
                problem("tutorial markers out of order: '{}' must be child {} of '{}'",
                        marker.path(), i, parent != nullptr ? parent->path() : "the level");
            }
            const bool isShownAtStart = i == 0;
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
            if (collidersOf(*o, false).empty() || !isFatal(*o)) continue;
            if (o->getComponent<engine::MeshRenderer>() == nullptr) {
                problem("'{}' fails the level when touched but has no mesh renderer", o->path());
            }
        }
    }

    int number_;
    std::vector<const SceneObject*> objects_;
    std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> checkLevel(const engine::SceneObject& root, int number) {
    return LevelChecker(root, number).run();
}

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
    std::optional<engine::ContentLibrary> content;
    try {
        content.emplace(contentDir, registry);
    } catch (const engine::SceneDataError& e) {
        report.problems.push_back(e.what());
        return report;
    }
    for (int number = 1;; ++number) {
        const std::string path = fmt::format("levels/level{}", number);
        if (!content->hasTemplate(path)) break;
        report.levelCount = number;
        try {
            for (const std::string& p : checkLevel(content->templateRoot(world, path), number)) {
                report.problems.push_back(fmt::format("level{}: {}", number, p));
            }
        } catch (const engine::SceneDataError& e) {
            report.problems.push_back(fmt::format("level{}: {}", number, e.what()));
        }
    }
    return report;
}

}  // namespace velmoro::tools
