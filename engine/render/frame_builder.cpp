#include "engine/render/frame_builder.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/directional_light.h"
#include "engine/render/frustum.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_quality.h"
#include "engine/render/render_scene.h"
#include "engine/render/ui_draw_list.h"

namespace engine::render {

namespace {

// Outlines are pushed out in screen space, past the bounds of what they surround: keep what lies
// within a tenth of the half-screen outside the view (outline widths are a few pixels).
constexpr float kCullMargin = 0.1f;

void AddParticles(ParticleSystem& ps, const FrameData& f, Vec3 right, Vec3 up, std::vector<ParticleBatch>& batches) {
    if (ps.ParticleCount() == 0) return;
    auto tex = ps.SpriteTexture();
    ParticleBatch* batch = nullptr;
    for (auto& b : batches)
        if (b.texture == tex && b.additive == ps.additive) batch = &b;
    if (!batch) {
        batches.push_back({tex, ps.additive, {}});
        batch = &batches.back();
    }
    auto& v = batch->vertices;
    v.reserve(v.size() + ps.Particles().size() * 6);
    for (const Particle& p : ps.Particles()) {
        float life = p.startLifetime > 0 ? math::Clamp01(p.Age() / p.startLifetime) : 0;
        float size = p.startSize * (1 + (ps.endSizeFactor - 1) * life) * 0.5f;
        Vec4 c = p.startColor.ToVec4();
        if (ps.fadeOut) c.a *= 1 - life * life;
        Vec3 r = right * size, u = up * size;
        ParticleVertex a{p.position - r - u, {0, 0}, c}, b{p.position - r + u, {0, 1}, c};
        ParticleVertex d{p.position + r + u, {1, 1}, c}, e{p.position + r - u, {1, 0}, c};
        v.insert(v.end(), {a, b, d, a, d, e});
    }
    (void)f;
}

// The renderers and their transforms lie scattered in memory, and a crowd's thousands of them are
// walked every frame: waiting for each one's memory in turn was most of the walk. So the walk asks
// for the renderer some steps ahead, for the transform of one nearer (its renderer has arrived by
// then) and for that transform's parent nearer still, while it works on the current one. The
// renderers left in view are batched in a second pass that asks ahead in the same way for their
// material lists and then their first materials.
constexpr std::size_t kRendererAhead = 8, kTransformAhead = 4, kParentAhead = 2;
constexpr std::size_t kMaterialListAhead = 8, kMaterialAhead = 4;

void PrefetchLines(const void* p, std::size_t bytes) {
    for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(static_cast<const char*>(p) + at);
}

void PrefetchAhead(const std::vector<MeshRenderer*>& renderers, std::size_t i) {
    if (i + kRendererAhead < renderers.size()) PrefetchLines(renderers[i + kRendererAhead], sizeof(MeshRenderer));
    if (i + kTransformAhead < renderers.size())
        PrefetchLines(&renderers[i + kTransformAhead]->GetTransform(), sizeof(Transform));
    // A moved parent's world matrix is computed again when its first child asks for its own.
    if (i + kParentAhead < renderers.size())
        if (const Transform* parent = renderers[i + kParentAhead]->GetTransform().Parent())
            PrefetchLines(parent, sizeof(Transform));
}

template <class Shown>
void PrefetchMaterialsAhead(const std::vector<Shown>& shown, std::size_t i) {
    if (i + kMaterialListAhead < shown.size()) shown[i + kMaterialListAhead].renderer->PrefetchMaterialSlots();
    if (i + kMaterialAhead < shown.size() && shown[i + kMaterialAhead].renderer->SlotCount() > 0)
        PrefetchLines(shown[i + kMaterialAhead].renderer->DrawMaterial(0).get(), sizeof(Material));
}

}  // namespace

std::size_t FrameBuilder::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<const void*>()(k.mesh);
    for (std::size_t v : {std::hash<const void*>()(k.material), std::hash<const void*>()(k.baseMap),
                          static_cast<std::size_t>(k.queue), static_cast<std::size_t>(k.flags)})
        h = h * 31 ^ v;
    return h;
}

FrameBuilder::Key FrameBuilder::KeyOf(const Mesh* mesh, const Material& m) {
    const MaterialDrawState& d = m.DrawState();
    Key k;
    k.mesh = mesh;
    k.queue = m.RenderQueue();
    // Blended materials keep a batch each, so transparent batches sort by depth as they always did.
    if (d.blending || k.queue >= 2500) k.material = &m;
    k.baseMap = d.baseMap.get();
    k.srcBlend = static_cast<int>(d.srcBlend);
    k.dstBlend = static_cast<int>(d.dstBlend);
    k.cutoff = d.alphaTest ? d.cutoff : 0;
    k.flags = (d.alphaTest ? 1u : 0u) | (d.premultiply ? 2u : 0u) | (d.zWrite ? 4u : 0u) | (d.blending ? 8u : 0u) |
              (d.blendedFactors ? 16u : 0u) | (d.outlineWidth > 0 ? 32u : 0u);
    return k;
}

