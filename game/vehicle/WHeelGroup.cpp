// The wheel group's drive operations and the airborne rule.
#include "game/vehicle/WHeelGroup.h"

#include "engine/core/world.h"
#include "game/level/GameManager.h"
#include "game/vehicle/level_outcome.h"

namespace velmoro {

engine::Ref<WHeelGroup> WHeelGroup::Instance;

void WHeelGroup::describe(engine::ClassBuilder<WHeelGroup>& c) {
    c.field("FL", &WHeelGroup::FL)
        .field("FR", &WHeelGroup::FR)
        .field("RL", &WHeelGroup::RL)
        .field("RR", &WHeelGroup::RR)
        .field("is_grounded", &WHeelGroup::is_grounded);
    c.method("_SetTourqe", &WHeelGroup::_SetTourqe)
        .method("_SetBrake", &WHeelGroup::_SetBrake)
        .method("_SteerAngle", &WHeelGroup::_SteerAngle)
        .method("reset", &WHeelGroup::reset);
}

template <class F>
void WHeelGroup::forEachWheel(F&& f) const {
    // Through pointers: a list of the refs themselves would copy each one's lifetime watch.
    for (const engine::Ref<WHeel>* wheel : {&FL, &FR, &RL, &RR}) {
        if (WHeel* w = wheel->get()) f(*w);
    }
}

// A wheel's torque setter clears its brake and the other way round, so one pass over the
// wheels leaves each as the brake-then-torque passes would.
void WHeelGroup::_SetTourqe(float tourqe) {
    forEachWheel([tourqe](WHeel& w) { w._SetTorque(tourqe); });
}

void WHeelGroup::_SetBrake(float brake) {
    forEachWheel([brake](WHeel& w) { w._SetBrake(brake); });
}

void WHeelGroup::_SteerAngle(float steerAngle) {
    for (const engine::Ref<WHeel>* wheel : {&FL, &FR}) {
        if (WHeel* w = wheel->get()) w->_SteerAngle(steerAngle);
    }
}

void WHeelGroup::reset() {
    GameManager* manager = GameManager::_instance.get();
    if (manager == nullptr || manager->isFailed) return;
    manager->setFailReason(GameManager::FailReason::Airborne);
    manager->isFailed = true;
    manager->Fail();
}

void WHeelGroup::awake() {
    Instance = this;
    is_grounded = true;
}

void WHeelGroup::update() {
    if (world().activeSceneName() != kGamePlayScene) return;
    int wheelCount = 0;
    bool isAnyOnGround = false;
    forEachWheel([&](const WHeel& w) {
        ++wheelCount;
        isAnyOnGround = isAnyOnGround || !w.onBang;
    });
    if (wheelCount == 0) return;
    if (isAnyOnGround) {
        is_grounded = true;
        cancelInvoke("reset");
    } else if (is_grounded) {
        is_grounded = false;
        invoke("reset", kAirborneSeconds);
    }
}

}  // namespace velmoro
