// WHeelGroup: the player's four wheels as one unit — torque, brake and steering for all of
// them, and the airborne rule: 5 s with no wheel on the ground fails the level.
//
// Each operation goes to the wheels in the order FL, FR, RL, RR; a wheel left empty in the
// scene data is skipped. All four wheels are driven; only FL and FR steer.
//
// Airborne rule, every frame while the loaded scene is "GamePlay": when every wheel's
// `onBang` is set, a grounded group (`is_grounded`) becomes airborne and schedules `reset`
// 5 s later (scaled time: a frozen game does not count down); as soon as any wheel touches
// again the group is grounded and the pending `reset` is cancelled. `reset` fails the level
// unless it has failed already (also after a completion); it freezes nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "game/vehicle/WHeel.h"

namespace velmoro {

class WHeelGroup final : public engine::Component {
  public:
    static constexpr float kAirborneSeconds = 5.0f;

    engine::Ref<WHeel> FL;    // front left
    engine::Ref<WHeel> FR;    // front right
    engine::Ref<WHeel> RL;    // rear left
    engine::Ref<WHeel> RR;    // rear right
    bool is_grounded = true;  // false while the airborne countdown runs
    // The group created last; set when it is created.
    static engine::Ref<WHeelGroup> Instance;

    // Every wheel: brake 0, then motor torque `tourqe` (N m).
    void _SetTourqe(float tourqe);
    // Every wheel: motor 0, then brake torque `brake` (N m).
    void _SetBrake(float brake);
    // The front wheels' steer angle (degrees).
    void _SteerAngle(float steerAngle);
    // The airborne failure, called 5 s after the last wheel left the ground.
    void reset();

    static void describe(engine::ClassBuilder<WHeelGroup>& c);

  protected:
    void awake() override;
    void update() override;

  private:
    template <class F>
    void forEachWheel(F&& f) const;
};

}  // namespace velmoro