void FrameBuilder::AddInstance(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& mat,
                               const Mat4& model, float depth) {
    const Key key = KeyOf(mesh.get(), *mat);
    auto it = _index.find(key);
    if (it == _index.end() || _all[it->second].mesh != mesh) {
        _index[key] = _all.size();
        _all.push_back({mesh, mat, 2000, 0, {}});
        it = _index.find(key);
    }
    DrawBatch& b = _all[it->second];
    const MaterialDrawState& d = mat->DrawState();
    if (b.instances.empty()) {
        b.depth = depth;
        if (b.material != mat) b.material = mat;  // a material that drew here before may have changed since
    }
    b.depth = d.blendedFactors ? std::max(b.depth, depth) : std::min(b.depth, depth);
    b.instances.push_back({model, d.baseColor, Vec4(Vec3(d.emission), d.outlineWidth), d.outlineColor});
}

void FrameBuilder::Build(World& world, Vec2 screenSize, FrameData& out) {
    auto& scene = world.Service<RenderScene>();
    out.screenSize = screenSize;
    out.opaque.clear();
    out.transparent.clear();
    out.shadows.clear();
    out.particles.clear();
    out.ui = world.FindService<UiDrawList>();

    Camera* cam = Camera::Main(world);
    out.hasCamera = cam != nullptr;
    Vec3 camForward = math::Forward, camRight = math::Right, camUp = math::Up;
    if (cam) {
        out.view = cam->ViewMatrix();
        out.projection = cam->ProjectionMatrix(screenSize.x / std::max(screenSize.y, 1.f));
        out.cameraPosition = cam->GetTransform().Position();
        out.clearColor = cam->backgroundColor;
        camForward = cam->GetTransform().Forward();
        camRight = cam->GetTransform().Right();
        camUp = cam->GetTransform().Up();
    }
    if (!scene.lights.empty()) {
        const DirectionalLight* l = scene.lights.front();
        out.lightDirection = l->GetTransform().Forward();
        Color c = l->color;
        out.lightColor = {c.r * l->intensity, c.g * l->intensity, c.b * l->intensity, 1};
        out.skyAmbient = l->skyAmbient;
        out.groundAmbient = l->groundAmbient;
    }

    // Batches are kept across frames (their instance vectors keep their capacity); the index maps a
    // mesh and draw state to its batch. Batches left empty this frame are dropped from the output only.
    for (auto& b : _all) b.instances.clear();
    const Frustum frustum(out.projection * out.view, kCullMargin);
    const auto& renderers = scene.renderers;
    _shown.clear();
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        PrefetchAhead(renderers, i);
        MeshRenderer* r = renderers[i];
        const auto& mesh = r->GetMesh();
        if (!mesh || mesh->Vertices().empty()) continue;
        Mat4 model = r->MeshToWorld();
        if (cam && !frustum.MayShow(model, mesh->BoundsMin(), mesh->BoundsMax())) continue;
        _shown.push_back({r, model, glm::dot(Vec3(model[3]) - out.cameraPosition, camForward)});
    }
    for (std::size_t i = 0; i < _shown.size(); ++i) {
        PrefetchMaterialsAhead(_shown, i);
        const Shown& shown = _shown[i];
        const MeshRenderer& r = *shown.renderer;
        for (std::size_t s = 0; s < r.SlotCount(); ++s)
            AddInstance(r.GetMesh(), r.DrawMaterial(s), shown.model, shown.depth);
    }
    // Forget batches nobody drew this frame, so destroyed meshes and materials are released.
    bool stale = false;
    for (auto& b : _all) stale |= b.instances.empty();
    if (stale) {
        std::erase_if(_all, [](const DrawBatch& b) { return b.instances.empty(); });
        _index.clear();
        for (std::size_t i = 0; i < _all.size(); ++i) _index[KeyOf(_all[i].mesh.get(), *_all[i].material)] = i;
    }
    for (auto& b : _all) {
        b.queue = b.material->RenderQueue();
        (b.queue < 2500 ? out.opaque : out.transparent).push_back(&b);
    }
    std::stable_sort(out.opaque.begin(), out.opaque.end(),
                     [](const DrawBatch* a, const DrawBatch* b) { return a->queue < b->queue; });
    std::stable_sort(out.transparent.begin(), out.transparent.end(), [](const DrawBatch* a, const DrawBatch* b) {
        return a->queue != b->queue ? a->queue < b->queue : a->depth > b->depth;
    });

    const auto& quality = world.Service<RenderQuality>();
    out.outlines = quality.Outlines();
    for (BlobShadow* s : scene.shadows) {
        if (!quality.Shadows()) break;
        Vec3 p = s->GetTransform().Position();
        float d = s->radius * 2;
        Mat4 m = glm::translate(Mat4(1), Vec3(p.x, s->groundHeight, p.z));
        if (cam && !frustum.MayShow(m, Vec3(-d, 0, -d) * 0.5f, Vec3(d, 0, d) * 0.5f)) continue;
        out.shadows.push_back({glm::scale(m, Vec3(d, 1, d)), Vec4(0, 0, 0, math::Clamp01(s->opacity))});
    }
    for (ParticleSystem* ps : scene.particleSystems) AddParticles(*ps, out, camRight, camUp, out.particles);
}

int CountDrawCalls(const FrameData& f) {
    int n = 0;
    for (auto* list : {&f.opaque, &f.transparent})
        for (const DrawBatch* b : *list) n += 1 + (f.outlines && b->material->DrawState().outlineWidth > 0 ? 1 : 0);
    if (!f.shadows.empty()) ++n;
    n += static_cast<int>(f.particles.size());
    if (f.ui)
        for (const auto& c : f.ui->commands) n += c.vertices.empty() ? 0 : 1;
    return n;
}

}  // namespace engine::render
