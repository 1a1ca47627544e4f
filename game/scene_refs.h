// Null-safe steps on the scene objects the game holds by reference: a reference the scene data
// left empty, or one gone stale, is skipped.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace velmoro {

// The child at index, or null (no parent, no such child).
inline engine::SceneObject* childOf(const engine::SceneObject* parent, int index) {
    if (parent == nullptr || index < 0) return nullptr;
    engine::Transform* child = parent->transform().child(index);
    return child != nullptr ? &child->object() : nullptr;
}

inline engine::SceneObject* childOf(const engine::Ref<engine::SceneObject>& parent, int index) {
    return childOf(parent.get(), index);
}

inline int childCount(const engine::Ref<engine::SceneObject>& parent) {
    return parent ? parent->transform().childCount() : 0;
}

inline void setActive(engine::SceneObject* object, bool active) {
    if (object != nullptr) object->setActive(active);
}

inline void setActive(const engine::Ref<engine::SceneObject>& object, bool active) {
    setActive(object.get(), active);
}

}  // namespace velmoro
