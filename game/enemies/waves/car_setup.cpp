#include "game/enemies/waves/car_setup.h"

#include "game/enemies/base/enemy.h"
#include "game/enemies/base/enemy_car_data.h"
#include "game/enemies/health/health_controller.h"

namespace Vortanix::WaveLogic {

void StartCarSetUp(Enemy& car, const EnemyCarData& data) {
    if (HealthController* health = car.Health()) health->FactorHealth(data.healthFactor);
}

}  // namespace Vortanix::WaveLogic
