// Test fixture for the vehicle: the shared game world with an empty scene named "GamePlay"
// loaded (the car's rules read the scene's name), builders for floors, solids and triggers,
// and a level manager that spawns one of the real car templates at a spawn point.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/mesh/mesh_filter.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/cameras/CameraFollow.h"
#include "game/cameras/cameras_components.h"
#include "game/vehicle/CarBase.h"
#include "game/vehicle/WHeelGroup.h"
#include "game/vehicle/vehicle_components.h"
#include "tests/game/game_world_fixture.h"

namespace velmoro::testing {

// One scene of the given name whose objects the test builds itself; templates come from the
// game's content.
class StageSource final : public engine::SceneSource {
  public:
    StageSource(engine::ContentLibrary& content, std::string name)
        : content_(content), name_(std::move(name)) {}

    int sceneCount() const override { return 1; }
    std::optional<std::string> sceneName(int buildIndex) const override {
        if (buildIndex != 0) return std::nullopt;
        return name_;
    }
    std::optional<int> sceneIndex(std::string_view name) const override {
        if (name != name_) return std::nullopt;
        return 0;
    }
    void populate(engine::World&, int) override {}
    engine::SceneObject& templateRoot(engine::World& world, std::string_view path) override {
        return content_.templateRoot(world, path);
    }

  private:
    engine::ContentLibrary& content_;
    std::string name_;
};

class VehicleFixture : public GameWorldFixture {
  public:
    // The car templates of the game's content: cars/car0 ... cars/car12.
    static constexpr int kCarCount = 13;

    explicit VehicleFixture(std::string sceneName = "GamePlay")
        : stage(content, std::move(sceneName)) {
        registerVehicleComponents(registry);
        registerCamerasComponents(registry);
        world.setSceneSource(&stage);
        loadScene(0);
    }

    // A static box (m) with a visible cube, so that the car's set-up sees its name.
    engine::SceneObject& solid(const std::string& name, const engine::Vec3& position,
                               const engine::Vec3& size, engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = world.createObject(name, parent);
        o.setActive(false);
        o.transform().setLocalPosition(position);
        o.addComponent<engine::BoxCollider>().size = size;
        o.addComponent<engine::MeshFilter>().mesh = engine::makeCube();
        o.addComponent<engine::MeshRenderer>().material = ownMaterial;
        o.setActive(true);
        return o;
    }
    // A safe floor ("Plane" in its name) whose top is at y = 0.
    engine::SceneObject& floor() {
        return solid("Floor_Plane", {0.0f, -0.5f, 0.0f}, {400.0f, 1.0f, 400.0f});
    }
    engine::SceneObject& trigger(const std::string& name, const engine::Vec3& position,
                                 const engine::Vec3& size, engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = world.createObject(name, parent);
        o.setActive(false);
        o.transform().setLocalPosition(position);
        auto& box = o.addComponent<engine::BoxCollider>();
        box.size = size;
        box.isTrigger = true;
        o.setActive(true);
        return o;
    }

    // The level manager of the scene: `setUp` fills its scene fields before its level start,
    // which spawns car template `car` (cars/car0 ... cars/car12) at `spawn`, facing +z.
    GameManager& startLevel(int car = 0, const engine::Vec3& spawn = {0.0f, 0.02f, 0.0f},
                            const std::function<void(GameManager&)>& setUp = {}) {
        world.createObject("Spawn_Point").transform().setPosition(spawn);
        engine::SceneObject& holder = world.createObject("GameManager");
        holder.setActive(false);
        auto& manager = holder.addComponent<GameManager>();
        manager.Cars.clear();
        for (int i = 0; i < kCarCount; ++i) {
            manager.Cars.push_back(engine::TemplateRef("cars/car" + std::to_string(i)));
        }
        MainMenu::_current_vehicle = car;
        if (setUp) setUp(manager);
        holder.setActive(true);
        return manager;
    }
    // A car on the floor that has settled on its wheels.
    GameManager& parkedCar(int car = 0) {
        floor();
        GameManager& manager = startLevel(car);
        advance(1.0);
        return manager;
    }

    template <class F>
    void forEachCarComponent(F&& f) {
        for (const auto& c : car().object().components()) {
            if (c->isActiveAndEnabled()) f(*c);
        }
    }
    // Contacts as the physics delivers them to the car's root: to each of its components.
    void touch(engine::SceneObject& hit) {
        engine::Collision collision;
        collision.collider = hit.getComponent<engine::Collider>();
        collision.object = &hit;
        collision.thisCollider = car().getComponent<engine::Collider>();
        forEachCarComponent(
            [&](engine::Component& c) { engine::World::deliverCollisionEnter(c, collision); });
    }
    void enter(engine::SceneObject& trigger) {
        engine::Collider& collider = *trigger.getComponent<engine::Collider>();
        forEachCarComponent(
            [&](engine::Component& c) { engine::World::deliverTriggerEnter(c, collider); });
    }

    // The level camera: a Camera with the chase camera, which registers as `_camera`.
    engine::SceneObject& levelCamera(const engine::Vec3& position) {
        engine::SceneObject& o = world.createObject("LevelCamera");
        o.setActive(false);
        o.transform().setPosition(position);
        o.addComponent<engine::Camera>();
        o.addComponent<CameraFollow>();
        o.setActive(true);
        return o;
    }
    // The run's ad manager, started, with a banner made and loaded (then hidden by the level).
    _ads_manager& adsWithBanner() {
        engine::SceneObject* o = world.instantiate(engine::TemplateRef("ads/ad_manager"));
        _ads_manager& ads = *o->getComponent<_ads_manager>();
        advance(0.5);
        ads._show_display_Banner_new(platform::AdPosition::Top, platform::AdSize::Banner, true);
        advance(0.5);
        return ads;
    }
    bool isBannerShown() const { return !device->layout().banners.empty(); }

    CarBase& car() const { return *CarBase::Instance; }
    engine::Rigidbody& body() const { return *car().getComponent<engine::Rigidbody>(); }
    engine::Transform& carTransform() const { return car().transform(); }
    // The car's four wheel colliders, FL, FR, RL, RR.
    std::array<engine::WheelCollider*, 4> wheels() const {
        const WHeelGroup& g = *car().WG;
        return {g.FL->wC.get(), g.FR->wC.get(), g.RL->wC.get(), g.RR->wC.get()};
    }
    float horizontalSpeed() const {
        const engine::Vec3 v = body().velocity();
        return glm::length(engine::Vec3(v.x, 0.0f, v.z));
    }

    engine::MaterialHandle ownMaterial = std::make_shared<engine::Material>("prop");
    StageSource stage;
};

}  // namespace velmoro::testing
