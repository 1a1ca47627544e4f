// The blinker's two phases.
#include "game/vehicle/OnBlink.h"

#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"

namespace velmoro {

// Keeps a blink going through two methods that schedule each other by the names registered in
// describe, each painting its own material on the current target.
engine::Ref<OnBlink> OnBlink::Instance;

void OnBlink::describe(engine::ClassBuilder<OnBlink>& c) {
    c.field("delayOn", &OnBlink::delayOn)
        .field("delayOff", &OnBlink::delayOff)
        .field("NormalMaterial", &OnBlink::NormalMaterial)
        .field("BlinkMaterial", &OnBlink::BlinkMaterial)
        .field("BlinkObject", &OnBlink::BlinkObject);
    c.method("BlinkOn", &OnBlink::BlinkOn).method("BlinkOff", &OnBlink::BlinkOff);
}

void OnBlink::awake() {
    Instance = this;
}

void OnBlink::onDestroy() {
    cancelInvoke();
}

void OnBlink::Blink(engine::SceneObject* obj) {
    BlinkObject = obj;
    // Nothing is painted yet; the first change comes after delayOn, on the object set above.
    invoke("BlinkOn", delayOn);
}

void OnBlink::BlinkOn() {
    // The next phase is scheduled before painting, so a target that is gone or has no renderer
    // does not end the cycle.
    invoke("BlinkOff", delayOff);
    paint(BlinkMaterial);
}

void OnBlink::BlinkOff() {
    invoke("BlinkOn", delayOn);
    paint(NormalMaterial);
}

void OnBlink::paint(const engine::MaterialHandle& material) const {
    const engine::SceneObject* target = BlinkObject.get();
    if (target == nullptr) return;
    auto* renderer = target->getComponent<engine::MeshRenderer>();
    // Child 0 is tried only when the object has no renderer of its own; deeper children are not
    // searched.
    if (renderer == nullptr) {
        if (const engine::Transform* child = target->transform().child(0)) {
            renderer = child->object().getComponent<engine::MeshRenderer>();
        }
    }
    if (renderer != nullptr) renderer->material = material;
}

}  // namespace velmoro
