// SceneObject: a named, tagged thing in a scene with a transform and components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"

namespace velmoro::engine {

class World;
class ClassInfo;

// Where an object lives: in the running scene, as a template that is only ever copied, or
// being built by the scene loader (not yet called back).
enum class ObjectSpace { Scene, Template, Staging };

class SceneObject {
  public:
    SceneObject(World& world, std::string name, ObjectSpace space);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    World& world() const { return world_; }
    std::weak_ptr<char> lifetimeWatch() const { return lifetime_.watch(); }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    // Active itself, and active in the tree (itself and every ancestor active, in a scene).
    bool activeSelf() const { return isActiveSelf_; }
    bool activeInTree() const { return isActiveInTree_; }
    // Shows or hides the object and its subtree, calling the components back as they change.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    SceneObject* parent() const {
        Transform* p = transform_.parent();
        return p == nullptr ? nullptr : &p->object();
    }

    ObjectSpace space() const { return space_; }
    bool isTemplate() const { return space_ == ObjectSpace::Template; }
    bool isDestroyPending() const { return isDestroyPending_; }

    // Path of names from the root, joined by '/'.
    std::string path() const;

    template <class T, class... Args>
    T& addComponent(Args&&... args);
    // Adds a component of a class known only by its description (the scene loader's way).
    Component& addComponent(const ClassInfo& info);

    template <class T>
    T* getComponent() const {
        for (const auto& c : components_) {
            if (auto* typed = as<T>(*c)) return typed;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> found;
        for (const auto& c : components_) {
            if (auto* typed = as<T>(*c)) found.push_back(typed);
        }
        return found;
    }
    // The component as a T, or null. A final class is known by its description, which every
    // component of it carries; for others the description keeps what a cast found.
    template <class T>
    static T* as(Component& c) {
        if constexpr (std::is_final_v<T>) {
            return &c.classInfo() == &classInfoOf<T>() ? static_cast<T*>(&c) : nullptr;
        } else {
            return c.classInfo().isKindOf<T>(c) ? static_cast<T*>(&c) : nullptr;
        }
    }
    // This object's and its descendants' components of a type, depth first; inactive
    // descendants only when asked.
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        collectInChildren<T>(found, includeInactive);
        return found;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        auto found = getComponentsInChildren<T>(includeInactive);
        return found.empty() ? nullptr : found.front();
    }
    // The first component of a type on this object or its nearest ancestor that has one.
    template <class T>
    T* getComponentInParent() const {
        for (const SceneObject* o = this; o != nullptr; o = o->parent()) {
            if (T* c = o->getComponent<T>()) return c;
        }
        return nullptr;
    }
    // A component by its registered class name, or null.
    Component* getComponentByName(std::string_view className) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class World;
    friend class Transform;

    template <class T>
    void collectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !isActiveInTree_ && space_ == ObjectSpace::Scene) return;
        for (T* c : getComponents<T>()) found.push_back(c);
        for (Transform* child : transform_.children()) {
            child->object().collectInChildren<T>(found, includeInactive);
        }
    }
    Component& attach(std::unique_ptr<Component> component, const ClassInfo& info);

    World& world_;
    std::string name_;
    std::string tag_ = "Untagged";
    ObjectSpace space_;
    bool isActiveSelf_ = true;
    bool isActiveInTree_ = false;
    bool isDestroyPending_ = false;
    bool survivesSceneLoads_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    Lifetime lifetime_;
};

}  // namespace velmoro::engine
