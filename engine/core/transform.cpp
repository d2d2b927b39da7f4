#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/scene_object.h"

namespace engine {

void Transform::MarkChanged() {
    _dirty = true;
    ++_version;
    for (Transform* c : _children) c->MarkChanged();
}

void Transform::SetLocalPosition(Vec3 p) {
    _localPosition = p;
    MarkChanged();
}
void Transform::SetLocalRotation(Quat r) {
    _localRotation = glm::normalize(r);
    MarkChanged();
}
void Transform::SetLocalScale(Vec3 s) {
    _localScale = s;
    MarkChanged();
}
Vec3 Transform::LocalEulerAngles() const { return math::ToEuler(_localRotation); }
void Transform::SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(math::FromEuler(degrees)); }

const Mat4& Transform::LocalToWorld() const {
    if (_dirty) {
        Mat4 local = glm::translate(Mat4(1), _localPosition) * glm::mat4_cast(_localRotation) *
                     glm::scale(Mat4(1), _localScale);
        _localToWorld = _parent ? _parent->LocalToWorld() * local : local;
        _dirty = false;
    }
    return _localToWorld;
}

Vec3 Transform::Position() const { return Vec3(LocalToWorld()[3]); }

void Transform::SetPosition(Vec3 p) {
    _localPosition = _parent ? Vec3(glm::inverse(_parent->LocalToWorld()) * Vec4(p, 1)) : p;
    MarkChanged();
}

Quat Transform::Rotation() const { return _parent ? _parent->Rotation() * _localRotation : _localRotation; }

void Transform::SetRotation(Quat r) {
    r = glm::normalize(r);
    _localRotation = _parent ? glm::normalize(glm::inverse(_parent->Rotation()) * r) : r;
    MarkChanged();
}

void Transform::SetPositionAndRotation(Vec3 p, Quat r) {
    SetPosition(p);
    SetRotation(r);
}

Vec3 Transform::EulerAngles() const { return math::ToEuler(Rotation()); }
void Transform::SetEulerAngles(Vec3 degrees) { SetRotation(math::FromEuler(degrees)); }

Vec3 Transform::LossyScale() const { return _parent ? _parent->LossyScale() * _localScale : _localScale; }

void Transform::SetForward(Vec3 direction) {
    if (glm::length(direction) < 1e-6f) return;
    SetRotation(math::LookRotation(direction, math::Up));
}

void Transform::LookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - Position();
    if (glm::length(d) < 1e-6f) return;
    SetRotation(math::LookRotation(d, up));
}

void Transform::Rotate(Vec3 eulerDegrees, Space space) {
    Quat q = math::FromEuler(eulerDegrees);
    if (space == Space::Self)
        SetLocalRotation(_localRotation * q);
    else
        SetRotation(q * Rotation());
}

void Transform::Rotate(Vec3 axis, float degrees, Space space) {
    if (glm::length(axis) < 1e-6f) return;
    Quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    if (space == Space::Self)
        SetLocalRotation(_localRotation * q);
    else
        SetRotation(q * Rotation());
}

void Transform::Translate(Vec3 offset, Space space) {
    SetPosition(Position() + (space == Space::Self ? TransformDirection(offset) : offset));
}

Vec3 Transform::TransformPoint(Vec3 local) const { return Vec3(LocalToWorld() * Vec4(local, 1)); }
Vec3 Transform::InverseTransformPoint(Vec3 world) const { return Vec3(glm::inverse(LocalToWorld()) * Vec4(world, 1)); }
Vec3 Transform::TransformVector(Vec3 local) const { return Vec3(LocalToWorld() * Vec4(local, 0)); }
Vec3 Transform::InverseTransformVector(Vec3 world) const { return Vec3(glm::inverse(LocalToWorld()) * Vec4(world, 0)); }

void Transform::DetachFromParent() {
    if (!_parent) return;
    std::erase(_parent->_children, this);
    _parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == _parent) return;
    if (parent && (parent == this || parent->IsChildOf(*this))) return;  // would make a cycle
    Vec3 p = Position();
    Quat r = Rotation();
    Vec3 s = LossyScale();
    bool wasActive = _owner.ActiveInHierarchy();
    DetachFromParent();
    _parent = parent;
    if (parent) parent->_children.push_back(this);
    if (keepWorld) {
        _localPosition = parent ? Vec3(glm::inverse(parent->LocalToWorld()) * Vec4(p, 1)) : p;
        _localRotation = parent ? glm::normalize(glm::inverse(parent->Rotation()) * r) : r;
        Vec3 ps = parent ? parent->LossyScale() : Vec3(1);
        _localScale = Vec3(ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y, ps.z != 0 ? s.z / ps.z : s.z);
    }
    MarkChanged();
    _owner.OnHierarchyActivityMayHaveChanged(wasActive);
}

int Transform::SiblingIndex() const {
    if (!_parent) return 0;
    auto it = std::find(_parent->_children.begin(), _parent->_children.end(), this);
    return static_cast<int>(it - _parent->_children.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& c = _parent->_children;
    std::erase(c, this);
    index = std::clamp(index, 0, static_cast<int>(c.size()));
    c.insert(c.begin() + index, this);
}

Transform* Transform::Find(std::string_view path) const {
    std::string_view head = path, rest;
    if (auto slash = path.find('/'); slash != std::string_view::npos) {
        head = path.substr(0, slash);
        rest = path.substr(slash + 1);
    }
    for (Transform* c : _children) {
        if (c->Owner().Name() == head) {
            if (rest.empty()) return c;
            if (Transform* found = c->Find(rest)) return found;
        }
    }
    return nullptr;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &ancestor) return true;
    return false;
}

}  // namespace engine
