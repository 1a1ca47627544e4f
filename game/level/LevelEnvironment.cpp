// A level's sky and sunlight.
#include "game/level/LevelEnvironment.h"

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"

namespace velmoro {

// Applies a level's sky colours and sunlight, held in fields that scene data sets. start writes
// the sun settings to one light, once, while the sky goes to every camera found, at the start and
// again in each lateUpdate. A field changed during play therefore alters the sky but not the sun.
void registerLevelEnvironment(engine::ComponentRegistry& registry) {
    registry.add<LevelEnvironment>("LevelEnvironment");
}

void LevelEnvironment::describe(engine::ClassBuilder<LevelEnvironment>& c) {
    c.field("skyTop", &LevelEnvironment::skyTop)
        .field("skyHorizon", &LevelEnvironment::skyHorizon)
        .field("skyGround", &LevelEnvironment::skyGround)
        .field("sunColor", &LevelEnvironment::sunColor)
        .field("sunIntensity", &LevelEnvironment::sunIntensity)
        .field("sunRotation", &LevelEnvironment::sunRotation)
        .field("ambientColor", &LevelEnvironment::ambientColor)
        .field("shadowStrength", &LevelEnvironment::shadowStrength);
}

void LevelEnvironment::paintSkies() const {
    for (engine::Camera* camera : world().findComponents<engine::Camera>()) {
        camera->skyTop = skyTop;
        camera->skyHorizon = skyHorizon;
        camera->skyGround = skyGround;
    }
}

void LevelEnvironment::start() {
    // A single light is set, the one the search returns. With no light in the world this block is
    // skipped and the skies are still painted.
    if (engine::Light* sun = world().findComponent<engine::Light>()) {
        sun->color = sunColor;
        sun->intensity = sunIntensity;
        sun->ambientColor = ambientColor;
        sun->shadowStrength = shadowStrength;
        sun->transform().setRotation(engine::quatFromEuler(sunRotation));
    }
    paintSkies();
}

// The player may switch to a camera that was not drawing when the level started.
void LevelEnvironment::lateUpdate() {
    paintSkies();
}

}  // namespace velmoro
