#include "engine/feedback/feedback_director.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/services/player_preferences.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine::feedback {
namespace {

// Above every screen of the game, so the flash covers the HUD too.
constexpr int kFlashSortOrder = 10000;

}  // namespace

FeedbackDirector::FeedbackDirector(World& world) : _world(world) {
    // After every OnFrame (where game events ask for effects) and before the UI is drawn.
    _phase = world.TweenPhase.Connect([this] { Tick(); });
}

bool FeedbackDirector::ReducedMotion() const {
    const auto* prefs = _world.FindService<services::PlayerPreferences>();
    return prefs && prefs->reducedMotion;
}

void FeedbackDirector::Shake(float amplitude, float frequency, float seconds) {
    if (ReducedMotion() || amplitude <= 0 || seconds <= 0) return;
    const float running = _shakeDuration > 0 ? _shakeAmplitude * (1 - _shakeElapsed / _shakeDuration) : 0;
    if (amplitude < running) return;
    _shakeAmplitude = amplitude;
    _shakeFrequency = frequency;
    _shakeDuration = seconds;
    _shakeElapsed = 0;
}

void FeedbackDirector::Flash(Color color, float seconds) {
    const double now = _world.GetTime().RealTime();
    if (ReducedMotion() && now - _lastFlashAt < kReducedFlashInterval) return;
    if (seconds <= 0 || color.a <= 0) return;
    _lastFlashAt = now;
    _flashColor = color;
    _flashDuration = seconds;
    _flashElapsed = 0;
    if (ui::Image* image = FlashImage()) image->color = color;
}

void FeedbackDirector::Freeze(float scale, float seconds) {
    if (ReducedMotion() || seconds <= 0) return;
    Time& time = _world.GetTime();
    if (_frozen) {
        _freezeLeft = std::max(_freezeLeft, seconds);
        return;
    }
    if (time.TimeScale() <= 0) return;  // a paused game: nothing to freeze, and nothing to give back later
    _frozen = true;
    _savedScale = time.TimeScale();
    _freezeScale = std::clamp(scale, 0.001f, 1.f);
    _freezeLeft = seconds;
    _freezeStartFrame = time.FrameCount();
    time.SetTimeScale(_freezeScale);
}

void FeedbackDirector::After(float seconds, std::function<void()> fn) {
    if (seconds <= 0) {
        fn();
        return;
    }
    _delayed.push_back({_world.GetTime().RealTime() + seconds, std::move(fn)});
}

float FeedbackDirector::FlashAlpha() const {
    if (_flashDuration <= 0) return 0;
    return _flashColor.a * std::max(0.f, 1 - _flashElapsed / _flashDuration);
}

void FeedbackDirector::Tick() {
    const float dt = _world.GetTime().UnscaledDeltaTime();
    if (!_delayed.empty()) {
        // Effects that come due may ask for more delayed effects; those wait for a later frame.
        const double now = _world.GetTime().RealTime();
        std::vector<Delayed> due;
        auto split = std::stable_partition(_delayed.begin(), _delayed.end(), [now](const Delayed& d) { return d.at > now; });
        std::move(split, _delayed.end(), std::back_inserter(due));
        _delayed.erase(split, _delayed.end());
        for (Delayed& d : due) d.fn();
    }
    TickShake(dt);
    TickFlash(dt);
    TickFreeze(dt);
}

void FeedbackDirector::TickShake(float dt) {
    render::Camera* camera = render::Camera::Main(_world);
    if (render::Camera* old = _shaken.Get(); old && old != camera) old->shakeOffset = Vec3(0);
    _shaken.Reset(camera);
    _shakeOffset = Vec3(0);
    if (_shakeDuration > 0) {
        _shakeElapsed += dt;
        if (_shakeElapsed >= _shakeDuration || ReducedMotion()) {
            _shakeDuration = 0;
        } else if (camera) {
            // Sines of unrelated periods rather than random draws: the game's seeded random source
            // stays untouched, so a run plays the same with or without the shake.
            const float decay = 1 - _shakeElapsed / _shakeDuration;
            const float phase = 2 * 3.14159265f * _shakeFrequency * _shakeElapsed;
            float x = std::sin(phase), y = std::sin(phase * 1.31f + 1.7f);
            const float length = std::sqrt(x * x + y * y);
            if (length > 1) x /= length, y /= length;  // `amplitude` is the farthest the view goes
            const Transform& t = camera->GetTransform();
            _shakeOffset = _shakeAmplitude * decay * decay * (x * t.Right() + y * t.Up());
        }
    }
    if (camera) camera->shakeOffset = _shakeOffset;
}

void FeedbackDirector::TickFlash(float dt) {
    if (_flashDuration <= 0) return;
    _flashElapsed += dt;
    if (_flashElapsed >= _flashDuration) _flashDuration = 0;
    if (ui::Image* image = _flashImage.Get()) {
        Color c = _flashColor;
        c.a = FlashAlpha();
        image->color = c;
        image->Owner().SetActive(c.a > 0);
    }
}

void FeedbackDirector::TickFreeze(float dt) {
    if (!_frozen) return;
    Time& time = _world.GetTime();
    if (time.TimeScale() <= 0) return;  // paused meanwhile: the freeze waits for the game to go on
    if (std::abs(time.TimeScale() - _freezeScale) > 1e-6f) {
        _frozen = false;  // something else set the scale since: that one holds
        return;
    }
    // The frame that asked for the freeze still ran at the old scale; the countdown starts after it.
    if (time.FrameCount() == _freezeStartFrame) return;
    _freezeLeft -= dt;
    if (_freezeLeft > 0) return;
    _frozen = false;
    time.SetTimeScale(_savedScale);
}

ui::Image* FeedbackDirector::FlashImage() {
    if (ui::Image* image = _flashImage.Get()) {
        image->Owner().SetActive(true);
        return image;
    }
    SceneObject& root = _world.CreateObject("FeedbackFlash", nullptr, &_world.PersistentScene());
    root.AddComponent<ui::Canvas>()->sortOrder = kFlashSortOrder;
    SceneObject& cover = _world.CreateObject("FeedbackFlashImage", &root.GetTransform());
    auto* rect = cover.AddComponent<ui::RectTransform>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    auto* image = cover.AddComponent<ui::Image>();
    image->raycastTarget = false;  // a flash never takes a tap meant for the button under it
    _flashImage.Reset(image);
    return image;
}

}  // namespace engine::feedback
