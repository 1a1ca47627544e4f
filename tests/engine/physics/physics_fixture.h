// Test fixtures for the physics: a headless world with a PhysicsSystem stepped one physics step
// per frame, builders for floors, boxes and a four-wheel car, and a component that records the
// contact events its object hears.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/prefs/memory_store.h"

namespace velmoro::engine::testing {

// Records "trigger:<other object>" and "collision:<other object>" as they are delivered.
class ContactLog : public Component {
  public:
    std::vector<std::string> heard;
    std::vector<Collision> collisions;
    std::vector<Collider*> triggers;

  protected:
    void onTriggerEnter(Collider& other) override {
        heard.push_back("trigger:" + other.object().name());
        triggers.push_back(&other);
    }
    void onCollisionEnter(const Collision& collision) override {
        heard.push_back("collision:" + collision.object->name());
        collisions.push_back(collision);
    }
};

// The wheels' corners of the test car: front left, front right, rear left, rear right.
inline constexpr Vec3 kWheelSpots[4] = {
    {-0.8f, 0.0f, 1.3f}, {0.8f, 0.0f, 1.3f}, {-0.8f, 0.0f, -1.3f}, {0.8f, 0.0f, -1.3f}};

struct TestCar {
    SceneObject* root = nullptr;
    Rigidbody* body = nullptr;
    WheelCollider* wheels[4] = {};

    void setMotor(float torque) {
        for (WheelCollider* w : wheels) {
            w->motorTorque = torque;
            w->brakeTorque = 0.0f;
        }
    }
    void setBrake(float torque) {
        for (WheelCollider* w : wheels) {
            w->motorTorque = 0.0f;
            w->brakeTorque = torque;
        }
    }
    void setSteer(float degrees) {
        wheels[0]->steerAngle = degrees;
        wheels[1]->steerAngle = degrees;
    }
    int groundedCount() const {
        int count = 0;
        for (const WheelCollider* w : wheels) count += w->isGrounded() ? 1 : 0;
        return count;
    }
    Vec3 position() const { return root->transform().position(); }
    float horizontalSpeed() const {
        const Vec3 v = body->velocity();
        return glm::length(Vec3(v.x, 0.0f, v.z));
    }
};

class PhysicsFixture {
  public:
    static constexpr float kStep = 0.02f;

    PhysicsFixture() {
        // Names the classes, for the messages.
        registerPhysicsComponents(registry);
        world.setPrefs(&prefs);
        world.log().setEchoToStderr(false);
        world.log().setRecording(true);
        physics = &world.addSubsystem(std::make_unique<PhysicsSystem>());
    }

    // Frames of one physics step each.
    void steps(int count) {
        for (int i = 0; i < count; ++i) world.frame(kStep);
    }
    void seconds(float s) { steps(static_cast<int>(s / kStep + 0.5f)); }

    // Physics components read their settings when enabled, so objects are built hidden and
    // shown when complete.
    SceneObject& hidden(const std::string& name, const Vec3& position,
                        SceneObject* parent = nullptr) {
        SceneObject& o = world.createObject(name, parent);
        o.setActive(false);
        o.transform().setLocalPosition(position);
        return o;
    }

    SceneObject& box(const std::string& name, const Vec3& position, const Vec3& size,
                     SceneObject* parent = nullptr) {
        SceneObject& o = hidden(name, position, parent);
        o.addComponent<BoxCollider>().size = size;
        o.setActive(true);
        return o;
    }
    // A static floor whose top is at height y.
    SceneObject& floor(float y = 0.0f, const std::string& name = "Floor") {
        return box(name, {0.0f, y - 0.5f, 0.0f}, {200.0f, 1.0f, 200.0f});
    }
    SceneObject& trigger(const std::string& name, const Vec3& position, const Vec3& size) {
        SceneObject& o = hidden(name, position);
        auto& c = o.addComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = true;
        o.setActive(true);
        return o;
    }
    SceneObject& dynamicBox(const std::string& name, const Vec3& position, const Vec3& size,
                            float mass = 1.0f) {
        SceneObject& o = hidden(name, position);
        o.addComponent<Rigidbody>().setMass(mass);
        o.addComponent<BoxCollider>().size = size;
        o.setActive(true);
        return o;
    }

    // A 1,200 kg car, 1.8 m wide and 4.2 m long, its body 0.2 to 1.2 m above its origin, on four
    // 0.35 m wheels whose suspension tops are at its origin's height.
    TestCar car(const Vec3& position, const Quat& rotation = kQuatIdentity) {
        TestCar car;
        car.root = &hidden("Car", position);
        car.root->setTag("Player");
        car.root->transform().setRotation(rotation);
        car.body = &car.root->addComponent<Rigidbody>();
        car.body->setMass(1200.0f);
        auto& shell = car.root->addComponent<BoxCollider>();
        shell.size = Vec3(1.8f, 1.0f, 4.2f);
        shell.center = Vec3(0.0f, 0.7f, 0.0f);
        const char* names[4] = {"FL", "FR", "RL", "RR"};
        for (int i = 0; i < 4; ++i) {
            SceneObject& w = world.createObject(names[i], car.root);
            w.transform().setLocalPosition(kWheelSpots[i]);
            car.wheels[i] = &w.addComponent<WheelCollider>();
        }
        car.root->setActive(true);
        return car;
    }

    ComponentRegistry registry;
    MemoryPreferenceStore prefs;
    World world;
    PhysicsSystem* physics = nullptr;
};

}  // namespace velmoro::engine::testing
