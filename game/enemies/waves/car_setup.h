#pragma once

namespace Vortanix {
class Enemy;
struct EnemyCarData;
}  // namespace Vortanix

namespace Vortanix::WaveLogic {

/// Starts a freshly spawned hostile car's set-up with the wave's record (health factor, drag, guns).
void StartCarSetUp(Enemy& car, const EnemyCarData& data);

}  // namespace Vortanix::WaveLogic
