#include "engine/render/virtual_camera.h"

#include "engine/core/world.h"

#include <atomic>

#include "engine/core/type_registry.h"

namespace engine::render {

namespace {
std::uint64_t NextStamp() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}
}  // namespace

void VirtualCamera::OnEnabled() {
    _stamp = NextStamp();
    _stampedPriority = priority;
    GetWorld().Service<VirtualCameraList>().active.emplace_back(this);
}

void VirtualCamera::OnDisabled() {
    auto& list = GetWorld().Service<VirtualCameraList>().active;
    std::erase_if(list, [this](const Ref<VirtualCamera>& v) { return !v || v.Get() == this; });
}

void VirtualCamera::SetPriority(int value) {
    if (value == priority) return;
    priority = value;
    ActivationStamp();
}

std::uint64_t VirtualCamera::ActivationStamp() {
    // A priority written straight into the field is noticed here, so it also counts as a raise.
    if (_stampedPriority != priority || _stamp == 0) {
        _stamp = NextStamp();
        _stampedPriority = priority;
    }
    return _stamp;
}

CameraState VirtualCamera::UpdateState() {
    Transform& own = GetTransform();
    CameraState s;
    s.position = own.Position();
    s.rotation = own.Rotation();
    s.fieldOfView = fieldOfView;
    if (SceneObject* target = follow.Get()) {
        const Transform& t = target->GetTransform();
        Vec3 offset = body.followOffset;
        if (body.binding == FollowBinding::TargetLocal) {
            offset = t.Rotation() * offset;
        } else if (body.binding == FollowBinding::TargetYaw) {
            Vec3 f = t.Forward();
            f.y = 0;
            if (glm::dot(f, f) > 1e-8f) offset = math::LookRotation(glm::normalize(f)) * offset;
        }
        s.position = t.Position() + offset;
    }
    if (SceneObject* target = lookAt.Get()) {
        Vec3 aim = target->GetTransform().Position() + composer.trackedObjectOffset;
        s.hasAim = true;
        s.aim = aim;
        Vec3 dir = aim - s.position;
        if (glm::dot(dir, dir) > 1e-10f) s.rotation = math::LookRotation(glm::normalize(dir));
    }
    own.SetPositionAndRotation(s.position, s.rotation);
    _state = s;
    _hasState = true;
    return s;
}

CameraState VirtualCamera::State() const {
    if (_hasState) return _state;
    return {GetTransform().Position(), GetTransform().Rotation(), fieldOfView};
}

}  // namespace engine::render

ENGINE_TYPE(engine::render::FollowBody, "FollowBody") {
    using engine::render::FollowBody;
    t.Field("followOffset", &FollowBody::followOffset);
    t.Field("binding", &FollowBody::binding);
}

ENGINE_TYPE(engine::render::LookAtComposer, "LookAtComposer") {
    t.Field("trackedObjectOffset", &engine::render::LookAtComposer::trackedObjectOffset);
}

ENGINE_TYPE(engine::render::VirtualCamera, "VirtualCamera") {
    using engine::render::VirtualCamera;
    t.Field("priority", &VirtualCamera::priority);
    t.Field("follow", &VirtualCamera::follow);
    t.Field("lookAt", &VirtualCamera::lookAt);
    t.Field("fieldOfView", &VirtualCamera::fieldOfView).AtLeast(1).AtMost(179);
    t.Field("body", &VirtualCamera::body);
    t.Field("composer", &VirtualCamera::composer);
}
