#pragma once
// A tiny rig for animator tests: "Person" with "Hips" and, below it, "ArmR", "LegL" and "Head", an
// Animator running a fixture controller, and a component whose operations clip events call.
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/paths.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "tests/support/test_world.h"

namespace animtest {

/// Counts the calls clip events make.
class Receiver : public engine::Component {
public:
    int hits = 0;
    int hitsWith = 0;
    int lastArgument = 0;
    void Hit() { ++hits; }
    void HitWith(int v) {
        ++hitsWith;
        lastArgument = v;
    }
};

/// Points the assets folder at the animation fixtures for the life of a test.
class FixtureAssets {
public:
    FixtureAssets() : _previous(engine::Paths::AssetsFolder()) {
        engine::Paths::SetAssetsFolder(std::string(VX_FIXTURES) + "/animation");
    }
    ~FixtureAssets() { engine::Paths::SetAssetsFolder(_previous); }

private:
    std::string _previous;
};

struct Rig {
    FixtureAssets assets;
    vxtest::TestWorld tw;
    engine::SceneObject& person = tw.Create("Person");
    engine::SceneObject& hips = tw.Create("Hips", &person);
    engine::Transform& arm = tw.Create("ArmR", &hips).GetTransform();
    engine::Transform& leg = tw.Create("LegL", &hips).GetTransform();
    engine::Transform& head = tw.Create("Head", &hips).GetTransform();
    Receiver* receiver = person.AddComponent<Receiver>();
    engine::animation::Animator* animator = person.AddComponent<engine::animation::Animator>();

    explicit Rig(const std::string& controller) { animator->controller = controller; }
};

}  // namespace animtest
