#include "engine/render/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/core/log.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/hull_indices.h"
#include "engine/render/lit_indices.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/render/ui_draw_list.h"

namespace engine::render {

namespace {

GLenum BlendOf(int factor) {
    switch (static_cast<BlendFactor>(factor)) {
        case BlendFactor::Zero: return GL_ZERO;
        case BlendFactor::One: return GL_ONE;
        case BlendFactor::DstColor: return GL_DST_COLOR;
        case BlendFactor::SrcColor: return GL_SRC_COLOR;
        case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::DstAlpha: return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::SrcAlphaSaturate: return GL_SRC_ALPHA_SATURATE;
        case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    }
    return GL_ONE;
}

unsigned Compile(GLenum kind, const char* source, const char* name, bool es) {
    unsigned s = glCreateShader(kind);
    const char* parts[] = {shaders::VersionHeader(es), source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("Shader ") + name + " does not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Per-instance attributes: 4..7 the model matrix, 8 tint, 10 emission and outline width, 11 outline colour.
constexpr int kInstanceLocations[] = {4, 5, 6, 7, 8, 10, 11};

/// Writes `indices` (each below `vertexCount`) into the bound element buffer, as 16-bit indices when
/// they fit; returns their GL type.
GLenum SendIndices(const std::vector<std::uint32_t>& indices, int vertexCount) {
    if (vertexCount <= 0x10000) {
        const std::vector<std::uint16_t> shorts(indices.begin(), indices.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shorts.size() * sizeof(std::uint16_t)),
                     shorts.data(), GL_STATIC_DRAW);
        return GL_UNSIGNED_SHORT;
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    return GL_UNSIGNED_INT;
}

std::size_t IndexSize(GLenum type) { return type == GL_UNSIGNED_SHORT ? sizeof(std::uint16_t) : sizeof(std::uint32_t); }

}  // namespace

int GlRenderer::Program::U(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    int loc = glGetUniformLocation(id, name);
    uniforms.emplace(name, loc);
    return loc;
}

bool GlRenderer::BuildProgram(Program& p, const char* vs, const char* fs, const char* name) {
    unsigned v = Compile(GL_VERTEX_SHADER, vs, name, _es), f = Compile(GL_FRAGMENT_SHADER, fs, name, _es);
    if (!v || !f) return false;
    p.id = glCreateProgram();
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glLinkProgram(p.id);
    glDeleteShader(v);
    glDeleteShader(f);
    int ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
        Log::Error(std::string("Shader ") + name + " does not link: " + log);
        return false;
    }
    return true;
}

GlRenderer::GlRenderer() : _es(!epoxy_is_desktop_gl()) {
    _ok = BuildProgram(_lit.program, shaders::kLitVertex, shaders::kLitFragment, "Lit") &&
          BuildProgram(_litPlain.program, shaders::kLitPlainVertex, shaders::kLitPlainFragment, "LitPlain") &&
          BuildProgram(_outline, shaders::kOutlineVertex, shaders::kOutlineFragment, "Outline") &&
          BuildProgram(_shadow, shaders::kShadowVertex, shaders::kShadowFragment, "BlobShadow") &&
          BuildProgram(_particle, shaders::kParticleVertex, shaders::kParticleFragment, "Particles") &&
          BuildProgram(_ui, shaders::kUiVertex, shaders::kUiFragment, "UI");
    glGenVertexArrays(1, &_dynamicVao);
    for (StreamBuffer* b : {&_instances, &_particleVbo, &_uiVbo}) glGenBuffers(1, &b->id);
}

GlRenderer::~GlRenderer() {
    for (auto& [mesh, g] : _meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.litEbo);
        glDeleteBuffers(1, &g.hullEbo);
    }
    for (auto& g : _textures) {
        glDeleteTextures(1, &g.handle);
        if (auto t = g.owner.lock()) {  // shared textures outlive this context: make them upload again
            t->gpuHandle = 0;
            t->gpuVersion = 0;
        }
    }
    for (StreamBuffer* b : {&_instances, &_particleVbo, &_uiVbo}) glDeleteBuffers(1, &b->id);
    glDeleteVertexArrays(1, &_dynamicVao);
    for (Program* p : {&_lit.program, &_litPlain.program, &_outline, &_shadow, &_particle, &_ui})
        if (p->id) glDeleteProgram(p->id);
}

GlRenderer::GpuMesh& GlRenderer::Upload(const std::shared_ptr<Mesh>& mesh) {
    GpuMesh& g = _meshes[mesh.get()];
    if (g.owner.lock() != mesh) {  // new, or a new mesh at a recycled address
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
        }
        g.owner = mesh;
        g.version = 0;
        g.uploads = 0;
        g.litVersion = 0;
        g.hullVersion = 0;
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        const GLsizei stride = sizeof(MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, smoothNormal)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glEnableVertexAttribArray(9);
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, color)));
        for (int location : kInstanceLocations) {
            glEnableVertexAttribArray(location);
            glVertexAttribDivisor(location, 1);
        }
    }
    if (g.version != mesh->Version()) {
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        const auto& v = mesh->Vertices();
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(MeshVertex)), v.data(),
                     GL_DYNAMIC_DRAW);
        g.version = mesh->Version();
        g.vertexCount = static_cast<int>(v.size());
        g.plain = HasOnlyWhiteColours(v) && IsFlatShaded(v);
        ++g.uploads;
    }
    return g;
}

