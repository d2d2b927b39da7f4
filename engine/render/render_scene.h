#pragma once
#include <memory>
#include <string>

#include <vector>

namespace engine {
class World;
}

namespace engine::render {

class BlobShadow;
class DirectionalLight;
class Material;
class MeshRenderer;
class ParticleSystem;
class Texture;

/// What a frame draws: the enabled renderers, particle systems, blob shadows and lights of a world
/// (each registers itself while active and enabled), and the textures and materials loaded by path.
/// Constructing it registers the texture and material loaders with the world's AssetDatabase, so
/// scene fields can name those files. One per world: World::Service<RenderScene>().
class RenderScene {
public:
    explicit RenderScene(World& world);

    World& GetWorld() const { return _world; }

    /// A texture by path under assets/ ("textures/arena_floor.png"), loaded once. A missing file gives
    /// Texture::Missing() after a warning naming the file.
    std::shared_ptr<Texture> LoadTexture(const std::string& path);
    /// A material file by path under assets/ ("render/materials/lit.json"), loaded once and shared;
    /// null after an error line naming the file.
    std::shared_ptr<Material> LoadMaterial(const std::string& path);
    /// The default lit material (white), shared.
    std::shared_ptr<Material> DefaultMaterial();

    template <class T>
    static void Add(std::vector<T*>& list, T* item) {
        list.push_back(item);
    }
    template <class T>
    static void Remove(std::vector<T*>& list, T* item) {
        for (auto& p : list)
            if (p == item) {
                p = list.back();
                list.pop_back();
                return;
            }
    }

    std::vector<MeshRenderer*> renderers;
    std::vector<ParticleSystem*> particleSystems;
    std::vector<BlobShadow*> shadows;
    std::vector<DirectionalLight*> lights;

private:
    World& _world;
    std::shared_ptr<Material> _default;
};

}  // namespace engine::render
