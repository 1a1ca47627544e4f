// WHeel: one wheel of the player's car — its wheel collider, the visible wheel that follows
// the collider's pose and the brake caliper that turns with the steering but never spins.
//
// On each wheel collider's object. Every frame: the collider's ground contact of the last
// physics step goes into `WHit` (`onBang` = no contact), its world pose into `pos` / `quat`;
// the visible wheel takes that pose; the caliper takes `pos` and the collider object's own
// rotation turned by 0.8 x the steer angle about its up axis. Scene data must draw both so
// that, at the identity rotation, the axle lies along x (a cylinder mesh turned 90 degrees
// about z in a child object).
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/math/quaternion.h"
#include "engine/physics/wheel_collider.h"

namespace velmoro {

class WHeel final : public engine::Component {
  public:
    engine::Ref<engine::WheelCollider> wC;      // the physics wheel
    engine::Ref<engine::SceneObject> wMesh;     // the visible wheel
    engine::Ref<engine::SceneObject> balata;    // the visible brake caliper
    engine::WheelHit WHit;                      // the last ground contact found
    engine::Vec3 pos{0.0f};                     // last world position of the wheel pose
    engine::Quat quat = engine::kQuatIdentity;  // last world rotation of the wheel pose
    bool onBang = false;                        // true while the last query found no ground contact

    // Collider inputs: torque in N m; a motor torque clears the brake and the other way round.
    void _SetTorque(float Torque);
    void _SetBrake(float Torque);
    void _SteerAngle(float steerAngle);  // degrees, positive to the right

    static void describe(engine::ClassBuilder<WHeel>& c);

  protected:
    void update() override;

  private:
    // The visible wheel's parents up to the car's body as one offset and turn (the mesh's
    // parent in the body's frame, inverted), and what they were worked out from.
    struct MeshMount {
        struct Link {
            const engine::Transform* transform;
            std::uint64_t poseVersion;
        };
        std::uint64_t hierarchyVersion = 0;
        const engine::Transform* object = nullptr;
        const engine::Transform* body = nullptr;
        std::vector<Link> links;   // from the mesh's parent up to the body, the body left out
        bool isPlaceable = false;  // false: a link is scaled, or the body is not above
        engine::Vec3 position{0.0f};
        engine::Quat toParent = engine::kQuatIdentity;

        bool isCurrent(const engine::Transform& mesh, const engine::Transform& body,
                       std::uint64_t hierarchy) const;
        void measure(const engine::Transform& mesh, const engine::Transform& body,
                     std::uint64_t hierarchy);
    };

    double lastQueryStep_ = -1.0;  // the physics time of the step last queried
    // The caliper's turn for the steer angle it was last worked out for.
    float caliperSteerAngle_ = std::numeric_limits<float>::quiet_NaN();
    engine::Quat caliperTurn_ = engine::kQuatIdentity;
    MeshMount meshMount_;
};

}  // namespace velmoro