GlRenderer::GpuMesh& GlRenderer::UploadHull(const std::shared_ptr<Mesh>& mesh) {
    GpuMesh& g = Upload(mesh);
    glBindVertexArray(g.vao);
    if (!g.hullEbo) glGenBuffers(1, &g.hullEbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.hullEbo);  // kept by the vertex array until the next lit draw
    if (g.hullVersion == g.version) return g;
    g.hullIndexType = SendIndices(HullIndices(mesh->Vertices()), g.vertexCount);
    g.hullVersion = g.version;
    return g;
}

bool GlRenderer::BindLitIndices(GpuMesh& g, const Mesh& mesh) {
    if (g.uploads > 1) return false;
    if (!g.litEbo) glGenBuffers(1, &g.litEbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.litEbo);  // kept by the vertex array until the outline pass
    if (g.litVersion == g.version) return true;
    std::vector<std::uint32_t> indices = LitIndices(mesh.Vertices());
    const std::size_t plainFirst = indices.size();
    if (g.plain) {
        const std::vector<std::uint32_t> plain = ProvokingNormalIndices(mesh.Vertices());
        indices.insert(indices.end(), plain.begin(), plain.end());
    }
    g.litIndexType = SendIndices(indices, g.vertexCount);
    g.litPlainOffset = plainFirst * IndexSize(g.litIndexType);
    g.litVersion = g.version;
    return true;
}

unsigned GlRenderer::Bind(const std::shared_ptr<Texture>& texture, int unit) {
    const auto& t = texture ? texture : Texture::White();
    glActiveTexture(GL_TEXTURE0 + unit);
    if (!t->gpuHandle) {
        glGenTextures(1, &t->gpuHandle);
        _textures.push_back({t, t->gpuHandle});
    }
    if (t->gpuVersion != t->Version() && t->gpuVersion != 0) {
        // New pixels go into a new texture object: re-specifying the old one would wait for this
        // frame's and the last frame's draws that sample it (a font atlas gaining glyphs mid-game).
        // The old object is freed once those draws are done.
        const unsigned old = t->gpuHandle;
        glDeleteTextures(1, &t->gpuHandle);
        glGenTextures(1, &t->gpuHandle);
        for (auto& g : _textures)
            if (g.handle == old) g.handle = t->gpuHandle;
    }
    glBindTexture(GL_TEXTURE_2D, t->gpuHandle);
    if (t->gpuVersion != t->Version()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->Pixels().data());
        GLint filter = t->linearFilter ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t->gpuVersion = t->Version();
    }
    return t->gpuHandle;
}

void GlRenderer::Stream(StreamBuffer& b, const void* data, std::size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, b.id);
    if (bytes > b.capacity) {
        b.capacity = std::max(bytes, b.capacity * 3 / 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

void GlRenderer::UploadInstances(const FrameData& f) {
    // One buffer for the frame: every batch's instances in draw order, then the shadows. Each draw
    // points the instance attributes at its own range.
    _instanceData.clear();
    for (auto* list : {&f.opaque, &f.transparent})
        for (const DrawBatch* b : *list)
            _instanceData.insert(_instanceData.end(), b->instances.begin(), b->instances.end());
    _instanceData.insert(_instanceData.end(), f.shadows.begin(), f.shadows.end());
    Stream(_instances, _instanceData.data(), _instanceData.size() * sizeof(InstanceData));
}

void GlRenderer::PointInstances(std::size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, _instances.id);
    const std::size_t base = first * sizeof(InstanceData);
    const GLsizei stride = sizeof(InstanceData);
    auto at = [base](std::size_t offset) { return reinterpret_cast<void*>(base + offset); };
    for (int i = 0; i < 4; ++i) glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, stride, at(sizeof(Vec4) * i));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, tint)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, emission)));
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, outlineColor)));
}

