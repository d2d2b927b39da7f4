#pragma once
// Small component types that the scene fixtures under tests/fixtures/content use.
#include <string>

#include "engine/core/component.h"
#include "engine/core/paths.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace scenetest {

struct Health : engine::Component {
    int hp = 10;
    float armor = 0;
    int createdWithHp = -1;
    void OnCreated() override { createdWithHp = hp; }
};

struct Marker : engine::Component {
    int value = 0;
};

/// Reads its referenced sibling at creation, to show that every field of the tree is set by then.
struct Follower : engine::Component {
    engine::Ref<engine::SceneObject> target;
    engine::Ref<Health> targetHealth;
    int seenHp = -1;
    std::string seenTargetName;
    void OnCreated() override {
        if (targetHealth) seenHp = targetHealth->hp;
        if (target) seenTargetName = target->Name();
    }
};

/// Points the assets folder at the scene fixtures for the life of a test.
class FixtureAssets {
public:
    FixtureAssets() : _previous(engine::Paths::AssetsFolder()) {
        engine::Paths::SetAssetsFolder(std::string(VX_FIXTURES) + "/content");
    }
    ~FixtureAssets() { engine::Paths::SetAssetsFolder(_previous); }

private:
    std::string _previous;
};

}  // namespace scenetest
