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

engine::tween::TweenManager& Tweens(engine::Component& c) { return c.GetWorld().Service<engine::tween::TweenManager>(); }

/// A colour property tween that lets go of the material if it is released mid-flash.
engine::tween::Tween ColorTo(engine::tween::TweenManager& tweens, const std::shared_ptr<Material>& material,
                             const char* property, engine::Color end, float duration) {
    std::weak_ptr<Material> weak = material;
    return tweens.To<engine::Color>(
        [weak, property] {
            auto m = weak.lock();
            return m ? m->GetColor(property) : engine::Color{};
        },
        [weak, property](engine::Color c) {
            if (auto m = weak.lock()) m->SetColor(property, c);
        },
        end, duration);
}

engine::tween::Tween FloatTo(engine::tween::TweenManager& tweens, const std::shared_ptr<Material>& material,
                             const char* property, float end, float duration) {
    std::weak_ptr<Material> weak = material;
    return tweens.To<float>(
        [weak, property] {
            auto m = weak.lock();
            return m ? m->GetFloat(property) : 0.f;
        },
        [weak, property](float v) {
            if (auto m = weak.lock()) m->SetFloat(property, v);
        },
        end, duration);
}
}  // namespace

std::string DamageMaterialController::InstanceId(const engine::SceneObject& object) {
    return fmt::format("{}", reinterpret_cast<std::uintptr_t>(&object));
}

std::string DamageMaterialController::OutlineTweenId() const { return "OutlineTween" + InstanceId(Owner()); }
std::string DamageMaterialController::EmissionTweenId() const { return "EmissionTween" + InstanceId(Owner()); }

void DamageMaterialController::OnCreated() {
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
    Tweens(*this).Complete(engine::tween::TweenId(OutlineTweenId()));
    Tweens(*this).Complete(engine::tween::TweenId(EmissionTweenId()));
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
    auto& tweens = Tweens(*this);
    const std::string outlineId = OutlineTweenId();
    const std::string emissionId = EmissionTweenId();
    if (changeOutlineMaterial) tweens.Complete(engine::tween::TweenId(outlineId));
    if (changeEmissionColor) tweens.Complete(engine::tween::TweenId(emissionId));
    for (const auto& material : _materialsToEffect) {
        if (changeOutlineMaterial) PlayOutlineFlash(material, outlineId);
        if (changeEmissionColor) PlayEmissionFlash(material, emissionId);
    }
}

void DamageMaterialController::HandleDamaged() {
    const double now = GetWorld().GetTime().GameTimeExact();
    if (now - _lastFlashTime < minSecondsBetweenFlashes) return;
    _lastFlashTime = now;
    Pulse();
}

void DamageMaterialController::PlayOutlineFlash(const std::shared_ptr<Material>& material, const std::string& id) {
    auto& tweens = Tweens(*this);
    const float half = effectDuration * 0.5f;
    auto sequence = tweens.NewSequence();
    sequence.Append(ColorTo(tweens, material, "_OutlineColor", aimOutlineColor, half))
        .Join(FloatTo(tweens, material, "_OutlineWidth", aimOutlineWidth, half))
        .Append(ColorTo(tweens, material, "_OutlineColor", originalOutlineColor, half))
        .Join(FloatTo(tweens, material, "_OutlineWidth", originalOutlineWidth, half));
    sequence.SetId(engine::tween::TweenId(id)).SetTarget(*this);
}

void DamageMaterialController::PlayEmissionFlash(const std::shared_ptr<Material>& material, const std::string& id) {
    auto& tweens = Tweens(*this);
    const float half = effectDuration * 0.5f;
    auto sequence = tweens.NewSequence();
    sequence.Append(ColorTo(tweens, material, "_EmissionColor", aimEmissionColor, half))
        .Append(ColorTo(tweens, material, "_EmissionColor", originalEmissionColor, half));
    sequence.SetId(engine::tween::TweenId(id)).SetTarget(*this);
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
