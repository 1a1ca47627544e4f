// The car's contact rules: tagging the level by names, triggers, failure by collision, the
// obstacle's flash and the end-of-level camera.
#include "game/vehicle/VehicleBody.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/core/world.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/physics/animator.h"
#include "engine/physics/collision.h"
#include "game/level/GameManager.h"
#include "game/vehicle/level_outcome.h"

namespace velmoro {
namespace {

// Names of the level's safe surfaces, tested in this order.
constexpr std::array<std::string_view, 6> kHurdleNames = {"ramp", "container", "Plane",
                                                          "jump", "up",        "stand"};

constexpr float kBannerDelay = 0.5f;  // s after the finish or the failure
constexpr float kFlashSeconds = 0.25f;
// The failure camera's spot above the car, and how fast (per second) it glides there.
constexpr engine::Vec3 kFailCameraOffset{2.0f, 7.5f, 2.0f};
// Multiplied by the frame time, this is the share of the remaining distance covered in one frame:
// at 0.02 s, 2 x 0.02 = 4 percent. The glide is therefore fast at first and slows as it nears the
// spot.
constexpr float kFailCameraRate = 2.0f;
// The completion camera's turn, degrees a frame, before and once the complete panel shows.
constexpr float kCircleSpeedBeforePanel = 0.75f;
constexpr float kCircleSpeedWithPanel = 0.025f;

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

void releasePedals(GameManager& manager) {
    manager._accelerate(false);
    manager._brake(false);
}

}  // namespace

void VehicleBody::describe(engine::ClassBuilder<VehicleBody>& c) {
    c.field("body_mesh", &VehicleBody::body_mesh)
        .field("body_material", &VehicleBody::body_material)
        .field("_mesh", &VehicleBody::_mesh)
        .field("_speedCam", &VehicleBody::_speedCam);
    // The strings here must stay equal to those given to invoke() in onTriggerEnter and
    // onCollisionEnter, since the delayed calls find their method by name.
    c.method("CompleteAd", &VehicleBody::CompleteAd).method("FailAd", &VehicleBody::FailAd);
}

void VehicleBody::CompleteAd() {
    showBannerAgain();
}

void VehicleBody::FailAd() {
    showBannerAgain();
}

void VehicleBody::start() {
    body_mesh = object().getComponentInChildren<engine::MeshRenderer>();
    tagLevelObjects();
}

// Two passes, because "stand" is also a hurdle name. The first marks the stands of animated
// barriers, and the second leaves that mark alone. Without it a "stand_1" under
// "Animated_Barrier_2" would end as "hurdle", and hitting it would no longer fail the level.
void VehicleBody::tagLevelObjects() {
    for (engine::MeshFilter* filter : world().findComponents<engine::MeshFilter>()) {
        engine::SceneObject& o = filter->object();
        const engine::SceneObject* parent = o.parent();
        if (contains(o.name(), "stand") && parent != nullptr &&
            contains(parent->name(), "Animated_Barrier")) {
            o.setTag("obstacle");
        }
    }
    for (engine::MeshFilter* filter : world().findComponents<engine::MeshFilter>()) {
        engine::SceneObject& o = filter->object();
        const bool isHurdle =
            std::any_of(kHurdleNames.begin(), kHurdleNames.end(),
                        [&](std::string_view n) { return contains(o.name(), n); });
        // The object's name outranks its mesh: "ramp_end" drawn with a mesh called "Finish_line"
        // becomes a hurdle. Matching is by substring, so "support" counts as well, through "up".
        if (isHurdle) {
            if (!o.compareTag("obstacle")) o.setTag("hurdle");
        } else if (filter->mesh && contains(filter->mesh->name, "Finish")) {
            o.setTag("Finish");
        }
    }
}

// The branches form one chain, so a marker sets off at most one rule. A finish touched after
// completion fails the first test and is still compared with the later names. The tutorial
// branches need the HUD page object, and a null one counts as not shown.
void VehicleBody::onTriggerEnter(engine::Collider& other) {
    GameManager* manager = GameManager::_instance.get();
    if (manager == nullptr) return;
    engine::SceneObject& marker = other.object();
    const std::string_view name = marker.name();
    engine::SceneObject* markers = marker.parent();
    engine::SceneObject* pages = manager->_HUD_Tut.get();

    if (contains(name, "Finish") && !manager->isCompleted) {
        manager->Complete();
        manager->isCompleted = true;
        invoke("CompleteAd", kBannerDelay);
    } else if (contains(name, "Lift")) {
        if (auto* lift = marker.getComponent<engine::Animator>()) lift->setEnabled(true);
    } else if (contains(name, "brake") && isShown(pages)) {
        // Nothing in this class sets the time scale back, so the game stays frozen until other
        // code does. The pedals are released in the same step, so that a held pedal does not carry
        // over into the resumed game.
        world().time().setTimeScale(0.0f);
        setChildActive(pages, 0, false);
        setChildActive(pages, 1, true);
        marker.setActive(false);
        setChildActive(markers, 1, true);
        releasePedals(*manager);
    } else if (contains(name, "steer") && isShown(pages)) {
        world().time().setTimeScale(0.0f);
        setChildActive(pages, 4, true);
        marker.setActive(false);
        releasePedals(*manager);
        setChildActive(markers, 2, true);
    } else if (contains(name, "camera") && isShown(pages)) {
        world().time().setTimeScale(0.0f);
        setChildActive(pages, 3, true);
        marker.setActive(false);
        releasePedals(*manager);
    }
}

// The tag test comes first, so driving over hurdles costs no manager lookup. The two flags then
// let only the first harmful contact through: later ones start no second flash, banner call or
// Fail().
void VehicleBody::onCollisionEnter(const engine::Collision& collision) {
    engine::SceneObject& hit = *collision.object;
    if (hit.compareTag("hurdle") || hit.compareTag("mine")) return;
    GameManager* manager = GameManager::_instance.get();
    if (manager == nullptr || manager->isCompleted || manager->isFailed) return;

    // The reason and the flag are set before Fail(), so both are already in place for whatever it
    // does.
    manager->setFailReason(GameManager::FailReason::HitSomething);
    manager->isFailed = true;
    manager->Fail();
    engine::MeshRenderer* renderer = hit.getComponent<engine::MeshRenderer>();
    if (renderer == nullptr) renderer = hit.getComponentInChildren<engine::MeshRenderer>();
    if (renderer != nullptr) {
        // Saved before the flash starts, because alert() puts this material back after each blink;
        // saved later, it could be the alert material itself.
        manager->prop_material = renderer->material;
        startRoutine(alert(renderer));
    }
    freezeBody(&object());
    // Stops the obstacle's own animator even when it lies outside `level_temp`, whose animators
    // are disabled separately below.
    if (auto* mover = hit.getComponentInParent<engine::Animator>()) mover->setEnabled(false);
    invoke("FailAd", kBannerDelay);
    if (engine::SceneObject* level = manager->level_temp.get()) {
        for (auto* animator : level->getComponentsInChildren<engine::Animator>(true)) {
            animator->setEnabled(false);
        }
    }
}

// One round is 0.25 s of alert material and 0.25 s of the kept one. The panel is tested only at
// the start of a round, so the flash ends on the kept material: a panel opening 0.1 s into a round
// lets it finish at 0.5 s. The renderer and the manager are looked up again after a wait, since
// either may be gone by then; `own` stands in when the manager is.
engine::Routine VehicleBody::alert(engine::Ref<engine::MeshRenderer> obj) {
    const engine::MaterialHandle own = obj->material;
    for (;;) {
        const GameManager* manager = GameManager::_instance.get();
        if (manager == nullptr || isShown(manager->_level_fail_panel.get()) || !obj) co_return;
        obj->material = manager->alert_material;
        co_await engine::seconds(kFlashSeconds);
        if (!obj) co_return;
        manager = GameManager::_instance.get();
        obj->material = manager != nullptr ? manager->prop_material : own;
        co_await engine::seconds(kFlashSeconds);
    }
}

// Falls back to the car's root when no renderer was found or it no longer exists.
engine::Vec3 VehicleBody::focusPosition() const {
    const engine::MeshRenderer* focus = body_mesh.get();
    return focus != nullptr ? focus->transform().position() : transform().position();
}

void VehicleBody::update() {
    const GameManager* manager = GameManager::_instance.get();
    if (manager == nullptr || (!manager->isFailed && !manager->isCompleted)) return;
    engine::Transform* camera = manager->_camera.get();
    if (camera == nullptr) return;
    // Repeated every frame of the ending, which also covers failures raised elsewhere, such as the
    // airborne rule, that leave the chase camera running.
    stopChaseCamera(*manager);
    const float dt = world().time().deltaTime();

    if (manager->isFailed) {
        const engine::Vec3 focus = focusPosition();
        // The clamp keeps a long frame from overshooting: from 0.5 s upwards the share is 1 and
        // the camera lands exactly on its spot.
        const float t = std::clamp(kFailCameraRate * dt, 0.0f, 1.0f);
        camera->setPosition(glm::mix(camera->position(), focus + kFailCameraOffset, t));
        camera->lookAt(focus);
        // Failure wins when both flags are set, so the circling below is for completed levels that
        // have not failed.
        return;
    }
    const float target = isShown(manager->_level_complete_panel.get()) ? kCircleSpeedWithPanel
                                                                       : kCircleSpeedBeforePanel;
    // The turn eases towards its target rather than jumping. From 0 with a frame of 0.02 s, the
    // first step is 0.75 x 0.02 = 0.015 degrees; when the panel appears it slows down in the same
    // way.
    _speedCam += (target - _speedCam) * std::clamp(dt, 0.0f, 1.0f);
    const engine::SceneObject* car = manager->_vehicles.get();
    const engine::Vec3 center =
        car != nullptr ? car->transform().position() : transform().position();
    camera->rotateAround(center, engine::kVec3Up, _speedCam);
    camera->lookAt(center);
}

}  // namespace velmoro
