/*
 * Registers the rig's Receiver so that clip events can call its methods by operation name.
 */
#include "engine/core/type_registry.h"
#include "tests/engine/animation/animation_test_rig.h"

ENGINE_TYPE(animtest::Receiver, "AnimationTests.Receiver") {
    t.Operation("Hit", &animtest::Receiver::Hit);
    t.Operation("HitWith", &animtest::Receiver::HitWith);
}
