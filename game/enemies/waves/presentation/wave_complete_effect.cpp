/*
 * Moves one shared particle effect to the place of celebration and restarts it. The spawner's
 * wave-completed event sends it to the last killed enemy, and the action manager's win event
 * attaches it to the player's car. Both paths end in Play, which relies on them having checked
 * `pivot`.
 */
#include "game/enemies/waves/presentation/wave_complete_effect.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/particle_system.h"
#include "game/core/action_manager.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/waves/wave_spawner.h"
#include "game/vehicle/player_controller.h"

namespace Vortanix::WaveLogic {

void WaveCompleteEffect::OnCreated() {
    WaveSpawner* spawner = WaveSpawner::Instance();
    // Without a spawner the wave effect is never connected; the win effect still is, in
    // OnFirstFrame.
    if (!spawner) return;
    _waveSpawner.Reset(spawner);
    _completed = spawner->WaveCompleted.Connect([this] { PlayWaveEffect(); });
}

// The action manager is a scene singleton of the main scene; it is looked up once every object exists.
void WaveCompleteEffect::OnFirstFrame() {
    if (auto* actions = Managers::ActionManager::Instance())
        _won = actions->OnGameWin.Connect([this] { PlayWinEffect(); });
}

void WaveCompleteEffect::PlayWaveEffect() {
    // The spawner is held by a reference that is tested here before use.
    Enemy* last = _waveSpawner ? _waveSpawner->lastKilledEnemy() : nullptr;
    if (!last || !pivot) return;
    pivot->GetTransform().SetPosition(last->Root().GetTransform().Position());
    Play();
}

void WaveCompleteEffect::PlayWinEffect() {
    PlayerController* player = PlayerController::Instance();
    if (!player || !pivot) return;
    engine::Transform& t = pivot->GetTransform();
    t.SetParent(&player->GetTransform(), true);
    // Parenting alone would not centre the effect on the car, so the position is set as well.
    t.SetPosition(player->GetTransform().Position());
    Play();
}

void WaveCompleteEffect::Play() {
    for (auto* particles : pivot->GetComponentsInChildren<engine::render::ParticleSystem>(true)) {
        // Stopped first, so an effect still running from an earlier wave starts over.
        particles->Stop(true);
        particles->Play();
    }
}

}  // namespace Vortanix::WaveLogic

ENGINE_TYPE(Vortanix::WaveLogic::WaveCompleteEffect, "Vortanix.WaveLogic.WaveCompleteEffect") {
    using C = Vortanix::WaveLogic::WaveCompleteEffect;
    t.Field("pivot", &C::pivot);
    t.Operation("PlayWaveEffect", &C::PlayWaveEffect).Operation("PlayWinEffect", &C::PlayWinEffect);
}
