// Transform: where a scene object sits, relative to its parent, and the hierarchy of objects.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace velmoro::engine {

class SceneObject;
class Transform;

enum class Space { World, Self };

// Hears that a transform's world pose went stale: its own local pose, an ancestor's or its
// parent changed. It hears the first such change after the world pose was last worked out, so a
// listener that wants to hear of the next change reads the pose (position(), rotation(),
// lossyScale()) after hearing. Called in the middle of the change: take note and look later.
class TransformListener {
  public:
    virtual void worldPoseChanged(Transform& transform) = 0;

  protected:
    ~TransformListener() = default;
};

class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return owner_; }
    std::weak_ptr<char> lifetimeWatch() const;

    // A listener hears of the changes from now on (the pose as it is counts as seen); it must be
    // removed before it or the transform goes.
    void addListener(TransformListener& listener);
    void removeListener(TransformListener& listener);

    // Relative to the parent (or the world for a root).
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p) {
        localPosition_ = p;
        localPoseChanged();
    }
    void setLocalRotation(const Quat& q);
    // Both at once, heard as one change.
    void setLocalPositionAndRotation(const Vec3& p, const Quat& q);
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        localPoseChanged();
    }
    Vec3 localEulerAngles() const;
    void setLocalEulerAngles(const Vec3& degrees);
    // Counts the writes of the local pose (position, rotation or scale, set in either space):
    // what was worked out from it holds while the count and the hierarchy's version stand.
    std::uint64_t localPoseVersion() const { return localPoseVersion_; }

    // In the world.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const;
    void setEulerAngles(const Vec3& degrees);
    void setPositionAndRotation(const Vec3& p, const Quat& q);

    // Local to world as one matrix: the parents' translations, rotations and scales in turn.
    const glm::mat4& localToWorldMatrix() const;

    Vec3 forward() const;
    Vec3 up() const;
    Vec3 right() const;

    // Local point or direction to world and back.
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const;
    Vec3 inverseTransformDirection(const Vec3& world) const;

    void translate(const Vec3& delta, Space space = Space::Self);
    // Turns by angleDegrees about an axis given in the object's own or the world's frame.
    void rotate(const Vec3& axis, float angleDegrees, Space space = Space::Self);
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    // Turns about an axis through a point, moving and rotating the object.
    void rotateAround(const Vec3& point, const Vec3& axis, float angleDegrees);
    // Points forward at a world point, with up as close to worldUp as it can be.
    void lookAt(const Vec3& worldPoint, const Vec3& worldUp = kVec3Up);
    void lookAt(const Transform& target, const Vec3& worldUp = kVec3Up);

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // Moves under a new parent (null: a root). With keepWorldPose the world pose stays the
    // same; otherwise the local values stay and the world pose changes.
    void setParent(Transform* newParent, bool keepWorldPose = true);
    // Detaches from the parent, keeping the world pose.
    void detach() { setParent(nullptr, true); }
    int childCount() const { return static_cast<int>(children_.size()); }
    // The child at index, or null when out of range.
    Transform* child(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // A direct child by name, or a path of names separated by '/'.
    Transform* find(std::string_view path) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    Transform& root();
    bool isChildOf(const Transform& ancestor) const;

  private:
    friend class World;

    // The local pose or the parent changed: this transform and everything under it work their
    // world pose and matrix out again when next asked. A transform with anything fresh has
    // something fresh in each of its ancestors, so a transform with everything stale has it so
    // in its whole subtree, and the walk stops there.
    void changed();
    void localPoseChanged() {
        ++localPoseVersion_;
        changed();
    }
    // The world position, and apart from it the world rotation and scale, each worked out only
    // when asked for (a parent whose rotation is read every frame may never be asked where it
    // is).
    void refreshWorldPosition() const;
    void refreshWorldRotation() const;

    SceneObject& owner_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    std::uint64_t localPoseVersion_ = 0;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    // The world pose as last worked out from the chain of local poses.
    mutable Vec3 worldPosition_{0.0f};
    mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 worldScale_{1.0f};
    mutable bool isWorldPositionStale_ = true;
    mutable bool isWorldRotationStale_ = true;  // and the scale
    mutable glm::mat4 worldMatrix_{1.0f};
    mutable bool isWorldMatrixStale_ = true;
    std::vector<TransformListener*> listeners_;
};

}  // namespace velmoro::engine