void GlRenderer::ApplyBlend(const MaterialDrawState& d) {
    if (d.blending) {
        glEnable(GL_BLEND);
        glBlendFunc(BlendOf(static_cast<int>(d.srcBlend)), BlendOf(static_cast<int>(d.dstBlend)));
    } else {
        glDisable(GL_BLEND);
    }
    glDepthMask(d.zWrite ? GL_TRUE : GL_FALSE);
}

void GlRenderer::StartLit(LitProgram& lit, const FrameData& f, Mat4 vp) {
    Program& p = lit.program;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.U("uViewProjection"), 1, GL_FALSE, &vp[0][0]);
    glUniform3fv(p.U("uLightDirection"), 1, &f.lightDirection.x);
    glUniform3f(p.U("uLightColor"), f.lightColor.r, f.lightColor.g, f.lightColor.b);
    glUniform3f(p.U("uSkyAmbient"), f.skyAmbient.r, f.skyAmbient.g, f.skyAmbient.b);
    glUniform3f(p.U("uGroundAmbient"), f.groundAmbient.r, f.groundAmbient.g, f.groundAmbient.b);
    glUniform1i(p.U("uBaseMap"), 0);
    lit.alphaTest = p.U("uAlphaTest");
    lit.cutoff = p.U("uCutoff");
    lit.premultiply = p.U("uPremultiply");
}

