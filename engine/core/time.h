#pragma once
#include <cstdint>

namespace engine {

/// The clocks of one world. Game time is scaled by the time scale; unscaled time is not. During the
/// physics phase DeltaTime() answers the physics step length, as gameplay code written for
/// "every physics step" expects. Real time is the unscaled clock: in headless runs it advances with
/// the simulated frames, so "seconds of real time" stay deterministic there.
class Time {
public:
    /// Scaled seconds of the current frame (the physics step inside the physics phase).
    float DeltaTime() const { return _inPhysicsStep ? static_cast<float>(_fixedDeltaTime) : _deltaTime; }
    /// Seconds of the current frame, ignoring the time scale.
    float UnscaledDeltaTime() const { return _unscaledDeltaTime; }
    /// Scaled seconds since the world started.
    float GameTime() const { return static_cast<float>(_gameTime); }
    double GameTimeExact() const { return _gameTime; }
    /// Unscaled seconds since the world started.
    float UnscaledTime() const { return static_cast<float>(_unscaledTime); }
    /// Same clock as UnscaledTime; named for routines that wait "real" seconds.
    double RealTime() const { return _unscaledTime; }
    /// Scaled seconds since the active scene was loaded.
    float TimeSinceSceneLoad() const { return static_cast<float>(_gameTime - _sceneLoadTime); }
    /// Game time at the start of the current physics step.
    float FixedTime() const { return static_cast<float>(_fixedTime); }

    float TimeScale() const { return _timeScale; }
    /// [Limits: >= 0] Values below zero are clamped to 0.
    void SetTimeScale(float scale) { _timeScale = scale < 0 ? 0 : scale; }

    /// Physics step length in seconds (0.02 by default).
    float FixedDeltaTime() const { return static_cast<float>(_fixedDeltaTime); }
    /// [Limits: > 0] Non-positive values are ignored.
    void SetFixedDeltaTime(float seconds) {
        if (seconds > 0) _fixedDeltaTime = seconds;
    }

    /// Longest scaled frame delta; longer frames are cut to it (so a stall does not explode physics).
    float MaximumDeltaTime() const { return _maximumDeltaTime; }
    void SetMaximumDeltaTime(float seconds) { _maximumDeltaTime = seconds; }

    /// Frames per second the application asks its loop to keep to (a window paces to it where the
    /// display does not); 60 unless set. [Limits: 1..1000] Values outside are clamped.
    int TargetFrameRate() const { return _targetFrameRate; }
    void SetTargetFrameRate(int framesPerSecond) {
        _targetFrameRate = framesPerSecond < 1 ? 1 : (framesPerSecond > 1000 ? 1000 : framesPerSecond);
    }

    /// Frames begun since the world started (the first frame is 1).
    std::int64_t FrameCount() const { return _frameCount; }
    bool InPhysicsStep() const { return _inPhysicsStep; }

private:
    friend class World;
    float _deltaTime = 0;
    float _unscaledDeltaTime = 0;
    double _gameTime = 0;
    double _unscaledTime = 0;
    double _sceneLoadTime = 0;
    double _fixedTime = 0;
    double _fixedDeltaTime = 0.02;
    double _physicsAccumulator = 0;
    float _timeScale = 1;
    float _maximumDeltaTime = 1.f / 3.f;
    std::int64_t _frameCount = 0;
    int _targetFrameRate = 60;
    bool _inPhysicsStep = false;
};

}  // namespace engine
