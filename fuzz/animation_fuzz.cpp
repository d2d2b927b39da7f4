// Animator controller and clip files. The same bytes are read as a controller and as a clip; both are
// then played for a second on a small rig: the controller as given (its clips may be the fuzzed one),
// and the clip as the one state of a fixed controller, with parameters changing under them.
#include "engine/animation/animation_library.h"
#include "engine/animation/animator.h"
#include "fuzz/support/game_world.h"
#include "fuzz/support/sandbox.h"

namespace {

constexpr const char* kPlayClip = R"({"parameters": [{"name": "_speed", "type": "float"}],
 "layers": [{"name": "Base", "defaultState": "Play", "states": [{"name": "Play", "clip": "animation/fuzz.clip.json"}]},
            {"name": "Over", "weight": 0.5, "mask": ["Hips/ArmR"], "states": [{"name": "Play", "clip": "animation/fuzz.clip.json"}]}]})";

// An object with the child paths clips usually name.
engine::SceneObject& Rig(engine::World& world, const char* name) {
    engine::SceneObject& root = world.CreateObject(name);
    engine::SceneObject& hips = world.CreateObject("Hips", &root.GetTransform());
    for (const char* limb : {"ArmR", "ArmL", "LegR", "LegL"}) world.CreateObject(limb, &hips.GetTransform());
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& box = vxfuzz::Sandbox::Get();
    box.BeginInput();
    const std::string_view text = vxfuzz::AsText(data, size);
    box.WriteAsset("animation/fuzz.controller.json", text);
    box.WriteAsset("animation/fuzz.clip.json", text);
    box.WriteAsset("animation/play_fuzz_clip.controller.json", kPlayClip);

    engine::World world;
    vxfuzz::PrepareWorld(world);
    auto& library = world.Service<engine::animation::AnimationLibrary>();
    library.Clip("animation/fuzz.clip.json");
    library.Controller("animation/fuzz.controller.json");

    std::vector<engine::animation::Animator*> animators;
    for (const char* controller : {"animation/fuzz.controller.json", "animation/play_fuzz_clip.controller.json"}) {
        auto* a = Rig(world, controller).AddComponent<engine::animation::Animator>();
        a->controller = controller;
        animators.push_back(a);
    }
    for (int frame = 0; frame < 60; ++frame) {
        for (auto* a : animators) {
            a->SetFloat("_speed", static_cast<float>(frame % 7) * 0.5f);
            a->SetInteger("_mode", frame % 3);
            a->SetBool("_strike", frame % 20 > 10);
            if (frame % 15 == 0) a->SetTrigger("_fall");
            a->SetLayerWeight(1, static_cast<float>(frame % 5) / 4.f);
        }
        world.Frame(vxfuzz::kFrame);
    }
    return 0;
}
