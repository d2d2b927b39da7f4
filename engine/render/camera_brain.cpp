#include "engine/render/camera_brain.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace engine::render {

namespace {
float EaseInOut(float t) {
    t = math::Clamp01(t);
    return t * t * (3 - 2 * t);
}
}  // namespace

VirtualCamera* CameraBrain::ChooseLive() {
    VirtualCamera* best = nullptr;
    std::uint64_t bestStamp = 0;
    for (const Ref<VirtualCamera>& ref : GetWorld().Service<VirtualCameraList>().active) {
        VirtualCamera* v = ref.Get();
        if (!v) continue;
        std::uint64_t stamp = v->ActivationStamp();
        if (!best || v->priority > best->priority || (v->priority == best->priority && stamp > bestStamp)) {
            best = v;
            bestStamp = stamp;
        }
    }
    return best;
}

void CameraBrain::ManualUpdate() {
    VirtualCamera* live = ChooseLive();
    if (!live) return;
    Time& time = GetWorld().GetTime();
    float dt = ignoreTimeScale ? time.UnscaledDeltaTime() : time.DeltaTime();
    if (live != _live.Get()) {
        if (_hasOutput && _live && defaultBlendTime > 0) {
            _blending = true;
            _blendElapsed = 0;
            _blendDuration = defaultBlendTime;
            _blendFrom = _output;
        } else {
            _blending = false;
        }
        _live.Reset(live);
    } else if (_blending) {
        _blendElapsed += dt;
    }
    CameraState target = live->UpdateState();
    CameraState out = target;
    if (_blending) {
        float t = _blendElapsed / _blendDuration;
        if (t >= 1) {
            _blending = false;
        } else {
            float k = EaseInOut(t);
            out.position = glm::mix(_blendFrom.position, target.position, k);
            out.rotation = glm::slerp(_blendFrom.rotation, target.rotation, k);
            if (_blendFrom.hasAim && target.hasAim) {
                // Both look at something: look at the blended aim from the blended position, so what
                // both frame (the same car, say) stays in view all the way instead of swinging out.
                out.aim = glm::mix(_blendFrom.aim, target.aim, k);
                const Vec3 dir = out.aim - out.position;
                if (glm::dot(dir, dir) > 1e-10f) out.rotation = math::LookRotation(glm::normalize(dir));
            } else {
                out.hasAim = false;
            }
            out.fieldOfView = _blendFrom.fieldOfView + (target.fieldOfView - _blendFrom.fieldOfView) * k;
        }
    }
    _output = out;
    _hasOutput = true;
    GetTransform().SetPositionAndRotation(out.position, out.rotation);
    if (Camera* cam = GetComponent<Camera>()) cam->fieldOfView = out.fieldOfView;
}

void CameraBrain::OnAfterFrame() { ManualUpdate(); }

}  // namespace engine::render

ENGINE_TYPE(engine::render::CameraBrain, "CameraBrain") {
    using engine::render::CameraBrain;
    t.Field("defaultBlendTime", &CameraBrain::defaultBlendTime);
    t.Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
}
