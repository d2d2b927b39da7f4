#pragma once
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/core/triggers/base_trigger.h"

namespace ActionTriggers {

/// Moves one named property of a material from its current value to an aim value, linearly over
/// `duration` seconds (game time, or unscaled time with `unscaledTime`), one step per frame, whenever
/// its named event is raised. A duration of 0 sets the aim value at once.
class MaterialFloatLerpTrigger : public BaseTrigger {
public:
    enum class ParameterType { Float = 0, Vector = 1, Color = 2 };
    /// 0: the shared material file `material`; 1 and 2: the own copy of `renderer`'s material (the
    /// engine has one renderer kind for plain and skinned meshes).
    enum class Mode { SharedMaterial = 0, MeshRenderer = 1, SkinnedMeshRenderer = 2 };

    std::string propertyName;
    ParameterType parameterType = ParameterType::Float;
    Mode mode = Mode::SharedMaterial;
    std::string material;  ///< material file under assets/ (mode 0)
    engine::Ref<engine::render::MeshRenderer> renderer;  ///< modes 1 and 2
    float floatValue = 0;
    engine::Vec4 vectorValue{0};
    engine::Color colorValue{1, 1, 1, 1};
    float duration = 1;  ///< seconds [Limits: >= 0]
    bool unscaledTime = false;

    void OnFrame() override;

protected:
    void Trigger() override;

private:
    std::shared_ptr<engine::render::Material> Target();
    void Apply(float t);

    std::shared_ptr<engine::render::Material> _target;
    engine::Vec4 _from{0};
    float _elapsed = 0;
    bool _running = false;
};

}  // namespace ActionTriggers
