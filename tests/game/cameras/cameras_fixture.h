// Test fixture for the cameras: the shared game world, stepped one physics step per frame, scenes
// built in code under a chosen name, and the small objects the camera tests are made of.
#pragma once

#include <functional>

#include "engine/render/camera.h"
#include "game/cameras/CamSystem.h"
#include "game/cameras/CameraFollow.h"
#include "tests/game/cameras/code_scenes.h"
#include "tests/game/game_world_fixture.h"

namespace velmoro::testing {

class CamerasFixture : public GameWorldFixture {
  public:
    CamerasFixture() : scenes(content) {
        CamSystem::Instance = nullptr;
        world.setSceneSource(&scenes);
    }
    ~CamerasFixture() { CamSystem::Instance = nullptr; }

    // Frames of exactly one physics step each.
    void steps(int count) {
        for (int i = 0; i < count; ++i) world.frame(engine::Time::kFixedDeltaTime);
    }

    // The level manager of an empty level (no level or car templates to spawn).
    GameManager& levelManager() {
        return world.createObject("GameManager").addComponent<GameManager>();
    }

    // An object standing in for the car, at a position and a yaw in degrees.
    engine::SceneObject& car(const engine::Vec3& position, float yawDegrees = 0.0f) {
        engine::SceneObject& object = world.createObject("Car");
        object.transform().setPositionAndRotation(
            position, engine::quatAngleAxis(yawDegrees, engine::kVec3Up));
        return object;
    }

    // A level camera (Camera + CameraFollow) following target, set up before it is enabled.
    CameraFollow& chaseCamera(engine::Transform* target, engine::SceneObject* parent = nullptr,
                              const std::function<void(CameraFollow&)>& setUp = {}) {
        engine::SceneObject& object = world.createObject("Chase Camera", parent);
        object.setActive(false);
        object.addComponent<engine::Camera>();
        auto& follow = object.addComponent<CameraFollow>();
        follow.target = target;
        if (setUp) setUp(follow);
        object.setActive(true);
        return follow;
    }

    CodeScenes scenes;
};

}  // namespace velmoro::testing
