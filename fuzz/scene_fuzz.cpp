// Scene and template files: the object-tree loader with its field decoding into the real components of
// every module and of the game, then a few frames of the objects it made. The same bytes are read once
// as a template (one root object, placed in a scene) and once as a scene ({"name", "objects"}).
#include "engine/core/asset_refs.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/scene_manager.h"
#include "fuzz/support/game_world.h"
#include "fuzz/support/sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& box = vxfuzz::Sandbox::Get();
    box.BeginInput();
    box.ClearData();
    const std::string_view text = vxfuzz::AsText(data, size);
    box.WriteAsset("fuzz/template.json", text);
    box.WriteAsset("fuzz/scene.json", text);

    engine::World world;
    vxfuzz::PrepareWorld(world);
    world.SetActiveScene(&world.CreateScene("fuzz"));
    engine::Instantiate(world, engine::TemplateRef{"fuzz/template.json"}, engine::Vec3(0), engine::Quat(1, 0, 0, 0));
    vxfuzz::StepFrames(world, 3);

    world.Service<engine::SceneManager>().LoadScenePathNow("fuzz/scene.json");
    vxfuzz::StepFrames(world, 3);
    return 0;
}
