// The garage orbit: start angles from the store, the drag with its coasting turn, the menu's
// idle drift, and the save when the camera goes away.
#include "game/cameras/garageOrbit.h"

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/prefs/preference_store.h"
#include "game/level/GameManager.h"
#include "game/progress/pref_keys.h"

namespace velmoro {
namespace {

// Orbits a camera around its parent with one-finger drags. start loads the angles, update turns
// drags into velocities, adds these to the angles and writes the local pose, and onDisable saves
// the angles. isDrag sets the flag that update checks before it accepts a drag, and
// hasLoadedAngles_ ties the save to a start that has run.
constexpr int kMenuSceneIndex = 1;
constexpr float kDragGain = 0.025f;
constexpr float kIdleYawPerSecond = 2.0f;
// While nobody drags in the menu, the pitch eases into this band.
constexpr float kIdlePitchLow = 20.0f;
constexpr float kIdlePitchHigh = 25.0f;

}  // namespace

void garageOrbit::describe(engine::ClassBuilder<garageOrbit>& c) {
    c.field("offset", &garageOrbit::offset);
    c.field("target", &garageOrbit::target);
    c.field("distance", &garageOrbit::distance);
    c.field("xSpeed", &garageOrbit::xSpeed);
    c.field("ySpeed", &garageOrbit::ySpeed);
    c.field("yMinLimit", &garageOrbit::yMinLimit);
    c.field("yMaxLimit", &garageOrbit::yMaxLimit);
    c.field("smoothTime", &garageOrbit::smoothTime);
    c.field("saveEn", &garageOrbit::saveEn);
    c.field("defaultAngle", &garageOrbit::defaultAngle);
    c.method("isDrag", &garageOrbit::isDrag);
}

float garageOrbit::ClampAngle(float angle, float min, float max) {
    // At most one turn is taken out: 400 becomes 40, but 800 becomes 440 and, with limits of -20
    // and 80, ends at 80.
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return engine::clamp(angle, min, max);
}

void garageOrbit::isDrag(bool value) {
    orbitEn = value;
}

void garageOrbit::start() {
    world().setTargetFrameRate(60);
    if (saveEn) {
        const engine::PreferenceStore& prefs = world().prefs();
        // defaultAngle is both the fallback for a missing key and the place the stored value
        // lands, so the assignments below serve either case.
        defaultAngle.x = prefs.getFloat(kXaixKey, defaultAngle.x);
        defaultAngle.y = prefs.getFloat(kYaixKey, defaultAngle.y);
        tDistance = prefs.getFloat(kDistanceKey, 0.0f);
    }
    orbitEn = false;
    rotationYAxis = defaultAngle.y;
    rotationXAxis = defaultAngle.x;
    hasLoadedAngles_ = true;
}

bool garageOrbit::isLevelOver() const {
    // The manager's flags are not consulted in the menu scene or one with a lower index.
    if (world().activeSceneIndex() <= kMenuSceneIndex) return false;
    const GameManager* manager = GameManager::_instance.get();
    return manager != nullptr && (manager->isCompleted || manager->isFailed);
}

void garageOrbit::update() {
    if (isLevelOver() || !target) return;
    const float dt = world().time().deltaTime();

    // Cleared only by a finger that moved, so the menu's drift goes on under a finger held still.
    isRotate = true;
    const auto* input = world().subsystem<engine::InputSystem>();
    if (orbitEn && input != nullptr && input->touchCount() == 1 &&
        input->getTouch(0).phase == engine::TouchPhase::Moved) {
        const engine::Vec2 moved = input->getTouch(0).deltaPosition;
        // At the default gain, 10 pixels in a frame of 1/60 s add 10 * 120 / 60 * 0.025 = 0.5
        // degrees per frame.
        velocityX += moved.x * xSpeed * dt * kDragGain;
        velocityY += moved.y * ySpeed * dt * kDragGain;
        isRotate = false;
    }

    rotationYAxis += velocityX;
    rotationXAxis = ClampAngle(rotationXAxis - velocityY, yMinLimit, yMaxLimit);

    if (world().activeSceneIndex() == kMenuSceneIndex && isRotate) {
        rotationYAxis += kIdleYawPerSecond * dt;
        // The clamp yields the nearest edge of the band: from a pitch of 40 the goal is 25, and a
        // frame of 1/60 s moves it by 0.25 degrees. A pitch inside the band is its own goal and
        // stays.
        rotationXAxis = engine::lerp(rotationXAxis,
                                     ClampAngle(rotationXAxis, kIdlePitchLow, kIdlePitchHigh), dt);
    }

    const engine::Quat rotation = engine::quatFromEuler({rotationXAxis, rotationYAxis, 0.0f});
    engine::Transform& self = transform();
    self.setLocalRotation(rotation);
    // The back-off vector turns with the camera, so with a zero offset the camera keeps facing the
    // parent's origin.
    self.setLocalPosition(rotation * (engine::Vec3(0.0f, 0.0f, -distance) + offset));

    velocityX = engine::lerp(velocityX, 0.0f, dt * smoothTime);
    velocityY = engine::lerp(velocityY, 0.0f, dt * smoothTime);
}

void garageOrbit::onDisable() {
    if (!saveEn || !hasLoadedAngles_) return;
    engine::PreferenceStore& prefs = world().prefs();
    prefs.setFloat(kXaixKey, rotationXAxis);
    prefs.setFloat(kYaixKey, rotationYAxis);
    prefs.setFloat(kDistanceKey, tDistance);
}

}  // namespace velmoro
