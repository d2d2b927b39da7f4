#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/field_codec.h"
#include "engine/core/math.h"

namespace engine::render {

class Material;
class Mesh;

/// Shader property values written in a scene file ({"_BaseColor": "#FF8800", "_OutlineWidth": 4}).
struct MaterialProperties : engine::detail::CustomJsonField {
    nlohmann::json values = nlohmann::json::object();
    void ReadJson(const nlohmann::json& j, const FieldContext& ctx);
    nlohmann::json WriteJson() const { return values; }
};

/// Draws a mesh with materials at its object's transform. Scene fields: `mesh` (a generated kind:
/// "box", "sphere", "cylinder", "capsule", "plane", "cone", "quad"), `size` (extents in object units),
/// `segments` (sides around, for round kinds), `material` (path of a material file; the default lit
/// material when empty), `materials` (more slots, each drawn over the mesh), `properties` (shader
/// values that give this renderer its own copy of its first material at creation).
///
/// Renderers with the same mesh are drawn instanced when their materials agree in all but their
/// colours and outline width (blended materials only with the same material; a width of 0 draws no
/// outline, so it does not batch with outlined ones).
class MeshRenderer : public Component {
public:
    std::string mesh = "box";
    Vec3 size{1, 1, 1};
    int segments = 0;  ///< 0: the shared mesh of the kind
    std::string material;
    std::vector<std::string> materials;
    MaterialProperties properties;

    /// The mesh drawn (never null once created).
    const std::shared_ptr<Mesh>& GetMesh() const { return _mesh; }
    /// Replaces the mesh (ribbons: a mesh the caller rewrites each frame).
    void SetMesh(std::shared_ptr<Mesh> mesh);

    /// The first slot's shared material (what the file named; not the renderer's own copy).
    std::shared_ptr<Material> SharedMaterial() const;
    const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return _shared; }
    /// Replaces the shared materials; the renderer's own copies of replaced slots are dropped.
    void SetSharedMaterial(std::shared_ptr<Material> material);
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

    /// This renderer's own copy of its first slot's material, made from the shared one on the first
    /// call and drawn from then on. Owned by the renderer (and whoever keeps the pointer).
    std::shared_ptr<Material> GetMaterial();
    /// Own copies of every slot (made where missing).
    std::vector<std::shared_ptr<Material>> GetMaterials();
    /// The material a slot draws with: the own copy when one exists, else the shared one.
    const std::shared_ptr<Material>& DrawMaterial(std::size_t slot) const;
    std::size_t SlotCount() const { return _shared.size(); }
    /// Asks the memory for the slot lists DrawMaterial reads (a walk over many renderers does it a few
    /// renderers ahead).
    void PrefetchMaterialSlots() const {
        __builtin_prefetch(_own.data());
        __builtin_prefetch(_shared.data());
    }

    /// Object-to-world matrix of the drawn mesh (the transform with `size` applied).
    Mat4 MeshToWorld() const;

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void EnsureSetUp();
    std::shared_ptr<Mesh> _mesh;
    std::vector<std::shared_ptr<Material>> _shared;
    std::vector<std::shared_ptr<Material>> _own;
    bool _setUp = false;
    bool _registered = false;
};

}  // namespace engine::render
