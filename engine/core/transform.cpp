#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/scene_object.h"

namespace engine {

namespace {
// Scratch space for the walks below; they call no outside code, so one per thread is never shared.
std::vector<Transform*>& Scratch() {
    thread_local std::vector<Transform*> scratch;
    scratch.clear();
    return scratch;
}
}  // namespace

void Transform::MarkChanged() {
    ++_version;  // the descendants' versions grow with it (Version() sums the parents')
    if (_dirty) return;  // every descendant is dirty already
    _dirty = true;
    // Children first, as most have none of their own; deeper levels are walked without recursion.
    // A dirty transform's subtree is dirty throughout, so the walk stops there.
    // A moved character marks its whole rig, transforms scattered in memory: each one's flag and child
    // list are asked for as soon as its pointer is known, so their loads overlap instead of coming one
    // after the other.
    const auto prefetch = [](const std::vector<Transform*>& list) {
        for (const Transform* t : list) {
            __builtin_prefetch(&t->_dirty, 1);
            __builtin_prefetch(&t->_children);
        }
    };
    prefetch(_children);
    bool deeper = false;
    for (Transform* c : _children) {
        if (c->_dirty) continue;
        c->_dirty = true;
        deeper = deeper || !c->_children.empty();
    }
    if (!deeper) return;
    std::vector<Transform*>& pending = Scratch();
    for (Transform* c : _children) {
        prefetch(c->_children);
        pending.insert(pending.end(), c->_children.begin(), c->_children.end());
    }
    while (!pending.empty()) {
        Transform* t = pending.back();
        pending.pop_back();
        if (t->_dirty) continue;
        t->_dirty = true;
        prefetch(t->_children);
        pending.insert(pending.end(), t->_children.begin(), t->_children.end());
    }
}

std::uint64_t Transform::Version() const {
    std::uint64_t v = 0;
    for (const Transform* t = this; t; t = t->_parent) v += t->_version;
    return v;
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

void Transform::ComputeWorld() const {
    // translate * rotate * scale, written out: the rotation's columns scaled, the position last.
    Mat4 local = glm::mat4_cast(_localRotation);
    local[0] *= _localScale.x;
    local[1] *= _localScale.y;
    local[2] *= _localScale.z;
    local[3] = Vec4(_localPosition, 1);
    if (_parent) {
        _localToWorld = _parent->_localToWorld * local;
        _worldRotation = _parent->_worldRotation * _localRotation;
        _lossyScale = _parent->_lossyScale * _localScale;
    } else {
        _localToWorld = local;
        _worldRotation = _localRotation;
        _lossyScale = _localScale;
    }
    _dirty = false;
}

void Transform::UpdateWorld() const {
    if (!_parent || !_parent->_dirty) return ComputeWorld();
    if (!_parent->_parent || !_parent->_parent->_dirty) {  // the usual case after a parent moved
        _parent->ComputeWorld();
        return ComputeWorld();
    }
    // The dirty parents form an unbroken run above this one: collect it, then compute top down.
    std::vector<Transform*>& chain = Scratch();
    for (Transform* t = _parent; t && t->_dirty; t = t->_parent) chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->ComputeWorld();
    ComputeWorld();
}

const Mat4& Transform::LocalToWorld() const {
    if (_dirty) UpdateWorld();
    return _localToWorld;
}

Vec3 Transform::Position() const { return Vec3(LocalToWorld()[3]); }

void Transform::SetPosition(Vec3 p) {
    _localPosition = _parent ? Vec3(glm::inverse(_parent->LocalToWorld()) * Vec4(p, 1)) : p;
    MarkChanged();
}

Quat Transform::Rotation() const {
    if (!_parent) return _localRotation;  // no matrix to build for a root
    if (_dirty) UpdateWorld();
    return _worldRotation;
}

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

Vec3 Transform::LossyScale() const {
    if (!_parent) return _localScale;
    if (_dirty) UpdateWorld();
    return _lossyScale;
}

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
    // Would make a cycle. Only a transform with children can have the new parent below it.
    if (parent && (parent == this || (!_children.empty() && parent->IsChildOf(*this)))) return;
    Vec3 p{0}, s{1};
    Quat r{1, 0, 0, 0};
    if (keepWorld) {
        p = Position();
        r = Rotation();
        s = LossyScale();
    }
    bool wasActive = _owner.ActiveInHierarchy();
    const std::uint64_t version = Version();
    DetachFromParent();
    _parent = parent;
    if (parent) parent->_children.push_back(this);
    // The new parents count differently; rebase the own count so Version() goes on from where it was
    // (the MarkChanged below then grows it). Wraps harmlessly: the sum is taken modulo 2^64 too.
    _version = version - (parent ? parent->Version() : 0);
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
    std::vector<std::string_view> names;
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) {
            names.push_back(path.substr(start));
            break;
        }
        names.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    if (names.size() > 1 && names.back().empty()) names.pop_back();  // "a/" names "a"
    // Depth first over (transform, names it matched so far): same-named children are tried in order,
    // each one's subtree before the next.
    struct Step {
        const Transform* at;
        std::size_t matched;
    };
    std::vector<Step> pending{{this, 0}};
    while (!pending.empty()) {
        const Step s = pending.back();
        pending.pop_back();
        const std::string_view name = names[s.matched];
        const auto& children = s.at->_children;
        if (s.matched + 1 == names.size()) {
            for (Transform* c : children)
                if (c->Owner().Name() == name) return c;
            continue;
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if ((*it)->Owner().Name() == name) pending.push_back({*it, s.matched + 1});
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
