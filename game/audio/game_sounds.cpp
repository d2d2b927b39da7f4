#include "game/audio/game_sounds.h"

#include <algorithm>

#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"
#include "game/core/global_action_manager.h"
#include "game/core/vortanix_utils.h"
#include "game/economy/collectables/collector.h"
#include "game/economy/collectables/life_collectable.h"
#include "game/economy/collectables/magnet_collectable.h"
#include "game/economy/garage/garage_controller.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/base/enemy_report.h"
#include "game/enemies/waves/wave_spawner.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/weapon_controller.h"
#include "game/weapons/area/fire_trail.h"
#include "game/weapons/close_range/shield_controller.h"
#include "game/weapons/guns/gun_controller.h"

namespace Vortanix::Audio {

namespace {
engine::audio::AudioService& AudioOf(engine::World& world) { return world.Service<engine::audio::AudioService>(); }

/// Whether `source` is new to `bound` (which remembers the sources already listened to); adds it.
template <class T>
bool Unbound(std::vector<engine::Ref<T>>& bound, T* source) {
    std::erase_if(bound, [](const engine::Ref<T>& r) { return !r; });
    if (std::any_of(bound.begin(), bound.end(), [&](const engine::Ref<T>& r) { return r.Get() == source; }))
        return false;
    bound.emplace_back(source);
    return true;
}
}  // namespace

void GameSounds::OnFirstFrame() {
    if (!cues) {
        engine::Log::Error(Owner().Name() + ": GameSounds has no cues; the game plays without its sounds");
        return;
    }
    _coinChain = std::make_unique<CoinChain>(cues->coinChainSeconds, cues->coinPitchStep, cues->coinPitchMax);
    if (!cues->menuMusic.empty()) AudioOf(GetWorld()).PlayMusic(cues->menuMusic);
    Bind();
}

void GameSounds::OnDestroyed() { _connections.clear(); }

void GameSounds::Play(const SoundCue& cue, float pitch) {
    if (cue.sound.empty()) return;
    const double now = GetWorld().GetTime().RealTime();
    auto [it, first] = _lastPlayed.try_emplace(&cue, now);
    if (!first) {
        if (now - it->second < cue.minInterval) return;
        it->second = now;
    }
    AudioOf(GetWorld()).Play(cue.sound, cue.volume, cue.pitch * pitch);
}

void GameSounds::Bind() {
    auto& world = GetWorld();
    if (!_boundManagers) {
        if (auto* actions = Managers::ActionManager::Instance()) {
            _boundManagers = true;
            _connections.emplace_back(actions->OnGameStarted.Connect([this] {
                if (!cues->playMusic.empty()) AudioOf(GetWorld()).PlayMusic(cues->playMusic);
                Bind();
            }));
            if (auto* core = Managers::CoreManager::Instance()) _money = core->GameMoney();
            _connections.emplace_back(actions->OnNewLevelLoaded.Connect([this] { Bind(); }));
            _connections.emplace_back(actions->OnGameEnded.Connect([this] {
                if (!cues->menuMusic.empty()) AudioOf(GetWorld()).PlayMusic(cues->menuMusic);
            }));
            _connections.emplace_back(actions->OnGameWin.Connect([this] { Play(cues->win); }));
            _connections.emplace_back(actions->OnGameLost.Connect([this] { Play(cues->lose); }));
            _connections.emplace_back(actions->OnGameMoneyChanged.Connect([this](float m) { OnMoneyChanged(m); }));
        }
    }
    if (auto* bullets = GlobalActionManager::Instance(); bullets && bullets != _bullets.Get()) {
        _bullets.Reset(bullets);
        _connections.emplace_back(bullets->PlayerBulletHitOnEnemy.Connect([this] { Play(cues->hit); }));
    }
    if (!_boundDeaths) {
        _boundDeaths = true;
        _connections.emplace_back(world.Service<EnemyReport>().Died.Connect([this](Enemy& enemy) {
            Play(enemy.enemyType == EnemyType::Car ? cues->carExploded : cues->personKilled);
        }));
    }
    if (auto* player = PlayerController::Instance(); player && player != _player.Get()) {
        _player.Reset(player);
        _connections.emplace_back(player->OnPlayerDamage.Connect([this] { Play(cues->playerHurt); }));
    }
    if (auto* collector = world.FindFirst<Collector>(true); collector && collector != _collector.Get()) {
        _collector.Reset(collector);
        _connections.emplace_back(collector->OnCollected.Connect([this](Collectable& c) {
            if (dynamic_cast<LifeCollectable*>(&c)) Play(cues->health);
            else if (dynamic_cast<MagnetCollectable*>(&c)) Play(cues->magnet);
        }));
    }
    if (auto* garage = GarageController::Instance(); garage && garage != _garage.Get()) {
        _garage.Reset(garage);
        _playerInGarage = false;
        _connections.emplace_back(garage->PlayerEnteredGarage.Connect([this] { _playerInGarage = true; }));
        _connections.emplace_back(garage->PlayerExitedGarage.Connect([this] { _playerInGarage = false; }));
        _connections.emplace_back(garage->OnGarageOpen.Connect([this] {
            Play(cues->levelUp);
            StartRoutine(RevealCards());
            BindButtons();  // the offer's cards may be new
        }));
        _connections.emplace_back(garage->OnGarageClose.Connect([this] {
            Play(cues->cardPick);
            Bind();  // a picked weapon may have joined the car
        }));
    }
    if (auto* waves = WaveLogic::WaveSpawner::Instance(); waves && waves != _waves.Get()) {
        _waves.Reset(waves);
        _connections.emplace_back(waves->WaveCountDown.Connect([this](int) { Play(cues->countdown); }));
        _connections.emplace_back(waves->WaveStarted.Connect([this](int) { Play(cues->waveStarted); }));
        _connections.emplace_back(waves->WaveCompleted.Connect([this] { Play(cues->waveCompleted); }));
    }
    BindGuns();
    BindButtons();
}

void GameSounds::BindGuns() {
    auto& world = GetWorld();
    for (auto* gun : world.FindAll<GunController>(true)) {
        // Only the player's car: the hostile cars' guns would drown the player's own.
        if (!Utils::FindComponentSelfOrParent<PlayerController>(&gun->Owner()) || !Unbound(_guns, gun)) continue;
        _connections.emplace_back(gun->OnBulletSpawned.Connect([this, ref = engine::Ref<GunController>(gun)](auto&) {
            const ::WeaponController* weapon = ref ? ref->Weapon() : nullptr;
            PlayShot(weapon ? static_cast<int>(weapon->weaponType) : static_cast<int>(WeaponType::Rifle));
        }));
    }
    for (auto* weapon : world.FindAll<::WeaponController>(true)) {
        // A mine spawner starts its reload counter as it lays each mine: that is its shot.
        if (weapon->weaponType != WeaponType::MineSpawner ||
            !Utils::FindComponentSelfOrParent<PlayerController>(&weapon->Owner()) || !Unbound(_mineLayers, weapon))
            continue;
        _connections.emplace_back(weapon->CounterStarted.Connect([this](float) { PlayShot(WeaponType::MineSpawner); }));
    }
    for (auto* trail : world.FindAll<::FireTrail>(true)) {
        if (!Utils::FindComponentSelfOrParent<PlayerController>(&trail->Owner()) || !Unbound(_trails, trail)) continue;
        _connections.emplace_back(trail->OnFireEmit.Connect([this] { PlayShot(WeaponType::FireTrail); }));
    }
}

void GameSounds::BindButtons() {
    for (auto* button : GetWorld().FindAll<engine::ui::Button>(true)) {
        if (!Unbound(_buttons, button)) continue;
        _connections.emplace_back(button->Click.Connect([this] { Play(cues->button); }));
    }
}

void GameSounds::PlayShot(int weaponType) {
    if (weaponType >= 0 && weaponType < static_cast<int>(cues->shots.size())) Play(cues->shots[weaponType]);
}

void GameSounds::OnMoneyChanged(float money) {
    const float before = _money;
    _money = money;
    if (before < 0) return;  // no count known before (no core manager at the start): this one starts it
    if (money > before) {
        Play(cues->coin, _coinChain->Next(GetWorld().GetTime().RealTime()));
    } else if (money < before && _playerInGarage && _garage) {
        const float price = _garage->NextPrice();
        const float share = price > 0 ? std::clamp(_garage->DepositedMoney() / price, 0.f, 1.f) : 1.f;
        Play(cues->depositTick, 1 + cues->depositPitchRise * share);
    }
}

engine::Routine GameSounds::RevealCards() {
    co_await engine::WaitRealSeconds{cues->cardRevealDelay};
    Play(cues->cardReveal);
}

}  // namespace Vortanix::Audio

ENGINE_TYPE(Vortanix::Audio::GameSounds, "Vortanix.GameSounds") { t.Field("cues", &Vortanix::Audio::GameSounds::cues); }
