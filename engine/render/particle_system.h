#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/particle_emitter.h"

namespace engine::render {

class Texture;

/// One live particle, in world space.
struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    float remainingLifetime = 0;  ///< seconds left; 0 or less ends the particle
    float startLifetime = 0;      ///< seconds it was born with
    Color startColor;
    float startSize = 1;          ///< world units across
    float Age() const { return startLifetime - remainingLifetime; }
};

/// Where new particles start and which way they go.
enum class ParticleShape {
    Point = 0,   ///< at the object, in any direction
    Sphere = 1,  ///< inside a sphere of `shapeRadius`, moving outward
    Cone = 2,    ///< from a disc of `shapeRadius`, within `shapeAngle` degrees of the object's up axis
};

/// CPU particles simulated in world space on game time, drawn as camera-facing quads. Gravity is
/// 9.81 units/s² down times `gravityModifier`. While playing it emits `rateOverTime` particles per
/// second (looping, or for `duration` seconds), times the RenderQuality's particle scale; Emit adds a
/// burst at once, whole. Never more than
/// `maxParticles` live particles: emissions beyond that are dropped.
class ParticleSystem : public Component, public IParticleEmitter {
public:
    bool playOnAwake = true;
    bool looping = true;
    float duration = 5;         ///< seconds of emission when not looping
    float startLifetime = 2;    ///< seconds
    float startSpeed = 3;       ///< units per second
    float startSize = 0.3f;     ///< units
    Color startColor = Color::White();
    float gravityModifier = 0;
    float rateOverTime = 10;    ///< particles per second while playing
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25;      ///< degrees (cone)
    float shapeRadius = 0.2f;   ///< units (sphere, cone)
    int maxParticles = 1000;
    /// Drawing: additive light (sparks, fire) or alpha blended (smoke); fade out and shrink over life.
    bool additive = false;
    bool fadeOut = true;
    float endSizeFactor = 1;    ///< size at the end of life as a factor of the start size
    std::string texture;        ///< path of a sprite; empty: a soft round dot

    /// Starts emitting (from the start of `duration`).
    void Play();
    /// Stops emitting; live particles run out their lifetime (or vanish at once with `clear`).
    void Stop(bool clear = false);
    /// Removes every live particle.
    void Clear();
    /// Emits `count` particles now from the shape at the object's position, playing or not.
    void Emit(int count);
    /// IParticleEmitter: moves the system to `worldPosition`, then emits.
    void EmitAt(Vec3 worldPosition, int count) override;
    /// Playing from Play() until stopped or, when not looping, until its duration has passed and
    /// its last particle has died.
    bool IsPlaying() const { return _playing; }
    bool IsEmitting() const { return _playing && (looping || _time < duration); }
    int ParticleCount() const { return static_cast<int>(_particles.size()); }

    /// The live particles.
    const std::vector<Particle>& Particles() const { return _particles; }
    /// Copies up to `out.size()` live particles into `out`; answers how many.
    int GetParticles(std::vector<Particle>& out) const;
    /// Replaces the first `count` live particles (count <= ParticleCount()); those whose remaining
    /// lifetime is 0 or less are removed.
    void SetParticles(const std::vector<Particle>& particles, int count);

    /// Advances the simulation by `dt` seconds (the frame does this on game time).
    void Simulate(float dt);

    /// The sprite drawn (resolved from `texture` once).
    std::shared_ptr<Texture> SpriteTexture();

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    void EmitOne();
    std::vector<Particle> _particles;
    std::shared_ptr<Texture> _sprite;
    double _time = 0;
    float _rateInUse = -1;  // a new rate restarts the emission count
    double _emitTime = 0;     // seconds of emission since Play
    long long _emitted = 0;   // particles due by the rate since Play (bursts not counted)
    bool _playing = false;
    bool _registered = false;
};

}  // namespace engine::render
