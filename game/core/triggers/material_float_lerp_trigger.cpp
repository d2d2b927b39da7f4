#include "game/core/triggers/material_float_lerp_trigger.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/render_scene.h"

namespace ActionTriggers {
namespace {

engine::Vec4 ToVec4(engine::Color c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

std::shared_ptr<engine::render::Material> MaterialFloatLerpTrigger::Target() {
    if (mode == Mode::SharedMaterial) {
        if (material.empty()) return nullptr;
        return GetWorld().Service<engine::render::RenderScene>().LoadMaterial(material);
    }
    engine::render::MeshRenderer* r = renderer.Get();
    return r ? r->GetMaterial() : nullptr;
}

void MaterialFloatLerpTrigger::Trigger() {
    _target = Target();
    if (!_target) {
        engine::Log::Error("MaterialFloatLerpTrigger on '" + Owner().Name() + "' has no material to animate");
        return;
    }
    switch (parameterType) {
        case ParameterType::Float: _from = engine::Vec4(_target->GetFloat(propertyName)); break;
        case ParameterType::Vector: _from = _target->GetVector(propertyName); break;
        case ParameterType::Color: _from = ToVec4(_target->GetColor(propertyName)); break;
    }
    _elapsed = 0;
    _running = true;
    // With no length there is no step to spread the change over: the aim value holds at once.
    if (duration <= 0) Apply(1);
}

void MaterialFloatLerpTrigger::OnFrame() {
    if (!_running) return;
    const engine::Time& time = GetWorld().GetTime();
    _elapsed += unscaledTime ? time.UnscaledDeltaTime() : time.DeltaTime();
    Apply(std::min(1.f, _elapsed / duration));
}

void MaterialFloatLerpTrigger::Apply(float t) {
    if (!_target) {
        _running = false;
        return;
    }
    switch (parameterType) {
        case ParameterType::Float: _target->SetFloat(propertyName, _from.x + (floatValue - _from.x) * t); break;
        case ParameterType::Vector: _target->SetVector(propertyName, _from + (vectorValue - _from) * t); break;
        case ParameterType::Color: {
            const engine::Vec4 v = _from + (ToVec4(colorValue) - _from) * t;
            _target->SetColor(propertyName, engine::Color{v.x, v.y, v.z, v.w});
            break;
        }
    }
    if (t >= 1) _running = false;
}

}  // namespace ActionTriggers

ENGINE_TYPE(ActionTriggers::MaterialFloatLerpTrigger, "ActionTriggers.MaterialFloatLerpTrigger") {
    using C = ActionTriggers::MaterialFloatLerpTrigger;
    t.Base<ActionTriggers::BaseTrigger>();
    t.Field("propertyName", &C::propertyName).Field("parameterType", &C::parameterType).Field("mode", &C::mode);
    t.Field("material", &C::material).Field("renderer", &C::renderer);
    t.Field("floatValue", &C::floatValue).Field("vectorValue", &C::vectorValue).Field("colorValue", &C::colorValue);
    t.Field("duration", &C::duration).AtLeast(0).Field("unscaledTime", &C::unscaledTime);
}
