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

}  // namespace

AutoPlayer::AutoPlayer(engine::World& world, AutoplaySettings settings, std::uint32_t seed)
    : _world(world),
      _input(world.Service<engine::input::InputSystem>()),
      _settings(std::move(settings)),
      _random(seed) {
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
    if (core && core->IsGameStarted())
        Steer(now);
    else
        LiftThumb();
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

void AutoPlayer::PickCard() {
    std::vector<std::string> visible;
    for (const auto& card : _settings.offerCardNames)
        if (Locate(card)) visible.push_back(card);
    if (visible.empty()) return;
    std::string choice = visible.front();
    if (_settings.cardPolicy == "random") {
        choice = visible[std::uniform_int_distribution<std::size_t>(0, visible.size() - 1)(_random)];
    } else if (_settings.cardPolicy == "preference") {
        for (const auto& preferred : _settings.preferredCards)
            if (std::find(visible.begin(), visible.end(), preferred) != visible.end()) {
                choice = preferred;
                break;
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
        _input.InjectFingerDown(0, anchor);
        _thumbDown = true;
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

std::optional<engine::Vec2> AutoPlayer::Escape(double now, engine::Vec2 heading, float speed) {
    const AutoplaySettings& s = _settings;
    if (now < _escapeUntil) return -heading;
    if (speed >= s.stuckSpeed || !_thumbDown) {
        _slowSince = -1;
        return std::nullopt;
    }
    if (_slowSince < 0) _slowSince = now;
    if (now - _slowSince < s.stuckSeconds) return std::nullopt;
    _slowSince = -1;
    _escapeUntil = now + s.escapeSeconds;
    return -heading;
}

std::optional<engine::Vec2> AutoPlayer::ChooseDirection(double now) {
    auto* player = PlayerController::Instance();
    if (!player) return std::nullopt;
    const engine::Vec2 position = Flat(player->GetTransform().Position());
    engine::Vec2 heading = Flat(player->GetTransform().Forward());
    heading = glm::length(heading) > 1e-3f ? glm::normalize(heading) : engine::Vec2(0, 1);
    const float speed = player->Speed();
    const AutoplaySettings& s = _settings;
    if (auto escape = Escape(now, heading, speed)) return *escape;
    const engine::Vec2 car = position;
    // Walls are judged where the car will be, so it turns before it reaches them.
    const engine::Vec2 ahead = position + heading * speed * s.lookAheadSeconds;
    engine::Vec2 pull{0};

    if (WantsGarage()) {
        if (auto* garage = GarageController::Instance()) {
            // Heading home with the money: straight to the pad, and still on it while the money drains.
            const engine::Vec2 toGarage = Flat(garage->GetTransform().Position()) - car;
            if (glm::length(toGarage) < 2.0f) return std::nullopt;
            return glm::normalize(toGarage);
        }
    }

    const HealthController* health = player->Health();
    const bool cautious = health && health->InitialHealth() > 0 && health->HealthRatio() < s.cautiousHealthShare;
    // Prey: the nearest person roughly ahead, so the car keeps its speed through them; the crowd's
    // pull otherwise. A car slowed among several people is what gets it wrecked: then it gets out.
    const Enemy* prey = nullptr;
    float preyDistance = s.huntRadius;
    engine::Vec2 crowdSum{0}, closeSum{0};
    int crowd = 0, close = 0;
    for (Enemy* enemy : _world.FindAll<Enemy>()) {
        if (enemy->IsDead()) continue;
        const engine::Vec2 offset = Flat(enemy->Root().GetTransform().Position()) - car;
        const float distance = glm::length(offset);
        if (distance < 1e-3f) continue;
        const bool isCar = enemy->enemyType == EnemyType::Car;
        if (distance < s.dangerRadius && (isCar || cautious)) {
            const float weight = s.dangerWeight * (isCar ? s.carDangerFactor : 1.f);
            pull -= offset / distance * weight * (1 - distance / s.dangerRadius);
        }
        if (isCar) continue;
        if (distance < s.crowdRadius) {
            closeSum += offset;
            ++close;
        }
        if (distance < s.huntRadius) {
            crowdSum += offset / distance;
            ++crowd;
            if (glm::dot(offset / distance, heading) > s.preyConeCosine && distance < preyDistance) {
                prey = enemy;
                preyDistance = distance;
            }
        }
    }
    const bool surrounded = close >= s.crowdCount && speed < s.crowdEscapeSpeed;
    if (surrounded) {
        pull -= glm::normalize(closeSum + engine::Vec2(1e-4f)) * s.dangerWeight * 2.f;
    } else if (!cautious && prey) {
        pull += glm::normalize(Flat(prey->Root().GetTransform().Position()) - car) * s.huntWeight;
    } else if (!cautious && crowd > 0) {
        pull += glm::normalize(crowdSum + engine::Vec2(1e-4f)) * s.huntWeight * 0.6f;
    }

    float nearestCoin = s.coinRadius;
    engine::Vec2 coinPull{0};
    for (MoneyCollectable* coin : _world.FindAll<MoneyCollectable>()) {
        const engine::Vec2 offset = Flat(coin->GetTransform().Position()) - car;
        const float distance = glm::length(offset);
        if (distance < nearestCoin && distance > 1e-3f) {
            nearestCoin = distance;
            coinPull = offset / distance * s.coinWeight;
        }
    }
    pull += coinPull;

    // Walls: turn back inside the margin, harder the closer.
    for (int axis = 0; axis < 2; ++axis) {
        const float half = axis == 0 ? s.arenaHalfSize.x : s.arenaHalfSize.y;
        const float p = axis == 0 ? ahead.x : ahead.y;
        const float depth = std::abs(p) - (half - s.wallMargin);
        if (depth > 0) {
            engine::Vec2 away{0};
            away[axis] = p > 0 ? -1.f : 1.f;
            pull += away * s.wallWeight * (depth / s.wallMargin);
        }
    }

    std::uniform_real_distribution<float> noise(-s.steeringNoise, s.steeringNoise);
    _wanderAngle += noise(_random);
    pull += Rotate(_lastDirection, _wanderAngle * 0.2f) * s.wanderWeight;

    if (glm::length(pull) < 1e-3f) pull = _lastDirection;
    engine::Vec2 direction = Rotate(glm::normalize(pull), noise(_random));
    _lastDirection = direction;
    return direction;
}

}  // namespace Vortanix::Bot
