#include "game/bot/session_log.h"

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"
#include "game/economy/consumables/consumable.h"
#include "game/economy/consumables/consumable_controller.h"
#include "game/economy/garage/garage_controller.h"
#include "game/enemies/health/health_controller.h"
#include "game/enemies/waves/wave_spawner.h"
#include "game/vehicle/player_controller.h"

namespace Vortanix::Bot {

nlohmann::json SessionRecord::ToJson() const {
    auto optional = [](const std::optional<double>& v) { return v ? nlohmann::json(*v) : nlohmann::json(); };
    return {{"level", level},
            {"result", result},
            {"wavesCleared", wavesCleared},
            {"kills", kills},
            {"moneyEarned", moneyEarned},
            {"carLevel", carLevel},
            {"picked", picked},
            {"gameSeconds", gameSeconds},
            {"firstKillSeconds", optional(firstKillSeconds)},
            {"firstLevelUpSeconds", optional(firstLevelUpSeconds)},
            {"damageTaken", damageTaken}};
}

SessionLog::SessionLog(engine::World& world) : _world(world) {}

double SessionLog::Now() const { return _world.GetTime().GameTimeExact(); }

int SessionLog::EndedSessions() const {
    int ended = 0;
    for (const auto& s : _sessions) ended += s.result == "won" || s.result == "lost";
    return ended;
}

void SessionLog::Update() {
    if (!_managersBound) BindManagers();
}

void SessionLog::BindManagers() {
    auto* actions = Managers::ActionManager::Instance();
    if (!actions) return;
    _managersBound = true;
    _started = actions->OnGameStarted.Connect([this] { OnStarted(); });
    _won = actions->OnGameWin.Connect([this] { OnEnded("won"); });
    _lost = actions->OnGameLost.Connect([this] { OnEnded("lost"); });
    _levelLoaded = actions->OnNewLevelLoaded.Connect([this] { BindLevel(); });
    _money = actions->OnGameMoneyChanged.Connect([this](float balance) {
        if (SessionRecord* s = Current(); s && balance > _lastMoney) s->moneyEarned += balance - _lastMoney;
        _lastMoney = balance;
    });
    if (auto* core = Managers::CoreManager::Instance()) _lastMoney = core->GameMoney();
    BindLevel();
}

// The level's objects exist from the frame the level is copied; their first frames come later, but
// connecting to their events needs only the objects.
void SessionLog::BindLevel() {
    _killed = {};
    _waveDone = {};
    _damaged = {};
    _garageOpened = {};
    _consumableUsed = {};
    if (auto* spawner = _world.FindFirst<WaveLogic::WaveSpawner>()) {
        _killed = spawner->EnemyKilled.Connect([this] {
            SessionRecord* s = Current();
            if (!s) return;
            ++s->kills;
            if (!s->firstKillSeconds) s->firstKillSeconds = Now() - _sessionStart;
        });
        _waveDone = spawner->WaveCompleted.Connect([this] {
            if (SessionRecord* s = Current()) ++s->wavesCleared;
        });
    }
    if (auto* player = _world.FindFirst<PlayerController>())
        if (auto* health = player->GetComponent<HealthController>())
            _damaged = health->OnDamageParam.Connect([this](float damage) {
                if (SessionRecord* s = Current(); s && damage > 0) s->damageTaken += damage;
            });
    if (auto* garage = _world.FindFirst<GarageController>())
        _garageOpened = garage->OnGarageOpen.Connect([this] {
            SessionRecord* s = Current();
            if (s && !s->firstLevelUpSeconds) s->firstLevelUpSeconds = Now() - _sessionStart;
        });
    if (auto* consumables = _world.FindFirst<Consumables::ConsumableController>())
        _consumableUsed = consumables->OnConsumableUsed.Connect([this](const Consumables::Consumable& c) {
            if (SessionRecord* s = Current()) s->picked.push_back(c.guid);
        });
}

void SessionLog::OnStarted() {
    // A session left without a win or a loss was restarted from the pause menu.
    if (SessionRecord* open = Current()) {
        open->result = "restarted";
        open->gameSeconds = Now() - _sessionStart;
    }
    _sessions.emplace_back();
    _inSession = true;
    _sessionStart = Now();
    if (auto* core = Managers::CoreManager::Instance()) {
        _sessions.back().level = core->Level() + 1;
        _lastMoney = core->GameMoney();
    }
}

void SessionLog::OnEnded(const char* result) {
    SessionRecord* s = Current();
    if (!s) return;
    s->result = result;
    s->gameSeconds = Now() - _sessionStart;
    if (auto* garage = _world.FindFirst<GarageController>()) s->carLevel = garage->CurrentLevel();
    _inSession = false;
}

}  // namespace Vortanix::Bot
