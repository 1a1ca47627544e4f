// Transforms and the object hierarchy.
#include "engine/core/transform.h"

#include <algorithm>

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace velmoro::engine {

// The watch is the owner's own, so it ends with the object.
std::weak_ptr<char> Transform::lifetimeWatch() const {
    return owner_.lifetimeWatch();
}

void Transform::addListener(TransformListener& listener) {
    // Worked out now, so that the next change is heard.
    if (isWorldPositionStale_) refreshWorldPosition();
    if (isWorldRotationStale_) refreshWorldRotation();
    listeners_.push_back(&listener);
}

void Transform::removeListener(TransformListener& listener) {
    // Takes out every entry of this listener, so one that was added twice is gone after a single
    // call.
    std::erase(listeners_, &listener);
}

// Relies on the rule that a fresh transform has something fresh in each ancestor. If only the
// matrix was fresh, the walk still goes down, but listeners are not told, since they have not read
// the pose since they last heard.
void Transform::changed() {
    const bool wasPoseFresh = !isWorldPositionStale_ || !isWorldRotationStale_;
    if (!wasPoseFresh && isWorldMatrixStale_) return;
    isWorldPositionStale_ = true;
    isWorldRotationStale_ = true;
    isWorldMatrixStale_ = true;
    if (wasPoseFresh) {
        // Our own flags are already stale but the children's are not yet, so a child read from
        // here may still give its old pose. The loop runs over listeners_ itself, so a callback
        // must not add or remove listeners on this transform.
        for (TransformListener* listener : listeners_) listener->worldPoseChanged(*this);
    }
    for (Transform* child : children_) child->changed();
}

const glm::mat4& Transform::localToWorldMatrix() const {
    if (isWorldMatrixStale_) {
        // Scale applies to a point first, then rotation, then translation, the same order as
        // transformPoint(). Asking the parent for its matrix also freshens every ancestor's, which
        // keeps the rule changed() stops by.
        glm::mat4 local = glm::scale(
            glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_),
            localScale_);
        worldMatrix_ = parent_ != nullptr ? parent_->localToWorldMatrix() * local : local;
        isWorldMatrixStale_ = false;
    }
    return worldMatrix_;
}

void Transform::refreshWorldPosition() const {
    if (parent_ == nullptr) {
        worldPosition_ = localPosition_;
    } else {
        // transformPoint() works from local values and freshens no flag on the way up. With a
        // wholly stale parent, a later change above would stop there and this position would stay
        // wrongly fresh, so the parent's rotation is worked out as well.
        worldPosition_ = parent_->transformPoint(localPosition_);
        // Something fresh here means something fresh in every ancestor (see changed()).
        if (parent_->isWorldPositionStale_ && parent_->isWorldRotationStale_ &&
            parent_->isWorldMatrixStale_) {
            parent_->refreshWorldRotation();
        }
    }
    isWorldPositionStale_ = false;
}

void Transform::refreshWorldRotation() const {
    if (parent_ == nullptr) {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else {
        worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
        // Scales multiply axis by axis and ignore rotation. Under a parent scaled (2, 1, 1), a
        // child turned 90 degrees about z reports 2 on x, though its x axis lies along the
        // parent's y and keeps length 1.
        worldScale_ = parent_->lossyScale() * localScale_;
    }
    isWorldRotationStale_ = false;
}

void Transform::setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    localPoseChanged();
}

void Transform::setLocalPositionAndRotation(const Vec3& p, const Quat& q) {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
    localPoseChanged();
}

Vec3 Transform::localEulerAngles() const {
    return eulerFromQuat(localRotation_);
}

void Transform::setLocalEulerAngles(const Vec3& degrees) {
    localRotation_ = quatFromEuler(degrees);
    localPoseChanged();
}

Vec3 Transform::position() const {
    if (isWorldPositionStale_) refreshWorldPosition();
    return worldPosition_;
}

Quat Transform::rotation() const {
    if (isWorldRotationStale_) refreshWorldRotation();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    if (isWorldRotationStale_) refreshWorldRotation();
    return worldScale_;
}

void Transform::setPosition(const Vec3& p) {
    // Under an unrotated root at (10, 0, 0) with scale 2, the world point (14, 0, 0) becomes local
    // (2, 0, 0).
    localPosition_ = parent_ == nullptr ? p : parent_->inverseTransformPoint(p);
    localPoseChanged();
}

// The world rotation is parent times local, so the local one is the parent's inverse times the
// wanted one: 120 degrees under a parent at 90 about the same axis leaves 30.
void Transform::setRotation(const Quat& q) {
    const Quat unit = glm::normalize(q);
    localRotation_ =
        parent_ == nullptr ? unit : glm::normalize(glm::inverse(parent_->rotation()) * unit);
    localPoseChanged();
}

Vec3 Transform::eulerAngles() const {
    return eulerFromQuat(rotation());
}

void Transform::setEulerAngles(const Vec3& degrees) {
    setRotation(quatFromEuler(degrees));
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    // As setPosition and then setRotation would, heard as one change.
    const Quat unit = glm::normalize(q);
    if (parent_ == nullptr) {
        localPosition_ = p;
        localRotation_ = unit;
    } else {
        localPosition_ = parent_->inverseTransformPoint(p);
        localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * unit);
    }
    localPoseChanged();
}

Vec3 Transform::forward() const {
    return rotation() * kVec3Forward;
}
Vec3 Transform::up() const {
    return rotation() * kVec3Up;
}
Vec3 Transform::right() const {
    return rotation() * kVec3Right;
}

// Climbs to the root through local values, so it neither reads nor freshens the cached world pose.
Vec3 Transform::transformPoint(const Vec3& local) const {
    const Vec3 inParent = localPosition_ + localRotation_ * (localScale_ * local);
    return parent_ == nullptr ? inParent : parent_->transformPoint(inParent);
}

