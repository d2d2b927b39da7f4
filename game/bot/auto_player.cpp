#include "game/bot/auto_player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "game/core/core_manager.h"
#include "game/economy/collectables/money_collectable.h"
#include "game/economy/consumables/consumable_controller.h"
#include "game/economy/garage/consumable_cell.h"
#include "game/economy/garage/garage_controller.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/player_controller.h"

namespace Vortanix::Bot {

namespace {

engine::Vec2 Flat(engine::Vec3 v) { return {v.x, v.z}; }

engine::Vec2 Rotate(engine::Vec2 v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

engine::Vec2 UnitOr(engine::Vec2 v, engine::Vec2 fallback) {
    return glm::length(v) > 1e-4f ? glm::normalize(v) : fallback;
}

/// Signed angle (radians) that turns `from` onto `to`, both unit.
float AngleBetween(engine::Vec2 from, engine::Vec2 to) {
    return std::atan2(from.x * to.y - from.y * to.x, glm::dot(from, to));
}

constexpr float kPi = 3.14159265f;

}  // namespace

AutoPlayer::AutoPlayer(engine::World& world, AutoplaySettings settings, std::uint32_t seed)
    : _world(world),
      _input(world.Service<engine::input::InputSystem>()),
      _settings(std::move(settings)),
      _random(seed),
      _watch(ProgressWatch::Limits{_settings.stallEnemyCount, _settings.stallSeconds, _settings.onCarSeconds,
                                   _settings.stallCloserDistance, _settings.stallDamage}) {
    _input.AddFeeder([this] { return Feed(); });
}

engine::Vec2 AutoPlayer::ScreenSize() const { return _input.ScreenSize(); }

std::optional<engine::Vec2> AutoPlayer::Locate(const std::string& name) const {
    return _input.locateUiElement ? _input.locateUiElement(name) : std::nullopt;
}

// Runs at the start of every input phase, like a person's hand between two frames.
bool AutoPlayer::Feed() {
    if (_tapFingerDown) {
        _input.InjectFingerUp(1);
        _tapFingerDown = false;
    }
    const double now = _world.GetTime().UnscaledTime();
    // Looking costs a walk over everything drawn; a person does not reread the screen every frame either.
    const Screen screen = now >= _nextScreenCheck ? SeeScreen() : _screen;
    if (now >= _nextScreenCheck) _nextScreenCheck = now + _settings.screenCheckSeconds;
    if (screen != _screen) {
        _screen = screen;
        _screenSeenAt = now;
        _screenHandled = false;
    }
    if (screen != Screen::None) {
        LiftThumb();
        if (!_screenHandled && now - _screenSeenAt >= _settings.reactionSeconds) HandleScreen(screen, now);
        return true;
    }
    auto* core = Managers::CoreManager::Instance();
    if (core && core->IsGameStarted()) {
        if (_drivingSince < 0) _drivingSince = now;
        Steer(now);
    } else {
        _drivingSince = -1;
        _watch.Restart();
        _leg = GetawayLeg::None;
        LiftThumb();
    }
    return true;
}

AutoPlayer::Screen AutoPlayer::SeeScreen() const {
    if (Locate(_settings.resumeButton)) return Screen::Paused;
    for (const auto& card : _settings.offerCardNames)
        if (Locate(card)) return Screen::Offer;
    if (Locate(_settings.nextLevelButton)) return Screen::Won;
    if (Locate(_settings.restartButton)) return Screen::Lost;
    if (Locate(_settings.startScreenMarker)) return Screen::Start;
    return Screen::None;
}

void AutoPlayer::Tap(engine::Vec2 point) {
    _input.InjectFingerDown(1, point);
    _tapFingerDown = true;
}

void AutoPlayer::HandleScreen(Screen screen, double) {
    _screenHandled = true;
    const auto tapNamed = [this](const std::string& name) {
        if (auto at = Locate(name)) Tap(*at);
    };
    switch (screen) {
        case Screen::Paused: tapNamed(_settings.resumeButton); break;
        case Screen::Offer: PickCard(); break;
        case Screen::Won: tapNamed(_settings.nextLevelButton); break;
        case Screen::Lost: tapNamed(_settings.restartButton); break;
        case Screen::Start: {
            // Anywhere that is not a button starts the game; the thumb's place is such a spot.
            const engine::Vec2 size = ScreenSize();
            Tap({size.x * _settings.thumbAnchor.x, size.y * _settings.thumbAnchor.y});
            break;
        }
        case Screen::None: break;
    }
}

void AutoPlayer::CheckPreferences() {
    if (_preferencesChecked) return;
    auto* catalog = _world.FindFirst<Consumables::ConsumableController>();
    if (!catalog || catalog->AllConsumables().empty()) return;
    _preferencesChecked = true;
    if (_settings.cardPolicy != "first" && _settings.cardPolicy != "random" && _settings.cardPolicy != "preference") {
        engine::Log::Warning("data/bot/autoplay.json: /cardPolicy: '" + _settings.cardPolicy +
                             "' is not first, random or preference; the scripted player picks the first card");
        _settings.cardPolicy = "first";
    }
    if (_settings.cardPolicy != "preference") return;
    std::string unknown;
    std::vector<std::string> known;
    for (const auto& guid : _settings.preferredCards) {
        if (catalog->FindByGuid(guid))
            known.push_back(guid);
        else
            unknown += (unknown.empty() ? "" : ", ") + guid;
    }
    _settings.preferredCards = known;
    if (known.empty()) _settings.cardPolicy = "first";
    if (!unknown.empty())
        engine::Log::Warning("data/bot/autoplay.json: /preferredCards: no card " + unknown + (known.empty() ?
                             "; the scripted player picks the first card" : "; the others are kept"));
}

void AutoPlayer::PickCard() {
    CheckPreferences();
    std::vector<std::string> visible;
    for (const auto& card : _settings.offerCardNames)
        if (Locate(card)) visible.push_back(card);
    if (visible.empty()) return;
    std::string choice = visible.front();
    if (_settings.cardPolicy == "random") {
        choice = visible[std::uniform_int_distribution<std::size_t>(0, visible.size() - 1)(_random)];
    } else if (_settings.cardPolicy == "preference") {
        // What each card shows, read off the card like a player reads its title.
        const auto shows = [this](const std::string& card) -> std::string {
            const engine::SceneObject* object = _world.FindObject(card);
            const auto* cell = object ? object->GetComponent<Consumables::ConsumableCell>() : nullptr;
            return cell && cell->BindedConsumable() ? cell->BindedConsumable()->guid : std::string();
        };
        bool found = false;
        for (const auto& preferred : _settings.preferredCards) {
            for (const auto& card : visible)
                if (shows(card) == preferred) {
                    choice = card;
                    found = true;
                    break;
                }
            if (found) break;
        }
    }
    if (auto at = Locate(choice)) Tap(*at);
}

void AutoPlayer::LiftThumb() {
    if (!_thumbDown) return;
    _input.InjectFingerUp(0);
    _thumbDown = false;
}

void AutoPlayer::Steer(double now) {
    if (now < _nextDecision && _thumbDown) return;
    _nextDecision = now + _settings.decisionSeconds;
    const std::optional<engine::Vec2> direction = ChooseDirection(now);
    if (!direction) {
        LiftThumb();
        return;
    }
    const engine::Vec2 size = ScreenSize();
    const engine::Vec2 anchor{size.x * _settings.thumbAnchor.x, size.y * _settings.thumbAnchor.y};
    if (!_thumbDown) {
        // The thumb lands first and pushes from the next frame on: a finger that moves in the frame it
        // lands is seen landing where it moved to, and the joystick would centre there.
        _input.InjectFingerDown(0, anchor);
        _thumbDown = true;
        _nextDecision = now;
        return;
    }
    // The joystick reads screen right as world +x and screen up as world +z.
    _input.InjectFingerMove(0, anchor + *direction * (_settings.thumbReach * size.y));
}

bool AutoPlayer::WantsGarage() const {
    auto* garage = GarageController::Instance();
    auto* core = Managers::CoreManager::Instance();
    if (!garage || !core || garage->IsGarageOpen()) return false;
    if (garage->IsMaxLevel()) return false;
    const float stillToPay = garage->NextPrice() - garage->DepositedMoney();
    return stillToPay > 0 && core->GameMoney() >= _settings.garageMoneyShare * stillToPay;
}

std::optional<engine::Vec2> AutoPlayer::Escape(double now, engine::Vec2 car, engine::Vec2 heading, float speed) {
    const AutoplaySettings& s = _settings;
    if (now < _escapeUntil) return -heading;
    // Pulling away from a standstill is slow, not stuck.
    if (speed >= s.stuckSpeed || !_thumbDown || now - _drivingSince < s.startGraceSeconds) {
        _slowSince = -1;
        return std::nullopt;
    }
    if (_slowSince < 0) {
        _slowSince = now;
        _slowAt = car;
    }
    if (now - _slowSince < s.stuckSeconds) return std::nullopt;
    // Slow but getting somewhere (starting off, turning on the spot) is not stuck.
    const bool moved = glm::length(car - _slowAt) > s.stuckSpeed * s.stuckSeconds * 0.5f;
    _slowSince = -1;
    if (moved) return std::nullopt;
    _escapeUntil = now + s.escapeSeconds;
    return -heading;
}

std::optional<engine::Vec2> AutoPlayer::ChooseDirection(double now) {
    auto* player = PlayerController::Instance();
    if (!player) return std::nullopt;
    if (_mappedFor.Get() != player) {
        _map.Read(_world, _settings.carRadius);
        _mappedFor.Reset(player);
        _prey.Reset();
        _watch.Restart();
        _leg = GetawayLeg::None;
    }
    const engine::Vec2 car = Flat(player->GetTransform().Position());
    const engine::Vec2 heading = UnitOr(Flat(player->GetTransform().Forward()), {0, 1});
    const float speed = player->Speed();
    if (auto escape = Escape(now, car, heading, speed)) return *escape;
    std::optional<engine::Vec2> goal = Getaway(now, car, heading);
    if (!goal) goal = Goal(now, car, heading, speed);
    if (!goal) return std::nullopt;
    engine::Vec2 direction = Navigate(car, heading, speed, *goal);
    std::uniform_real_distribution<float> noise(-_settings.steeringNoise, _settings.steeringNoise);
    direction = Rotate(direction, noise(_random));
    return direction;
}

const Enemy* AutoPlayer::WatchedTarget(engine::Vec2 car) const {
    const Enemy* prey = _prey.Get();
    if (prey && !prey->IsDead()) return prey;
    const Enemy* nearest = nullptr;
    float nearestDistance = 1e9f;
    for (Enemy* enemy : _world.FindAll<Enemy>()) {
        if (enemy->IsDead()) continue;
        const float distance = glm::length(Flat(enemy->Root().GetTransform().Position()) - car);
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = enemy;
        }
    }
    return nearest;
}

std::optional<engine::Vec2> AutoPlayer::Getaway(double now, engine::Vec2 car, engine::Vec2 heading) {
    const AutoplaySettings& s = _settings;
    if (_leg == GetawayLeg::None) {
        const Enemy* target = WatchedTarget(car);
        if (!target) return std::nullopt;
        const engine::Vec2 at = Flat(target->Root().GetTransform().Position());
        ProgressWatch::Sight sight;
        for (Enemy* enemy : _world.FindAll<Enemy>()) {
            if (enemy->IsDead()) continue;
            ++sight.alive;
            if (const HealthController* health = enemy->Health()) sight.enemyHealth += health->health;
        }
        sight.targetDistance = glm::length(at - car);
        sight.targetOnCar = sight.targetDistance < s.onCarRadius;
        if (!_watch.Stalled(now, sight)) return std::nullopt;
        // A target right under the car gives no direction away from it: drive on off it.
        _leg = GetawayLeg::Away;
        _stalledOn.Reset(const_cast<Enemy*>(target));
        _getawayFrom = car;
        _getawayUntil = now + s.getawaySeconds;
        _awayDirection = UnitOr(car - at, heading);
        _approachSide = -_approachSide;
        _prey.Reset();
    }
    const Enemy* target = _stalledOn.Get();
    if (target && !target->IsDead()) {
        if (_leg == GetawayLeg::Away) {
            if (glm::length(car - _getawayFrom) < s.getawayDistance && now < _getawayUntil) return _awayDirection;
            _leg = GetawayLeg::Round;
            _getawayUntil = now + s.approachSeconds;
        }
        // Round to a point off to one side of the target, so the next pass comes in across the last one.
        const engine::Vec2 side = Rotate(_awayDirection, _approachSide * kPi / 2);
        const engine::Vec2 toPoint = Flat(target->Root().GetTransform().Position()) + side * s.approachOffset - car;
        if (glm::length(toPoint) > s.approachReach && now < _getawayUntil) return UnitOr(toPoint, heading);
    }
    _leg = GetawayLeg::None;
    _stalledOn.Reset();
    _watch.Restart();
    return std::nullopt;
}

const Enemy* AutoPlayer::ChoosePrey(engine::Vec2 car, engine::Vec2 heading, float speed, bool cautious) const {
    const AutoplaySettings& s = _settings;
    std::vector<std::pair<const Enemy*, engine::Vec2>> people;
    for (Enemy* enemy : _world.FindAll<Enemy>()) {
        if (enemy->IsDead() || enemy->enemyType == EnemyType::Car) continue;
        const engine::Vec2 at = Flat(enemy->Root().GetTransform().Position());
        if (glm::length(at - car) < s.huntRadius + s.groupRadius) people.emplace_back(enemy, at);
    }
    const Enemy* best = nullptr;
    float bestScore = 0;
    // With nobody worth a pass, the last stragglers (far off, by a wall) are driven at all the same,
    // and with no person left, the cars (a wave ends only when they are gone too).
    const Enemy* nearest = nullptr;
    float nearestDistance = 1e9f;
    for (Enemy* enemy : _world.FindAll<Enemy>()) {
        if (enemy->IsDead()) continue;
        const bool isCar = enemy->enemyType == EnemyType::Car;
        const float distance = glm::length(Flat(enemy->Root().GetTransform().Position()) - car) + (isCar ? 1e4f : 0.f);
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = enemy;
        }
    }
    const bool fast = speed >= s.crowdEscapeSpeed;
    for (const auto& [enemy, at] : people) {
        const engine::Vec2 offset = at - car;
        const float distance = glm::length(offset);
        if (distance > s.huntRadius || distance < 1e-3f) continue;
        const float ahead = glm::dot(offset / distance, heading);
        // Too near to gather speed for, unless the car is already fast and it lies straight ahead.
        if (distance < s.runUpDistance && !(fast && ahead > s.strikeConeCosine)) continue;
        // A pass needs room to drive on past it; people by a wall are left for later.
        const float runOn = std::max(s.minClearance, speed * s.safetySeconds);
        if (_map.Clearance(car, offset / distance, distance + runOn + 0.1f) < distance + runOn) continue;
        int group = 1;
        if (!cautious)
            for (const auto& other : people)
                if (other.first != enemy && glm::length(other.second - at) < s.groupRadius) ++group;
        const float bearing = 1 - s.aheadPreference + s.aheadPreference * (0.5f + 0.5f * ahead);
        const float score = static_cast<float>(group) * bearing / (1 + distance / s.huntRadius);
        if (score > bestScore) {
            bestScore = score;
            best = enemy;
        }
    }
    return best ? best : nearest;
}

