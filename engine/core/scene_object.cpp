// Scene objects.
#include "engine/core/scene_object.h"

#include "engine/core/world.h"

namespace velmoro::engine {

// Keeps an object's active flag and components and builds its path. Only objects in Scene space
// report to the world; templates and staged objects just store the change. A component created
// from its description goes through attach, which links it to the object before the world hears of
// it.
SceneObject::SceneObject(World& world, std::string name, ObjectSpace space)
    : world_(world), name_(std::move(name)), space_(space), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::setActive(bool active) {
    if (isActiveSelf_ == active) return;
    isActiveSelf_ = active;
    if (space_ == ObjectSpace::Scene) world_.refreshActive(*this);
}

std::string SceneObject::path() const {
    std::string result = name_;
    for (const SceneObject* p = parent(); p != nullptr; p = p->parent()) {
        // Each ancestor goes in front: "wheel", then "car/wheel", then "level/car/wheel".
        result = p->name() + "/" + result;
    }
    return result;
}

Component& SceneObject::addComponent(const ClassInfo& info) {
    if (!info.canCreate()) {
        throw std::logic_error("component class " + info.name() + " cannot be created");
    }
    return attach(info.create(), info);
}

Component* SceneObject::getComponentByName(std::string_view className) const {
    for (const auto& c : components_) {
        if (c->classInfo().name() == className) return c.get();
    }
    return nullptr;
}

Component& SceneObject::attach(std::unique_ptr<Component> component, const ClassInfo& info) {
    // Taken before the move empties the pointer; it stays valid because the component keeps its
    // place on the heap.
    Component& added = *component;
    added.object_ = this;
    added.classInfo_ = &info;
    components_.push_back(std::move(component));
    if (space_ == ObjectSpace::Scene) world_.attachComponent(*this, added);
    return added;
}

}  // namespace velmoro::engine