// Undoes the transforms from the root down, each in reverse order: translation, rotation, scale.
// An axis scaled by 0 cannot be undone and gives 0 instead of infinity.
Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    const Vec3 inParent = parent_ == nullptr ? world : parent_->inverseTransformPoint(world);
    const Vec3 unscaled = glm::inverse(localRotation_) * (inParent - localPosition_);
    const auto safe = [](float s) { return s == 0.0f ? 0.0f : 1.0f / s; };
    return unscaled * Vec3(safe(localScale_.x), safe(localScale_.y), safe(localScale_.z));
}

Vec3 Transform::transformDirection(const Vec3& local) const {
    // Only the rotation applies, so the length stays the same whatever the scales are.
    return rotation() * local;
}

Vec3 Transform::inverseTransformDirection(const Vec3& world) const {
    return glm::inverse(rotation()) * world;
}

void Transform::translate(const Vec3& delta, Space space) {
    // A Self delta is turned but not scaled: 2 units along the object's own axis are 2 world units
    // even under a scaled parent.
    setPosition(position() + (space == Space::Self ? transformDirection(delta) : delta));
}

void Transform::rotate(const Vec3& axis, float angleDegrees, Space space) {
    const Quat turn = quatAngleAxis(angleDegrees, axis);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes, on the left about the
        // world's. The own-axis turn needs no parent, so it is done on the local rotation.
        setLocalRotation(localRotation_ * turn);
    } else {
        setRotation(turn * rotation());
    }
}

void Transform::rotate(const Vec3& eulerDegrees, Space space) {
    const Quat turn = quatFromEuler(eulerDegrees);
    if (space == Space::Self) {
        setLocalRotation(localRotation_ * turn);
    } else {
        setRotation(turn * rotation());
    }
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float angleDegrees) {
    const Quat turn = quatAngleAxis(angleDegrees, axis);
    // The offset from the point is turned first, then the object by the same turn. Each step reads
    // the pose before writing it, so a listener hears two changes.
    setPosition(point + turn * (position() - point));
    setRotation(turn * rotation());
}

void Transform::lookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    const Vec3 direction = worldPoint - position();
    // A target closer than a millionth of a unit gives no usable direction, so the rotation is
    // left alone.
    if (glm::length(direction) < 1e-6f) return;
    setRotation(lookRotation(direction, worldUp));
}

void Transform::lookAt(const Transform& target, const Vec3& worldUp) {
    lookAt(target.position(), worldUp);
}

void Transform::setParent(Transform* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    // A parent inside our own subtree would make a loop.
    if (newParent != nullptr && (newParent == this || newParent->isChildOf(*this))) return;
    // Read before the links change, since afterwards these would be worked out through the new
    // parent.
    const Vec3 worldPosition = position();
    const Quat worldRotation = rotation();
    const Vec3 worldScale = lossyScale();

    World& world = owner_.world();
    ++world.hierarchyVersion_;
    if (parent_ != nullptr) {
        // Only parentless objects in the Scene space are listed in roots_; staged and template
        // ones are in no list here.
        std::erase(parent_->children_, this);
    } else if (owner_.space() == ObjectSpace::Scene) {
        std::erase(world.roots_, &owner_);
    }
    parent_ = newParent;
    // Everything here goes stale before the new parent lists us. That parent may have nothing
    // fresh, and a fresh subtree under it would never hear of later changes.
    changed();
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
    } else if (owner_.space() == ObjectSpace::Scene) {
        world.roots_.push_back(&owner_);
    }

    if (keepWorldPose) {
        setPosition(worldPosition);
        setRotation(worldRotation);
        const Vec3 parentScale = parent_ == nullptr ? kVec3One : parent_->lossyScale();
        // A world scale of 6 under a parent scale of 2 gives 3 locally. A parent scale of 0 cannot
        // be divided out, so the world value is kept as the local one.
        const auto ratio = [](float w, float p) { return p == 0.0f ? w : w / p; };
        localScale_ = {ratio(worldScale.x, parentScale.x), ratio(worldScale.y, parentScale.y),
                       ratio(worldScale.z, parentScale.z)};
        localPoseChanged();
    }
    // Last, because it may call back into components, which then see the finished move. Staged
    // trees skip it and so are moved silently.
    if (owner_.space() == ObjectSpace::Scene) world.refreshActive(owner_);
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

// The first child with a matching name is taken and never reconsidered: with two children "arm",
// of which only the second has a "hand", "arm/hand" finds nothing. An empty path gives null, a
// trailing '/' is ignored, and hidden objects are found too.
Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (const Transform* c : at->children_) {
            if (c->owner_.name() == name) {
                next = c;
                break;
            }
        }
        if (next == nullptr) return nullptr;
        at = next;
    }
    return at == this ? nullptr : const_cast<Transform*>(at);
}

int Transform::siblingIndex() const {
    if (parent_ == nullptr) return 0;
    const auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::setSiblingIndex(int index) {
    if (parent_ == nullptr) return;
    ++owner_.world().hierarchyVersion_;
    auto& siblings = parent_->children_;
    std::erase(siblings, this);
    // Clamped after our own removal: among 4 siblings, index 9 becomes 3, the last place, and -1
    // becomes 0.
    const auto at =
        static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(siblings.size())));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), this);
}

Transform& Transform::root() {
    Transform* at = this;
    while (at->parent_ != nullptr) at = at->parent_;
    return *at;
}

// A transform is not its own child here, which is why setParent() tests for itself separately.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* at = parent_; at != nullptr; at = at->parent_) {
        if (at == &ancestor) return true;
    }
    return false;
}

}  // namespace velmoro::engine