std::optional<engine::Vec2> AutoPlayer::Goal(double now, engine::Vec2 car, engine::Vec2 heading, float speed) {
    const AutoplaySettings& s = _settings;
    if (WantsGarage()) {
        if (auto* garage = GarageController::Instance()) {
            // Heading home with the money: to the pad, and still on it while the money drains.
            const engine::Vec2 toGarage = Flat(garage->GetTransform().Position()) - car;
            if (glm::length(toGarage) < s.garageStopDistance) return std::nullopt;
            return glm::normalize(toGarage);
        }
    }
    const PlayerController* player = PlayerController::Instance();
    const HealthController* health = player ? player->Health() : nullptr;
    const bool cautious = health && health->InitialHealth() > 0 && health->HealthRatio() < s.cautiousHealthShare;

    // Slowed among several people is what gets the car wrecked: out the way with fewest of them.
    engine::Vec2 closeSum{0}, away{0};
    int close = 0;
    for (Enemy* enemy : _world.FindAll<Enemy>()) {
        if (enemy->IsDead()) continue;
        const engine::Vec2 offset = Flat(enemy->Root().GetTransform().Position()) - car;
        const float distance = glm::length(offset);
        if (distance < 1e-3f) continue;
        if (enemy->enemyType == EnemyType::Car) {
            if (distance < s.dangerRadius) away -= offset / distance * (1 - distance / s.dangerRadius);
        } else if (distance < s.crowdRadius) {
            closeSum += offset;
            ++close;
        }
    }
    if (close >= s.crowdCount && speed < s.crowdEscapeSpeed) {
        _prey.Reset();
        return UnitOr(-closeSum, heading);
    }

    Enemy* prey = _prey.Get();
    if (prey && (prey->IsDead() || now >= _preyUntil)) prey = nullptr;
    if (prey) {
        // Passed it (it is beside or behind the car): drive on and come round rather than brake.
        const engine::Vec2 offset = Flat(prey->Root().GetTransform().Position()) - car;
        if (glm::dot(offset, heading) < 0 || glm::length(offset) > s.huntRadius) prey = nullptr;
    }
    if (!prey) {
        prey = const_cast<Enemy*>(ChoosePrey(car, heading, speed, cautious));
        _prey.Reset(prey);
        _preyUntil = now + s.targetHoldSeconds;
    }
    engine::Vec2 goal;
    if (prey) {
        const engine::Vec2 offset = Flat(prey->Root().GetTransform().Position()) - car;
        goal = UnitOr(offset, heading);
        // Near and off to the side it is inside the car's turn: circling it never hits. Drive on
        // and come round from farther out.
        if (glm::length(offset) < s.runUpDistance && glm::dot(goal, heading) < s.strikeConeCosine) goal = heading;
    } else {
        // Nobody worth a pass: round toward the open middle of the arena, where people come to.
        goal = UnitOr(heading * 0.5f + UnitOr(-car, heading), heading);
    }

    float nearestCoin = s.coinRadius;
    engine::Vec2 coin{0};
    for (MoneyCollectable* c : _world.FindAll<MoneyCollectable>()) {
        const engine::Vec2 offset = Flat(c->GetTransform().Position()) - car;
        const float distance = glm::length(offset);
        if (distance < nearestCoin && distance > 1e-3f) {
            nearestCoin = distance;
            coin = offset / distance * (1 - distance / s.coinRadius);
        }
    }
    // Keeping off the cars, unless one is what it is after.
    if (!(prey && prey->enemyType == EnemyType::Car)) goal += away * s.dangerWeight * (cautious ? 2.f : 1.f);
    goal += coin * s.coinWeight;
    return UnitOr(goal, heading);
}

