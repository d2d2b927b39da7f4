#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class SceneObject;

enum class Space { World, Self };

/// What a hierarchy walk does after visiting a transform.
enum class WalkStep { Into, SkipChildren, Stop };

/// Position, rotation and scale of a scene object within its parent, and the hierarchy.
class Transform {
public:
    explicit Transform(SceneObject& owner) : _owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Owner() const { return _owner; }

    Vec3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vec3 p);
    Quat LocalRotation() const { return _localRotation; }
    void SetLocalRotation(Quat r);
    Vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vec3 s);
    Vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(Vec3 degrees);

    /// World placement. Cached with the world matrix: computed on first use after this transform or a
    /// parent changed, without recursion however deep the hierarchy.
    Vec3 Position() const;
    void SetPosition(Vec3 p);
    Quat Rotation() const;
    void SetRotation(Quat r);
    void SetPositionAndRotation(Vec3 p, Quat r);
    Vec3 EulerAngles() const;
    void SetEulerAngles(Vec3 degrees);
    /// World scale, approximated as the product of local scales (exact without rotated non-uniform parents).
    Vec3 LossyScale() const;

    Vec3 Forward() const { return Rotation() * math::Forward; }
    Vec3 Right() const { return Rotation() * math::Right; }
    Vec3 Up() const { return Rotation() * math::Up; }
    /// Turns the object so that its forward is `direction`.
    void SetForward(Vec3 direction);

    /// Turns the object so that its forward points at `target`, its up toward `up`.
    void LookAt(Vec3 target, Vec3 up = math::Up);
    void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void Translate(Vec3 offset, Space space = Space::Self);

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    /// Rotation only.
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return glm::inverse(Rotation()) * world; }
    /// Rotation and scale.
    Vec3 TransformVector(Vec3 local) const;
    Vec3 InverseTransformVector(Vec3 world) const;

    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }

    Transform* Parent() const { return _parent; }
    /// Re-parents; with keepWorld the world position, rotation and scale stay as they were.
    void SetParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& Children() const { return _children; }
    std::size_t ChildCount() const { return _children.size(); }
    Transform* Child(std::size_t index) const { return index < _children.size() ? _children[index] : nullptr; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    /// Child by name, or a "a/b/c" path of names below this transform; null when absent. Where several
    /// children share a name, the first whose subtree holds the rest of the path wins.
    Transform* Find(std::string_view path) const;
    Transform* Root();
    bool IsChildOf(const Transform& ancestor) const;

    /// Visits this transform and every descendant, a parent before its children and children in order,
    /// without recursion, so any depth is safe. `visit(const Transform&)` answers a WalkStep; the hierarchy
    /// must not change during the walk.
    template <class F>
    void Walk(F&& visit) const;

    /// Grows whenever this transform or one of its parents changes; lets caches (physics, rendering)
    /// tell whether gameplay code moved the object.
    std::uint64_t Version() const { return _version; }

private:
    void MarkChanged();
    void DetachFromParent();
    /// Brings the cached world values of this transform and its dirty parents up to date.
    void UpdateWorld() const;
    /// Computes the cached world values from the locals and the (clean) parent.
    void ComputeWorld() const;

    SceneObject& _owner;
    Vec3 _localPosition{0};
    Quat _localRotation{1, 0, 0, 0};
    Vec3 _localScale{1};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    // World values, valid while !_dirty. A change marks the transform and all its descendants dirty,
    // so a clean transform always has clean parents. The flag sits next to the matrix, so the common
    // clean read touches one stretch of memory.
    mutable bool _dirty = true;
    mutable Mat4 _localToWorld{1};
    mutable Quat _worldRotation{1, 0, 0, 0};
    mutable Vec3 _lossyScale{1};
    std::uint64_t _version = 1;
};

template <class F>
void Transform::Walk(F&& visit) const {
    const WalkStep first = visit(*this);
    if (first != WalkStep::Into || _children.empty()) return;
    std::vector<Transform*> pending(_children.rbegin(), _children.rend());
    while (!pending.empty()) {
        Transform* t = pending.back();
        pending.pop_back();
        const WalkStep step = visit(static_cast<const Transform&>(*t));
        if (step == WalkStep::Stop) return;
        if (step == WalkStep::Into) pending.insert(pending.end(), t->_children.rbegin(), t->_children.rend());
    }
}

}  // namespace engine
