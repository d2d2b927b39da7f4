// The animator cost per person: N people, each an animator over a ten-bone rig, with a base layer
// blending idle, walk and run by "_speed" and a strike layer masked to the right arm whose clip
// calls an operation at its hit frame. Half the people strike; speeds differ, and every frame each
// person's "_speed" is set by id, as a walking character does. One iteration is one world frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace animbench {

/// What the strike clip's hit frame calls.
class Striker : public engine::Component {
public:
    int hits = 0;
    void DamagePlayer() { ++hits; }
};

}  // namespace animbench

ENGINE_TYPE(animbench::Striker, "AnimationBench.Striker") {
    t.Operation("DamagePlayer", &animbench::Striker::DamagePlayer);
}

namespace {

using engine::animation::Animator;

engine::SceneObject& MakePerson(engine::World& world) {
    auto& root = world.CreateObject("Person");
    auto child = [&](engine::SceneObject& parent, const char* name) -> engine::SceneObject& {
        return world.CreateObject(name, &parent.GetTransform());
    };
    auto& hips = child(root, "Hips");
    auto& spine = child(hips, "Spine");
    child(child(spine, "ArmL"), "ForearmL");
    child(child(spine, "ArmR"), "ForearmR");
    child(child(hips, "LegL"), "ShinL");
    child(child(hips, "LegR"), "ShinR");
    return root;
}

void BM_AnimatorsPerFrame(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::Paths::SetAssetsFolder(VX_BENCH_ASSETS);
    const int n = static_cast<int>(state.range(0));
    auto world = std::make_unique<engine::World>();
    std::vector<Animator*> animators;
    std::vector<float> speeds;
    for (int i = 0; i < n; ++i) {
        auto& person = MakePerson(*world);
        person.AddComponent<animbench::Striker>();
        Animator* a = person.AddComponent<Animator>();
        a->controller = "animation/person.controller.json";
        animators.push_back(a);
        speeds.push_back(0.5f + 3.0f * static_cast<float>(i % 16) / 15.f);
    }
    const int speedId = Animator::StringToHash("_speed");
    const int strikeId = Animator::StringToHash("_strike");
    for (int i = 0; i < n; ++i) {
        animators[i]->SetBool(strikeId, i % 2 == 0);
        animators[i]->SetLayerWeight(1, i % 2 == 0 ? 1.f : 0.f);
    }
    for (int f = 0; f < 30; ++f) world->Frame(1.0 / 60);  // first frames (binding) out of the way

    for (auto _ : state) {
        for (int i = 0; i < n; ++i) animators[i]->SetFloat(speedId, speeds[i]);
        world->Frame(1.0 / 60);
    }
    int striking = 0;
    long hits = 0;
    for (Animator* a : animators) {
        striking += a->CurrentStateName(1) == "Strike" ? 1 : 0;
        hits += a->Owner().GetComponent<animbench::Striker>()->hits;
    }
    state.counters["animators"] = n;
    state.counters["striking"] = striking;  // a check that the strike layer runs: n / 2
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["per_animator"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimatorsPerFrame)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
