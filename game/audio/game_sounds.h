#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/audio/coin_chain.h"
#include "game/audio/sound_cues.h"

class FireTrail;
class WeaponController;
class GlobalActionManager;
namespace Vortanix {
class PlayerController;
class GunController;
class GarageController;
class Collector;
}  // namespace Vortanix
namespace Vortanix::WaveLogic {
class WaveSpawner;
}
namespace engine::ui {
class Button;
}

namespace Vortanix::Audio {

/// Plays the game's sounds on the game's own events, as `cues` says: the player's shots by weapon
/// type, bullet hits, kills, pick-ups (coins on a rising chain), the garage's deposit and level-up,
/// the offer cards, the wave countdown and its end, win and loss, button taps; and the music, the menus'
/// track until a game starts and the play track while it runs. The car, the garage and the waves come
/// with the level, so it looks again for what it listens to when a level loads and when a game starts.
class GameSounds : public engine::Component {
public:
    std::shared_ptr<const SoundCues> cues;

    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    /// Connects to every source that is not connected yet.
    void Bind();
    void BindGuns();
    void BindButtons();
    void Play(const SoundCue& cue, float pitch = 1);
    void OnMoneyChanged(float money);
    void PlayShot(int weaponType);
    engine::Routine RevealCards();

    std::vector<engine::ScopedConnection> _connections;
    std::vector<engine::Ref<GunController>> _guns;
    std::vector<engine::Ref<::FireTrail>> _trails;
    std::vector<engine::Ref<::WeaponController>> _mineLayers;
    std::vector<engine::Ref<engine::ui::Button>> _buttons;
    engine::Ref<PlayerController> _player;
    engine::Ref<GarageController> _garage;
    engine::Ref<WaveLogic::WaveSpawner> _waves;
    engine::Ref<Collector> _collector;
    engine::Ref<GlobalActionManager> _bullets;
    bool _boundManagers = false;
    bool _boundDeaths = false;
    bool _playerInGarage = false;
    float _money = -1;
    std::map<const SoundCue*, double> _lastPlayed;
    std::unique_ptr<CoinChain> _coinChain;
};

}  // namespace Vortanix::Audio
