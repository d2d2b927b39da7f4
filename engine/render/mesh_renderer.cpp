#include "engine/render/mesh_renderer.h"

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_scene.h"

namespace engine::render {

void MaterialProperties::ReadJson(const nlohmann::json& j, const FieldContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected an object of shader properties");
        return;
    }
    values = j;
}

void MeshRenderer::EnsureSetUp() {
    if (_setUp) return;
    _setUp = true;
    auto& scene = GetWorld().Service<RenderScene>();
    if (!_mesh) {
        MeshKind kind = MeshKind::Box;
        if (!Mesh::KindFromName(mesh, kind))
            Log::Warning("MeshRenderer on \"" + Owner().Name() + "\": unknown mesh \"" + mesh + "\"; drawing a box");
        _mesh = segments > 0 ? Mesh::Shared(kind, segments) : Mesh::Shared(kind);
    }
    if (_shared.empty()) {
        auto first = material.empty() ? nullptr : scene.LoadMaterial(material);
        _shared.push_back(first ? first : scene.DefaultMaterial());
        for (auto& path : materials)
            if (auto m = scene.LoadMaterial(path)) _shared.push_back(m);
        _own.assign(_shared.size(), nullptr);
    }
    if (!properties.values.empty()) {
        GetMaterial()->ApplyJson(properties.values, "MeshRenderer on \"" + Owner().Name() + "\"",
                                 [&scene](const std::string& p) { return scene.LoadTexture(p); });
    }
}

void MeshRenderer::OnCreated() { EnsureSetUp(); }

void MeshRenderer::OnEnabled() {
    EnsureSetUp();
    if (!_registered) RenderScene::Add(GetWorld().Service<RenderScene>().renderers, this);
    _registered = true;
}

void MeshRenderer::OnDisabled() {
    if (_registered) RenderScene::Remove(GetWorld().Service<RenderScene>().renderers, this);
    _registered = false;
}

void MeshRenderer::SetMesh(std::shared_ptr<Mesh> m) {
    _mesh = m ? std::move(m) : Mesh::Shared(MeshKind::Box);
}

std::shared_ptr<Material> MeshRenderer::SharedMaterial() const {
    if (_shared.empty()) const_cast<MeshRenderer*>(this)->EnsureSetUp();
    return _shared.empty() ? nullptr : _shared[0];
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    EnsureSetUp();
    if (!m) return;
    _shared[0] = std::move(m);
    _own[0] = nullptr;
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> list) {
    EnsureSetUp();
    std::erase(list, nullptr);
    if (list.empty()) return;
    _shared = std::move(list);
    _own.assign(_shared.size(), nullptr);
}

std::shared_ptr<Material> MeshRenderer::GetMaterial() {
    EnsureSetUp();
    if (!_own[0]) _own[0] = _shared[0]->Clone();
    return _own[0];
}

std::vector<std::shared_ptr<Material>> MeshRenderer::GetMaterials() {
    EnsureSetUp();
    for (std::size_t i = 0; i < _shared.size(); ++i)
        if (!_own[i]) _own[i] = _shared[i]->Clone();
    return _own;
}

const std::shared_ptr<Material>& MeshRenderer::DrawMaterial(std::size_t slot) const {
    return _own[slot] ? _own[slot] : _shared[slot];
}

Mat4 MeshRenderer::MeshToWorld() const { return glm::scale(GetTransform().LocalToWorld(), size); }

}  // namespace engine::render

ENGINE_TYPE(engine::render::MeshRenderer, "MeshRenderer") {
    using engine::render::MeshRenderer;
    t.Field("mesh", &MeshRenderer::mesh);
    t.Field("size", &MeshRenderer::size);
    t.Field("segments", &MeshRenderer::segments);
    t.Field("material", &MeshRenderer::material);
    t.Field("materials", &MeshRenderer::materials);
    t.Field("properties", &MeshRenderer::properties);
}
