#include "game/enemies/health/damage_material_controller.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "engine/render/texture.h"
#include "engine/tween/tween_manager.h"
#include "game/core/vortanix_utils.h"
#include "game/enemies/health/health_controller.h"

namespace Vortanix {

template <class T>
void RenderAssetField<T>::ReadJson(const nlohmann::json& j, const engine::FieldContext& ctx) {
    asset.reset();
    path.clear();
    if (j.is_null()) return;
    if (!j.is_string()) {
        ctx.Error("expected an asset path");
        return;
    }
    path = j.get<std::string>();
}

template struct RenderAssetField<engine::render::Material>;
template struct RenderAssetField<engine::render::Texture>;

namespace {
using engine::render::Material;

// Property names made once: the material's look-ups take a string, and a flash sets them every frame.
const std::string kOutlineColor = "_OutlineColor";
const std::string kOutlineWidth = "_OutlineWidth";
const std::string kEmissionColor = "_EmissionColor";

// The flash sequences target this component, so their parts run only while it lives, and with it
// the material copies it holds: the getters and setters may keep the bare material. The name is
// a template argument so that they hold nothing else and std::function keeps them without
// allocating.
template <const std::string& Property>
engine::tween::Tween ColorTo(engine::tween::TweenManager& tweens, Material& material, engine::Color end,
                             float duration) {
    Material* m = &material;
    return tweens.To<engine::Color>([m] { return m->GetColor(Property); },
                                    [m](engine::Color c) { m->SetColor(Property, c); }, end, duration);
}

template <const std::string& Property>
engine::tween::Tween FloatTo(engine::tween::TweenManager& tweens, Material& material, float end, float duration) {
    Material* m = &material;
    return tweens.To<float>([m] { return m->GetFloat(Property); }, [m](float v) { m->SetFloat(Property, v); }, end,
                            duration);
}
}  // namespace

std::string DamageMaterialController::InstanceId(const engine::SceneObject& object) {
    return fmt::format("{}", reinterpret_cast<std::uintptr_t>(&object));
}

std::string DamageMaterialController::OutlineTweenId() const { return "OutlineTween" + InstanceId(Owner()); }
std::string DamageMaterialController::EmissionTweenId() const { return "EmissionTween" + InstanceId(Owner()); }

engine::tween::TweenManager& DamageMaterialController::Tweens() const { return GetWorld().Service<engine::tween::TweenManager>(); }

void DamageMaterialController::OnCreated() {
    // The owner keeps its address for life, so its flash ids are made once.
    _outlineId = engine::tween::TweenId(OutlineTweenId());
    _emissionId = engine::tween::TweenId(EmissionTweenId());
    _healthController = Utils::FindComponentSelfOrParent<HealthController>(&Owner());
    if (!_healthController) {
        engine::Log::Error("No health controller found");
        return;
    }
    _damaged = _healthController->OnDamage.Connect([this] { HandleDamaged(); });
    auto& scene = GetWorld().Service<engine::render::RenderScene>();
    if (!aimMaterial.asset && !aimMaterial.path.empty()) aimMaterial.asset = scene.LoadMaterial(aimMaterial.path);
    if (!deadTexture.asset && !deadTexture.path.empty()) deadTexture.asset = scene.LoadTexture(deadTexture.path);
    TakeMaterialCopies();
    _killed = _healthController->OnKilled.Connect([this] { HandleKilled(); });
}

void DamageMaterialController::OnDespawned() {
    // Settle a running flash now: once the pool renews the handles it would stop where it stands.
    Tweens().Complete(_outlineId);
    Tweens().Complete(_emissionId);
    _damaged.Disconnect();
    _killed.Disconnect();
    _rebindOnSpawn = true;
}

void DamageMaterialController::OnSpawned() {
    // The pool renewed every handle of the copy; the first hand-out follows OnCreated, which bound already.
    if (!_rebindOnSpawn) return;
    _rebindOnSpawn = false;
    _lastFlashTime = -1e9;
    _healthController = Utils::FindComponentSelfOrParent<HealthController>(&Owner());
    if (!_healthController) return;  // reported at creation
    for (std::size_t i = 0; i < _materialsToEffect.size(); ++i)
        _materialsToEffect[i]->SetTexture("_BaseMap", _livingBaseMaps[i]);
    _damaged = _healthController->OnDamage.Connect([this] { HandleDamaged(); });
    _killed = _healthController->OnKilled.Connect([this] { HandleKilled(); });
}

void DamageMaterialController::TakeMaterialCopies() {
    if (!aimMaterial.asset) return;
    for (engine::render::MeshRenderer* r : Owner().GetComponentsInChildren<engine::render::MeshRenderer>()) {
        if (!r->Enabled()) continue;
        // A renderer created with us (a template's children) may not have loaded its materials yet.
        r->SharedMaterial();
        // Copy the list: making own copies below must not move what is being compared against.
        const std::vector<std::shared_ptr<Material>> shared = r->SharedMaterials();
        bool aimed = false, hadOwnCopies = false;
        for (std::size_t i = 0; i < shared.size(); ++i) {
            aimed |= shared[i] == aimMaterial.asset;
            hadOwnCopies |= r->DrawMaterial(i) != shared[i];
        }
        if (!aimed) continue;
        const std::vector<std::shared_ptr<Material>> own = r->GetMaterials();
        for (std::size_t i = 0; i < shared.size(); ++i) {
            if (shared[i] != aimMaterial.asset) continue;
            _materialsToEffect.push_back(own[i]);
            _livingBaseMaps.push_back(own[i]->GetTexture("_BaseMap"));
            if (!hadOwnCopies) _revertible.push_back(own[i]);
        }
    }
}

void DamageMaterialController::Pulse() {
    if (!_healthController) return;
    auto& tweens = Tweens();
    if (changeOutlineMaterial) tweens.Complete(_outlineId);
    if (changeEmissionColor) tweens.Complete(_emissionId);
    for (const auto& material : _materialsToEffect) {
        if (changeOutlineMaterial) PlayOutlineFlash(*material);
        if (changeEmissionColor) PlayEmissionFlash(*material);
    }
}

void DamageMaterialController::HandleDamaged() {
    const double now = GetWorld().GetTime().GameTimeExact();
    if (now - _lastFlashTime < minSecondsBetweenFlashes) return;
    _lastFlashTime = now;
    Pulse();
}

void DamageMaterialController::PlayOutlineFlash(Material& material) {
    auto& tweens = Tweens();
    const float half = effectDuration * 0.5f;
    auto sequence = tweens.NewSequence();
    sequence.Append(ColorTo<kOutlineColor>(tweens, material, aimOutlineColor, half))
        .Join(FloatTo<kOutlineWidth>(tweens, material, aimOutlineWidth, half))
        .Append(ColorTo<kOutlineColor>(tweens, material, originalOutlineColor, half))
        .Join(FloatTo<kOutlineWidth>(tweens, material, originalOutlineWidth, half));
    sequence.SetId(_outlineId).SetTarget(*this);
}

void DamageMaterialController::PlayEmissionFlash(Material& material) {
    auto& tweens = Tweens();
    const float half = effectDuration * 0.5f;
    auto sequence = tweens.NewSequence();
    sequence.Append(ColorTo<kEmissionColor>(tweens, material, aimEmissionColor, half))
        .Append(ColorTo<kEmissionColor>(tweens, material, originalEmissionColor, half));
    sequence.SetId(_emissionId).SetTarget(*this);
}

void DamageMaterialController::HandleKilled() {
    // Without a dead texture the model keeps its look rather than turning plain white.
    if (!deadTexture.asset) return;
    for (const auto& material : _materialsToEffect) material->SetTexture("_BaseMap", deadTexture.asset);
}

void DamageMaterialController::ReleaseMaterialCopies() {
    // A renderer that outlives this component draws its shared materials again rather than keeping
    // copies nobody animates. Renderers that had copies of their own before are left as they were.
    if (!_revertible.empty()) {
        for (engine::render::MeshRenderer* r : Owner().GetComponentsInChildren<engine::render::MeshRenderer>(true)) {
            bool ours = false;
            for (std::size_t i = 0; i < r->SlotCount() && !ours; ++i)
                ours = std::find(_revertible.begin(), _revertible.end(), r->DrawMaterial(i)) != _revertible.end();
            if (ours) r->SetSharedMaterials(r->SharedMaterials());
        }
    }
    _revertible.clear();
    _livingBaseMaps.clear();
    _materialsToEffect.clear();
}

void DamageMaterialController::OnDestroyed() {
    _damaged.Disconnect();
    _killed.Disconnect();
    ReleaseMaterialCopies();
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::DamageMaterialController, "Vortanix.DamageMaterialController") {
    using D = Vortanix::DamageMaterialController;
    t.Field("aimMaterial", &D::aimMaterial).Field("effectDuration", &D::effectDuration);
    t.Field("minSecondsBetweenFlashes", &D::minSecondsBetweenFlashes).AtLeast(0);
    t.Field("changeOutlineMaterial", &D::changeOutlineMaterial).Field("aimOutlineColor", &D::aimOutlineColor);
    t.Field("originalOutlineColor", &D::originalOutlineColor).Field("originalOutlineWidth", &D::originalOutlineWidth);
    t.Field("aimOutlineWidth", &D::aimOutlineWidth).Field("changeEmissionColor", &D::changeEmissionColor);
    t.Field("aimEmissionColor", &D::aimEmissionColor).Field("originalEmissionColor", &D::originalEmissionColor);
    t.Field("deadTexture", &D::deadTexture);
}
