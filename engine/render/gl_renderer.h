#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/ui_draw_list.h"

namespace engine::render {

struct MaterialDrawState;

/// The OpenGL back end, on a desktop OpenGL 3.3 core or an OpenGL ES 3.0 context: it asks the current
/// context which it is and builds its shaders in that dialect; the calls it makes are in both. Needs a
/// current GL context for its whole life (the SDL platform makes one); every GL object it makes is
/// freed in its destructor, with the context still current.
class GlRenderer : public Renderer {
public:
    /// False after an error line when the shaders do not build (the object is then unusable).
    GlRenderer();
    ~GlRenderer() override;
    bool Ok() const { return _ok; }
    const char* BackendName() const override { return "gl"; }
    /// True on an OpenGL ES context.
    bool IsEs() const { return _es; }

    /// Reads the default framebuffer's back buffer as RGBA8, rows bottom to top.
    std::vector<std::uint8_t> ReadPixels(int width, int height) const;

protected:
    void Submit(const FrameData& frame, FrameStats& stats) override;

private:
    struct Program {
        unsigned id = 0;
        std::unordered_map<std::string, int> uniforms;
        int U(const char* name);
    };
    struct GpuMesh {
        std::weak_ptr<const Mesh> owner;
        unsigned vao = 0, vbo = 0;
        std::uint64_t version = 0;
        int vertexCount = 0;
        /// Times its vertices were sent; meshes sent more than once (rewritten as they move) are drawn
        /// without lit indices, which would cost more to make each time than they save.
        int uploads = 0;
        /// Every vertex colour white and every triangle flat: the plain lit program can draw it.
        bool plain = false;
        /// The lit pass's indices, LitIndices then (plain meshes, from byte litPlainOffset on)
        /// ProvokingNormalIndices, made on the first lit draw of a mesh sent once.
        unsigned litEbo = 0;
        std::uint64_t litVersion = 0;
        unsigned litIndexType = 0;
        std::size_t litPlainOffset = 0;
        /// The outline pass's indices (HullIndices), made on the first outline draw of each version.
        unsigned hullEbo = 0;
        std::uint64_t hullVersion = 0;
        unsigned hullIndexType = 0;
    };
    /// One lit batch's program and how to set it up.
    struct LitProgram {
        Program program;
        int alphaTest = -1, cutoff = -1, premultiply = -1;
    };
    bool BuildProgram(Program& p, const char* vs, const char* fs, const char* name);
    GpuMesh& Upload(const std::shared_ptr<Mesh>& mesh);
    /// Upload, plus the mesh's hull indices bound to its vertex array.
    GpuMesh& UploadHull(const std::shared_ptr<Mesh>& mesh);
    /// Binds a static mesh's lit indices to its (bound) vertex array, made on first use; false for a
    /// mesh sent more than once, which draws its vertices in order.
    bool BindLitIndices(GpuMesh& g, const Mesh& mesh);
    /// Sets the frame's uniforms of a lit program and finds its per-batch ones.
    void StartLit(LitProgram& lit, const FrameData& f, Mat4 vp);
    unsigned Bind(const std::shared_ptr<Texture>& texture, int unit);
    /// Sends the frame's instances (every batch's, then the shadows) in one upload.
    void UploadInstances(const FrameData& f);
    /// Points the bound vertex array's instance attributes at the uploaded instances from `first` on.
    void PointInstances(std::size_t first);
    /// `first`: the first batch's first instance in the frame's upload.
    void DrawBatches(const std::vector<const DrawBatch*>& batches, std::size_t first, const FrameData& f, Mat4 vp,
                     FrameStats& stats);
    void DrawOutlines(const std::vector<const DrawBatch*>& batches, std::size_t first, const FrameData& f, Mat4 vp,
                      FrameStats& stats);
    void DrawShadows(const FrameData& f, std::size_t first, Mat4 vp, FrameStats& stats);
    void DrawParticles(const FrameData& f, Mat4 vp, FrameStats& stats);
    void DrawUi(const FrameData& f, FrameStats& stats);
    void ApplyBlend(const MaterialDrawState& d);
    void ForgetReleased();

    bool _es = false;
    bool _ok = false;
    /// The lit pass: textured, vertex-coloured or smooth batches, and the plain ones (kLitPlainVertex).
    LitProgram _lit, _litPlain;
    Program _outline, _shadow, _particle, _ui;
    /// A vertex buffer rewritten every frame. Its storage is kept and only grows: the frame's data is
    /// written into it, where a new allocation each frame would cost the driver an allocation and a
    /// release of the whole size (with a software rasteriser, fresh pages each frame).
    struct StreamBuffer {
        unsigned id = 0;
        std::size_t capacity = 0;
    };
    /// Binds `b` as the array buffer and writes `bytes` of `data` at its start.
    static void Stream(StreamBuffer& b, const void* data, std::size_t bytes);
    StreamBuffer _instances;
    // Particles and UI: one vertex array, a buffer each, so the UI's upload never lands in a buffer
    // that this frame's particle draws still read.
    unsigned _dynamicVao = 0;
    StreamBuffer _particleVbo, _uiVbo;
    std::unordered_map<const Mesh*, GpuMesh> _meshes;
    struct GpuTexture {
        std::weak_ptr<Texture> owner;
        unsigned handle = 0;
    };
    std::vector<GpuTexture> _textures;  // uploaded ones, freed when their texture goes and at shutdown
    int _frames = 0;
    // This frame's uploads, kept so their capacity carries over.
    std::vector<InstanceData> _instanceData;
    std::vector<ParticleVertex> _particleVertices;
    std::vector<UiVertex> _uiVertices;
};

}  // namespace engine::render
