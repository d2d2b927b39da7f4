#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/bot/arena_map.h"
#include "game/bot/autoplay_settings.h"
#include "game/bot/progress_watch.h"

namespace engine {
class World;
}
namespace engine::input {
class InputSystem;
}

namespace Vortanix {
class Enemy;
class PlayerController;
}  // namespace Vortanix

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
    /// A getaway from a stalled hunt: off away from the target, then round to one side of it.
    enum class GetawayLeg { None, Away, Round };

    bool Feed();
    Screen SeeScreen() const;
    void Tap(engine::Vec2 point);
    void HandleScreen(Screen screen, double now);
    void PickCard();
    void Steer(double now);
    /// Where to drive (world x, z), or nothing to stand still.
    std::optional<engine::Vec2> ChooseDirection(double now);
    /// While stuck: the stick pointed back past the car, so it backs out and turns.
    std::optional<engine::Vec2> Escape(double now, engine::Vec2 car, engine::Vec2 heading, float speed);
    /// While the hunt for the last enemies has stalled: where the car goes instead (unit) to come back at
    /// its target from another side; nothing while it hunts as usual.
    std::optional<engine::Vec2> Getaway(double now, engine::Vec2 car, engine::Vec2 heading);
    /// The enemy the stall watch follows: the chosen prey while it lives, else the nearest one.
    const Enemy* WatchedTarget(engine::Vec2 car) const;
    /// Where the car wants to go (unit), before the obstacles are taken into account; nothing to stop.
    std::optional<engine::Vec2> Goal(double now, engine::Vec2 car, engine::Vec2 heading, float speed);
    /// The person worth driving at: a group at run-up distance, roughly ahead, with room to drive on past
    /// it; else the nearest person, else the nearest car; null when no enemy is left.
    const Enemy* ChoosePrey(engine::Vec2 car, engine::Vec2 heading, float speed, bool cautious) const;
    /// Of the directions around the car, the one nearest the goal that keeps clear of obstacles, turned
    /// no further than the car can take at speed; far behind to brake.
    engine::Vec2 Navigate(engine::Vec2 car, engine::Vec2 heading, float speed, engine::Vec2 goal);
    /// Keeps the preferred guids that name a consumable of the game; one warning names the others, and
    /// with none left (or an unknown policy) the player takes the first card.
    void CheckPreferences();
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
    double _slowSince = -1;     // unscaled time the car became stuck-slow, -1 while it moves
    engine::Vec2 _slowAt{0};    // where it was then
    double _drivingSince = -1;  // unscaled time the game (and the driving) started, -1 before
    double _escapeUntil = -1;   // backing out of a wall or a crowd until then
    ArenaMap _map;
    ProgressWatch _watch;
    GetawayLeg _leg = GetawayLeg::None;
    engine::Ref<Enemy> _stalledOn;  // the target the hunt stalled on
    double _getawayUntil = 0;     // the current part of the getaway ends then at the latest
    engine::Vec2 _getawayFrom{0};  // where the car stalled
    engine::Vec2 _awayDirection{0};  // from the target toward the car then (unit)
    float _approachSide = 1;      // the side it comes round on; the next getaway takes the other
    engine::Ref<PlayerController> _mappedFor;  // the car the map was read for (one per level)
    engine::Ref<Enemy> _prey;
    double _preyUntil = 0;
    bool _preferencesChecked = false;
};

}  // namespace Vortanix::Bot
