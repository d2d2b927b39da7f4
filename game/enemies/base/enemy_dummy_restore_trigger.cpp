/*
 * Tests the tag on the entering collider's own object but looks for the Enemy upward from there,
 * so a tagged child collider also switches its unit's brain and layer back to normal.
 */
#include "game/enemies/base/enemy_dummy_restore_trigger.h"

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "game/enemies/base/enemy.h"

namespace Vortanix {

void EnemyDummyRestoreTrigger::OnTriggerEnter(engine::physics::Collider& other) {
    if (!other.Owner().CompareTag("Enemy")) return;
    if (Enemy* enemy = other.Owner().GetComponentInParent<Enemy>()) enemy->MoveDummy(false);
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::EnemyDummyRestoreTrigger, "Vortanix.EnemyDummyRestoreTrigger") {}
