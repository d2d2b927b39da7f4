#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class World;
}

namespace engine::render {

class Material;
class Mesh;
class MeshRenderer;
class Texture;
class UiDrawList;

/// Per-instance data of an instanced draw. The colours are the instance's material's, so renderers
/// whose own copies differ only in them still draw as one batch.
struct InstanceData {
    Mat4 model{1};
    Vec4 tint{1};                  ///< base colour (blob shadows: alpha is the opacity)
    Vec4 emission{0, 0, 0, 0};     ///< rgb: emission colour; a: outline width (pixels at 1920 rows)
    Vec4 outlineColor{0, 0, 0, 1};
};

/// Every instance of one mesh drawn with one material state: the opaque renderers whose materials
/// agree in everything but their colours and outline width, or the renderers of one blended material
/// (kept apart so their batches sort by depth as before).
struct DrawBatch {
    std::shared_ptr<Mesh> mesh;
    /// This frame's first material of the batch; the others differ from it only in instance data.
    std::shared_ptr<Material> material;
    int queue = 2000;
    float depth = 0;  ///< nearest instance's distance along the view (transparent sorting)
    std::vector<InstanceData> instances;
};

struct ParticleVertex {
    Vec3 position;
    Vec2 uv;
    Vec4 color;
};

/// Camera-facing quads (six vertices each) of the particle systems that share a sprite and blend mode.
struct ParticleBatch {
    std::shared_ptr<Texture> texture;
    bool additive = false;
    std::vector<ParticleVertex> vertices;
};

/// Everything one frame draws, in the back end's terms: no scene objects, only data.
struct FrameData {
    Vec2 screenSize{1, 1};
    bool hasCamera = false;
    Mat4 view{1}, projection{1};
    Vec3 cameraPosition{0};
    Color clearColor{0, 0, 0, 1};
    Vec3 lightDirection{0.4f, -0.8f, 0.45f};  ///< the way light travels, length 1
    Color lightColor{1, 0.97f, 0.92f, 1};
    Color skyAmbient{0.55f, 0.58f, 0.65f, 1};
    Color groundAmbient{0.35f, 0.33f, 0.32f, 1};
    /// Batches live in the FrameBuilder that filled this frame, until its next Build.
    std::vector<const DrawBatch*> opaque;       ///< queue < 2500, sorted by queue
    std::vector<const DrawBatch*> transparent;  ///< queue >= 2500, sorted by queue, then far to near
    std::vector<InstanceData> shadows;   ///< blob discs: model of a unit plane, tint.a = opacity
    bool outlines = true;                ///< outline passes drawn (the quality level in force)
    std::vector<ParticleBatch> particles;
    const UiDrawList* ui = nullptr;
};

/// Counts of the last frame.
struct FrameStats {
    int drawCalls = 0;
    int instances = 0;   ///< mesh instances drawn (outline passes not counted)
    int particles = 0;
    int triangles = 0;
};

/// Walks a world's RenderScene and fills FrameData: drops renderers and blob shadows whose bounds lie
/// outside the main camera's view, batches the rest by mesh and material for instancing, builds
/// particle quads facing the main camera, collects blob shadows and the UI. Blob shadows and outlines
/// follow the RenderQuality in force.
/// Keeps its buffers between frames so a steady scene allocates nothing.
class FrameBuilder {
public:
    void Build(World& world, Vec2 screenSize, FrameData& out);

private:
    /// What a batch shares. `material` is set only for blended materials, which batch alone.
    struct Key {
        const Mesh* mesh = nullptr;
        const Material* material = nullptr;
        const Texture* baseMap = nullptr;
        int queue = 0, srcBlend = 0, dstBlend = 0;
        float cutoff = 0;
        unsigned flags = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    static Key KeyOf(const Mesh* mesh, const Material& material);
    void AddInstance(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material, const Mat4& model,
                     float depth);
    /// A renderer left in view by the culling pass, with its mesh-to-world matrix and depth.
    struct Shown {
        const MeshRenderer* renderer;
        Mat4 model;
        float depth;
    };
    std::unordered_map<Key, std::size_t, KeyHash> _index;
    std::vector<DrawBatch> _all;
    std::vector<Shown> _shown;
};

/// The draw calls a frame costs: one per batch, one more per batch with an outline, one for the
/// shadows, one per particle batch and one per UI command. Both back ends report this.
int CountDrawCalls(const FrameData& frame);

}  // namespace engine::render
