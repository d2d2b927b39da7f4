#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/render_quality.h"
#include "engine/render/render_scene.h"
#include "engine/render/texture.h"

namespace engine::render {

namespace {
// A soft round dot: bright centre, smooth edge, used when a system names no sprite.
std::shared_ptr<Texture> SoftDot() {
    static auto dot = [] {
        const int n = 32;
        std::vector<std::uint8_t> px(n * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float d = std::sqrt(dx * dx + dy * dy);
                float a = std::clamp(1 - d, 0.f, 1.f);
                a = a * a * (3 - 2 * a);
                std::uint8_t* p = &px[(y * n + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<std::uint8_t>(a * 255);
            }
        return std::make_shared<Texture>(n, n, std::move(px), "particle-dot");
    }();
    return dot;
}
}  // namespace

void ParticleSystem::OnCreated() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnEnabled() {
    if (!_registered) RenderScene::Add(GetWorld().Service<RenderScene>().particleSystems, this);
    _registered = true;
}

void ParticleSystem::OnDisabled() {
    if (_registered) RenderScene::Remove(GetWorld().Service<RenderScene>().particleSystems, this);
    _registered = false;
}

void ParticleSystem::Play() {
    if (!_playing) {
        _time = 0;
        _emitTime = 0;
        _emitted = 0;
    }
    _playing = true;
}

void ParticleSystem::Stop(bool clear) {
    _playing = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() { _particles.clear(); }

void ParticleSystem::EmitOne() {
    if (static_cast<int>(_particles.size()) >= std::max(maxParticles, 0)) return;
    const Transform& t = GetTransform();
    Vec3 localPos{0}, localDir{0, 1, 0};
    switch (shape) {
        case ParticleShape::Point:
            localDir = Random::OnUnitSphere();
            break;
        case ParticleShape::Sphere:
            localPos = Random::InsideUnitSphere() * shapeRadius;
            localDir = glm::dot(localPos, localPos) > 1e-10f ? glm::normalize(localPos) : Random::OnUnitSphere();
            break;
        case ParticleShape::Cone: {
            Vec2 disc = Random::InsideUnitCircle();
            localPos = Vec3(disc.x, 0, disc.y) * shapeRadius;
            // Directions spread toward the rim in proportion to the start point's distance from the
            // centre, as a cone seen from its apex does.
            float spread = std::tan(glm::radians(std::clamp(shapeAngle, 0.f, 89.f)));
            localDir = glm::normalize(Vec3(disc.x * spread, 1, disc.y * spread));
            break;
        }
    }
    Particle p;
    p.position = t.Position() + t.Rotation() * localPos;
    p.velocity = t.Rotation() * localDir * startSpeed;
    p.startLifetime = p.remainingLifetime = std::max(startLifetime, 0.f);
    p.startColor = startColor;
    p.startSize = startSize;
    if (p.remainingLifetime > 0) _particles.push_back(p);
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitAt(Vec3 worldPosition, int count) {
    GetTransform().SetPosition(worldPosition);
    Emit(count);
}

void ParticleSystem::Simulate(float dt) {
    if (dt > 0) {
        // Small slack so a particle lives exactly its lifetime despite rounding in the frame sum.
        constexpr float kSlack = 1e-5f;
        const Vec3 gravity{0, -9.81f * gravityModifier, 0};
        for (auto& p : _particles) {
            p.velocity += gravity * dt;
            p.position += p.velocity * dt;
            p.remainingLifetime -= dt;
            if (p.remainingLifetime <= kSlack) p.remainingLifetime = 0;
        }
        std::erase_if(_particles, [](const Particle& p) { return p.remainingLifetime <= 0; });
    }
    if (!_playing) return;
    if (IsEmitting()) {
        // Count from the emission clock rather than summing fractions, so 20/s for 0.5 s is 10.
        double span = looping ? dt : std::max(0.0, std::min<double>(dt, duration - _time));
        // The quality in force thins what is emitted over time; bursts (Emit) are counted by gameplay
        // and stay whole.
        const auto* quality = GetWorld().FindService<RenderQuality>();
        const float rate = rateOverTime * (quality ? quality->ParticleScale() : 1.f);
        if (rate != _rateInUse) {
            _rateInUse = rate;
            _emitTime = 0;
            _emitted = 0;
        }
        _emitTime += span;
        auto due = static_cast<long long>(std::floor(rate * _emitTime + 1e-4));
        if (due > _emitted) {
            Emit(static_cast<int>(due - _emitted));
            _emitted = due;
        }
    }
    _time += dt;
    if (!looping && _time >= duration && _particles.empty()) _playing = false;
}

void ParticleSystem::OnFrame() { Simulate(GetWorld().GetTime().DeltaTime()); }

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    int n = static_cast<int>(std::min(out.size(), _particles.size()));
    std::copy_n(_particles.begin(), n, out.begin());
    return n;
}

void ParticleSystem::SetParticles(const std::vector<Particle>& particles, int count) {
    count = std::clamp(count, 0, static_cast<int>(std::min(particles.size(), _particles.size())));
    std::copy_n(particles.begin(), count, _particles.begin());
    std::erase_if(_particles, [](const Particle& p) { return p.remainingLifetime <= 0; });
}

std::shared_ptr<Texture> ParticleSystem::SpriteTexture() {
    if (!_sprite) _sprite = texture.empty() ? SoftDot() : GetWorld().Service<RenderScene>().LoadTexture(texture);
    return _sprite;
}

}  // namespace engine::render

ENGINE_TYPE(engine::render::ParticleSystem, "ParticleSystem") {
    using engine::render::ParticleSystem;
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("looping", &ParticleSystem::looping);
    t.Field("duration", &ParticleSystem::duration);
    t.Field("startLifetime", &ParticleSystem::startLifetime);
    t.Field("startSpeed", &ParticleSystem::startSpeed);
    t.Field("startSize", &ParticleSystem::startSize);
    t.Field("startColor", &ParticleSystem::startColor);
    t.Field("gravityModifier", &ParticleSystem::gravityModifier);
    t.Field("rateOverTime", &ParticleSystem::rateOverTime);
    t.Field("shape", &ParticleSystem::shape);
    t.Field("shapeAngle", &ParticleSystem::shapeAngle);
    t.Field("shapeRadius", &ParticleSystem::shapeRadius);
    t.Field("maxParticles", &ParticleSystem::maxParticles);
    t.Field("additive", &ParticleSystem::additive);
    t.Field("fadeOut", &ParticleSystem::fadeOut);
    t.Field("endSizeFactor", &ParticleSystem::endSizeFactor);
    t.Field("texture", &ParticleSystem::texture);
    t.Operation("Play", &ParticleSystem::Play);
    t.Operation("Emit", &ParticleSystem::Emit);
    t.Operation("Clear", &ParticleSystem::Clear);
}
