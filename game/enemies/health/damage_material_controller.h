#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/field_codec.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/pool/ipoolable.h"
#include "engine/tween/tween_id.h"

namespace engine::render {
class Material;
class MeshRenderer;
class Texture;
}  // namespace engine::render

namespace engine::tween {
class TweenManager;
}

namespace Vortanix {

class HealthController;

/// A render asset named by its path under assets/ in scene files and loaded when the component is
/// created (the render module's loaders may not exist yet while a file's fields are being read).
/// Code may set `asset` directly instead.
template <class T>
struct RenderAssetField : engine::detail::CustomJsonField {
    std::string path;
    std::shared_ptr<T> asset;
    void ReadJson(const nlohmann::json& j, const engine::FieldContext& ctx);
    nlohmann::json WriteJson() const { return path.empty() ? nlohmann::json() : nlohmann::json(path); }
};

/// Flashes the outline and emission of a unit's materials on every non-lethal hit and puts a dead-look
/// texture on them at death. Works on the renderers' own copies of the material slots (on this object
/// and its children) that use `aimMaterial`, made once at creation and released at destruction.
/// Flashes are keyed by the ids "OutlineTween<n>" and "EmissionTween<n>", where <n> is the owning scene
/// object's instance id (see InstanceId), so a new hit completes the running flash instead of stacking
/// another. Hits closer together than `minSecondsBetweenFlashes` (poison ticking every frame, say)
/// leave the running flash alone. A unit handed out again by the object pool gets its living texture
/// back.
class DamageMaterialController : public engine::Component, public engine::pool::IPoolable {
public:
    RenderAssetField<engine::render::Material> aimMaterial;
    float effectDuration = 0.3f;  ///< seconds of one flash, half out and half back
    /// Shortest game time between flashes started by hits; 0 flashes on every hit. [Unit: s] [Limits: >= 0]
    float minSecondsBetweenFlashes = 0;
    bool changeOutlineMaterial = true;
    engine::Color aimOutlineColor{1, 0, 0, 1};
    engine::Color originalOutlineColor{0, 0, 0, 1};
    float originalOutlineWidth = 4.31f;
    float aimOutlineWidth = 6.31f;
    bool changeEmissionColor = true;
    engine::Color aimEmissionColor{1, 1, 1, 1};
    engine::Color originalEmissionColor{0, 0, 0, 1};
    RenderAssetField<engine::render::Texture> deadTexture;

    /// One flash on every material copy; completes a running flash first.
    void Pulse();
    /// The scene object's instance id written in decimal: the object's address, which is unique among
    /// live objects and fixed for the object's life. Flash tweens also target this component, so an
    /// address reused by a later object never reaches them.
    static std::string InstanceId(const engine::SceneObject& object);
    std::string OutlineTweenId() const;
    std::string EmissionTweenId() const;
    /// The material copies being animated (owned by this component and their renderers).
    const std::vector<std::shared_ptr<engine::render::Material>>& MaterialsToEffect() const { return _materialsToEffect; }

    void OnCreated() override;
    void OnDestroyed() override;
    void OnSpawned() override;
    void OnDespawned() override;

private:
    void HandleDamaged();
    void HandleKilled();
    void TakeMaterialCopies();
    void ReleaseMaterialCopies();
    void PlayOutlineFlash(engine::render::Material& material);
    void PlayEmissionFlash(engine::render::Material& material);
    engine::tween::TweenManager& Tweens() const;

    engine::Ref<HealthController> _healthController;
    std::vector<std::shared_ptr<engine::render::Material>> _materialsToEffect;
    /// The base texture of each copy before death, parallel to _materialsToEffect.
    std::vector<std::shared_ptr<engine::render::Texture>> _livingBaseMaps;
    /// Copies on renderers that had no own copies before this component made them: those renderers
    /// go back to their shared materials when the copies are released.
    std::vector<std::shared_ptr<engine::render::Material>> _revertible;
    engine::ScopedConnection _damaged;
    engine::ScopedConnection _killed;
    bool _rebindOnSpawn = false;
    double _lastFlashTime = -1e9;  // game time of the last flash a hit started
    engine::tween::TweenId _outlineId;
    engine::tween::TweenId _emissionId;
};

}  // namespace Vortanix