engine::Vec2 AutoPlayer::Navigate(engine::Vec2 car, engine::Vec2 heading, float speed, engine::Vec2 goal) {
    const AutoplaySettings& s = _settings;
    const float need = std::max(s.minClearance, speed * s.safetySeconds);
    engine::Vec2 best = goal;
    float bestScore = -1e9f;
    // The car runs on along its heading a little before a turn takes effect; it turns from there (or
    // from halfway to whatever it would hit first).
    const float lag = speed * s.turnLagSeconds;
    const engine::Vec2 turnPoint = car + heading * std::min(lag, 0.5f * _map.Clearance(car, heading, lag + 0.01f));
    for (int i = 0; i < s.probeCount; ++i) {
        const engine::Vec2 direction = Rotate(heading, 2 * kPi * static_cast<float>(i) / static_cast<float>(s.probeCount));
        const float clearance = _map.Clearance(turnPoint, direction, s.probeDistance);
        const float turn = std::abs(AngleBetween(heading, direction)) / kPi;
        float score = s.goalWeight * glm::dot(direction, goal) + s.clearanceWeight * clearance / s.probeDistance -
                      s.turnWeight * turn;
        if (clearance < need) score -= 2 + 2 * (need - clearance) / need;
        if (score > bestScore) {
            bestScore = score;
            best = direction;
        }
    }
    const float limit = s.maxTurnDegrees * kPi / 180;
    const float angle = AngleBetween(heading, best);
    const float side = angle >= 0 ? 1.f : -1.f;
    // The stick far behind the car brakes it: before something too near to turn away from, into a
    // sharp turn (a fast car hardly turns), and past the speed a player keeps control at.
    const bool wallAhead =
        speed > s.brakeSpeed && _map.Clearance(car, heading, s.probeDistance) < speed * s.brakeSeconds;
    const bool sharpTurn = speed > s.cornerSpeed && std::abs(angle) > s.cornerDegrees * kPi / 180;
    if (wallAhead || sharpTurn || speed > s.cruiseSpeed) return Rotate(heading, side * s.brakeDegrees * kPi / 180);
    // A stick pointed far behind brakes the car; turning at speed comes round in a loop instead.
    if (std::abs(angle) > limit) best = Rotate(heading, side * limit);
    return best;
}

}  // namespace Vortanix::Bot
