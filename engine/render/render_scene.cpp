#include "engine/render/render_scene.h"

#include "engine/assets/asset_database.h"
#include "engine/core/world.h"
#include "engine/render/image_file.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace engine::render {

RenderScene::RenderScene(World& world) : _world(world) {
    auto& db = world.Service<AssetDatabase>();
    db.RegisterLoader<Texture>([](const std::string& fullPath) { return LoadTextureFile(fullPath); });
    // Material files name their textures by asset path; those go through the same database so a
    // texture used by several materials is read once.
    AssetDatabase* dbp = &db;
    db.RegisterLoader<Material>([dbp](const std::string& fullPath) {
        return LoadMaterialFile(fullPath, [dbp](const std::string& texturePath) {
            return std::const_pointer_cast<Texture>(
                std::static_pointer_cast<const Texture>(dbp->LoadAny(texturePath, typeid(Texture))));
        });
    });
}

std::shared_ptr<Texture> RenderScene::LoadTexture(const std::string& path) {
    if (path.empty()) return Texture::White();
    auto t = _world.Service<AssetDatabase>().LoadAny(path, typeid(Texture));
    auto tex = std::const_pointer_cast<Texture>(std::static_pointer_cast<const Texture>(t));
    return tex ? tex : Texture::Missing();
}

std::shared_ptr<Material> RenderScene::LoadMaterial(const std::string& path) {
    auto m = _world.Service<AssetDatabase>().LoadAny(path, typeid(Material));
    return std::const_pointer_cast<Material>(std::static_pointer_cast<const Material>(m));
}

std::shared_ptr<Material> RenderScene::DefaultMaterial() {
    if (!_default) _default = std::make_shared<Material>("Default-Lit");
    return _default;
}

}  // namespace engine::render