void GlRenderer::DrawBatches(const std::vector<const DrawBatch*>& batches, std::size_t first, const FrameData& f,
                             Mat4 vp, FrameStats& stats) {
    if (batches.empty()) return;
    StartLit(_litPlain, f, vp);
    StartLit(_lit, f, vp);
    const LitProgram* bound = &_lit;
    for (const DrawBatch* b : batches) {
        const MaterialDrawState& d = b->material->DrawState();
        GpuMesh& g = Upload(b->mesh);
        // Untextured, uncoloured and flat: the plain program draws the same pixels with less vertex work.
        const bool plain = d.baseMap == Texture::White() && g.plain;
        const LitProgram& lit = plain ? _litPlain : _lit;
        if (bound != &lit) glUseProgram(lit.program.id);
        bound = &lit;
        ApplyBlend(d);
        glUniform1i(lit.alphaTest, d.alphaTest ? 1 : 0);
        glUniform1f(lit.cutoff, d.cutoff);
        glUniform1i(lit.premultiply, d.premultiply ? 1 : 0);
        if (!plain) Bind(d.baseMap, 0);
        glBindVertexArray(g.vao);
        PointInstances(first);
        const auto count = static_cast<GLsizei>(b->instances.size());
        first += b->instances.size();
        if (BindLitIndices(g, *b->mesh)) {
            const std::size_t offset = plain ? g.litPlainOffset : 0;
            const void* at = reinterpret_cast<void*>(offset);
            glDrawElementsInstanced(GL_TRIANGLES, g.vertexCount, g.litIndexType, at, count);
        } else {
            glDrawArraysInstanced(GL_TRIANGLES, 0, g.vertexCount, count);
        }
        ++stats.drawCalls;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlRenderer::DrawOutlines(const std::vector<const DrawBatch*>& batches, std::size_t first, const FrameData& f,
                              Mat4 vp, FrameStats& stats) {
    if (!f.outlines) return;
    // The inverted hull: the mesh pushed out along its smooth normals, back faces only, so only the
    // rim around the object survives the depth test.
    glUseProgram(_outline.id);
    glUniformMatrix4fv(_outline.U("uViewProjection"), 1, GL_FALSE, &vp[0][0]);
    glUniform2f(_outline.U("uScreenSize"), f.screenSize.x, f.screenSize.y);
    // Widths are authored against a 1920-row screen; keep them the same share of any screen.
    glUniform1f(_outline.U("uOutlineScale"), f.screenSize.y / 1920.f);
    glCullFace(GL_FRONT);
    for (const DrawBatch* b : batches) {
        const std::size_t at = first;
        first += b->instances.size();
        if (b->material->DrawState().outlineWidth <= 0) continue;
        GpuMesh& g = UploadHull(b->mesh);
        PointInstances(at);
        glDrawElementsInstanced(GL_TRIANGLES, g.vertexCount, g.hullIndexType, nullptr,
                                static_cast<GLsizei>(b->instances.size()));
        ++stats.drawCalls;
    }
    glCullFace(GL_BACK);
}

void GlRenderer::DrawShadows(const FrameData& f, std::size_t first, Mat4 vp, FrameStats& stats) {
    if (f.shadows.empty()) return;
    glUseProgram(_shadow.id);
    glUniformMatrix4fv(_shadow.U("uViewProjection"), 1, GL_FALSE, &vp[0][0]);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    GpuMesh& g = Upload(Mesh::Shared(MeshKind::Plane));
    glBindVertexArray(g.vao);
    PointInstances(first);
    glDrawArraysInstanced(GL_TRIANGLES, 0, g.vertexCount, static_cast<GLsizei>(f.shadows.size()));
    ++stats.drawCalls;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlRenderer::DrawParticles(const FrameData& f, Mat4 vp, FrameStats& stats) {
    if (f.particles.empty()) return;
    glUseProgram(_particle.id);
    glUniformMatrix4fv(_particle.U("uViewProjection"), 1, GL_FALSE, &vp[0][0]);
    glUniform1i(_particle.U("uTexture"), 0);
    _particleVertices.clear();
    for (const auto& b : f.particles)
        _particleVertices.insert(_particleVertices.end(), b.vertices.begin(), b.vertices.end());
    glBindVertexArray(_dynamicVao);
    Stream(_particleVbo, _particleVertices.data(), _particleVertices.size() * sizeof(ParticleVertex));
    const GLsizei stride = sizeof(ParticleVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    GLint first = 0;
    for (const auto& b : f.particles) {
        glBlendFunc(GL_SRC_ALPHA, b.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        Bind(b.texture, 0);
        glDrawArrays(GL_TRIANGLES, first, static_cast<GLsizei>(b.vertices.size()));
        first += static_cast<GLint>(b.vertices.size());
        ++stats.drawCalls;
    }
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlRenderer::DrawUi(const FrameData& f, FrameStats& stats) {
    if (!f.ui || f.ui->commands.empty()) return;
    glUseProgram(_ui.id);
    glUniform2f(_ui.U("uScreenSize"), f.screenSize.x, f.screenSize.y);
    glUniform1i(_ui.U("uTexture"), 0);
    _uiVertices.clear();
    for (const auto& c : f.ui->commands) _uiVertices.insert(_uiVertices.end(), c.vertices.begin(), c.vertices.end());
    glBindVertexArray(_dynamicVao);
    Stream(_uiVbo, _uiVertices.data(), _uiVertices.size() * sizeof(UiVertex));
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const int alphaTexture = _ui.U("uAlphaTexture");
    GLint first = 0;
    for (const auto& c : f.ui->commands) {
        if (c.vertices.empty()) continue;
        glUniform1i(alphaTexture, c.alphaTexture ? 1 : 0);
        Bind(c.texture, 0);
        glDrawArrays(GL_TRIANGLES, first, static_cast<GLsizei>(c.vertices.size()));
        first += static_cast<GLint>(c.vertices.size());
        ++stats.drawCalls;
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

void GlRenderer::ForgetReleased() {
    for (auto it = _meshes.begin(); it != _meshes.end();) {
        if (it->second.owner.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.litEbo);
            glDeleteBuffers(1, &it->second.hullEbo);
            it = _meshes.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(_textures, [](const GpuTexture& g) {
        if (!g.owner.expired()) return false;
        glDeleteTextures(1, &g.handle);
        return true;
    });
}

void GlRenderer::Submit(const FrameData& f, FrameStats& stats) {
    stats.drawCalls = 0;
    if (!_ok) return;
    glViewport(0, 0, static_cast<GLsizei>(f.screenSize.x), static_cast<GLsizei>(f.screenSize.y));
    glClearColor(f.clearColor.r, f.clearColor.g, f.clearColor.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);  // meshes wind clockwise seen from outside (left-handed world)
    glCullFace(GL_BACK);
    if (f.hasCamera) {
        Mat4 vp = f.projection * f.view;
        UploadInstances(f);
        std::size_t transparentFirst = 0;
        for (const DrawBatch* b : f.opaque) transparentFirst += b->instances.size();
        std::size_t shadowFirst = transparentFirst;
        for (const DrawBatch* b : f.transparent) shadowFirst += b->instances.size();
        DrawBatches(f.opaque, 0, f, vp, stats);
        DrawOutlines(f.opaque, 0, f, vp, stats);
        DrawShadows(f, shadowFirst, vp, stats);
        DrawBatches(f.transparent, transparentFirst, f, vp, stats);
        DrawOutlines(f.transparent, transparentFirst, f, vp, stats);
        DrawParticles(f, vp, stats);
    }
    DrawUi(f, stats);
    glBindVertexArray(0);
    if (++_frames % 600 == 0) ForgetReleased();
}

std::vector<std::uint8_t> GlRenderer::ReadPixels(int width, int height) const {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

}  // namespace engine::render
