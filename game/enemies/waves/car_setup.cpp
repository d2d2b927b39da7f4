/*
 * Passes the wave's car record to the CarAI found on the enemy; without one the record is dropped
 * and an error line names the car.
 */
#include "game/enemies/waves/car_setup.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/base/enemy_car_data.h"
#include "game/enemies/cars/car_ai.h"

namespace Vortanix::WaveLogic {

void StartCarSetUp(Enemy& car, const EnemyCarData& data) {
    if (auto* ai = car.GetComponent<CarAI>()) {
        ai->SetData(data);
        return;
    }
    engine::Log::Error("Car '" + car.Owner().Name() + "' has no Vortanix.CarAI; the wave's car data is not applied");
}

}  // namespace Vortanix::WaveLogic
