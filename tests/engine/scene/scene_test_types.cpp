#include "tests/engine/scene/scene_test_types.h"

#include "engine/core/type_registry.h"

ENGINE_TYPE(scenetest::Health, "SceneTests.Health") {
    t.Field("hp", &scenetest::Health::hp).Field("armor", &scenetest::Health::armor);
}
ENGINE_TYPE(scenetest::Marker, "SceneTests.Marker") { t.Field("value", &scenetest::Marker::value); }
ENGINE_TYPE(scenetest::Follower, "SceneTests.Follower") {
    t.Field("target", &scenetest::Follower::target).Field("targetHealth", &scenetest::Follower::targetHealth);
}
