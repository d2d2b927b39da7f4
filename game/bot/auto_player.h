#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "engine/core/math.h"
#include "game/bot/autoplay_settings.h"

namespace engine {
class World;
}
namespace engine::input {
class InputSystem;
}

namespace Vortanix::Bot {

/// A player that plays through the same input a person gives: one thumb on the floating joystick, and
/// taps on the buttons it sees on screen (found by their names in the UI tree). It reads the arena the
/// way a person reads the screen (where the people, cars, coins and the garage are) but never calls
/// the game's operations. Its own random source keeps the game's draws what they would be without it.
class AutoPlayer {
public:
    AutoPlayer(engine::World& world, AutoplaySettings settings, std::uint32_t seed);

private:
    enum class Screen { None, Start, Offer, Won, Lost, Paused };

    bool Feed();
    Screen SeeScreen() const;
    void Tap(engine::Vec2 point);
    void HandleScreen(Screen screen, double now);
    void PickCard();
    void Steer(double now);
    /// Where to drive (world x, z), or nothing to stand still.
    std::optional<engine::Vec2> ChooseDirection(double now);
    /// While stuck: the stick pointed back past the car, so it backs out and turns.
    std::optional<engine::Vec2> Escape(double now, engine::Vec2 heading, float speed);
    bool WantsGarage() const;
    void LiftThumb();
    engine::Vec2 ScreenSize() const;
    std::optional<engine::Vec2> Locate(const std::string& name) const;

    engine::World& _world;
    engine::input::InputSystem& _input;
    AutoplaySettings _settings;
    std::mt19937 _random;

    Screen _screen = Screen::None;
    double _screenSeenAt = 0;
    double _nextScreenCheck = 0;
    bool _screenHandled = false;
    bool _tapFingerDown = false;
    bool _thumbDown = false;
    double _nextDecision = 0;
    float _wanderAngle = 0;
    double _slowSince = -1;     // unscaled time the car became stuck-slow, -1 while it moves
    double _escapeUntil = -1;   // backing out of a wall or a crowd until then
    engine::Vec2 _lastDirection{0, 1};
};

}  // namespace Vortanix::Bot
