// project.json: tags, layers and the collision matrix, quality levels, the build list, the canvas
// resolution and the navigation settings, read as the game reads them at start.
#include "engine/core/layers.h"
#include "engine/navigation/nav_mesh_settings.h"
#include "fuzz/support/game_world.h"
#include "fuzz/support/sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& box = vxfuzz::Sandbox::Get();
    box.BeginInput();
    box.WriteAsset("project.json", vxfuzz::AsText(data, size));

    engine::World world;
    const engine::ProjectSettings& project = world.Service<engine::AssetDatabase>().Project();
    for (int i = 0; i < static_cast<int>(project.buildScenes.size()); ++i) project.SceneIndex(project.SceneName(i));
    for (int a = 0; a < engine::Layers::Count; ++a)
        for (int b = 0; b < engine::Layers::Count; ++b) engine::Layers::Collide(a, b);
    for (const std::string& layer : project.layers) engine::Layers::NameToLayer(layer);
    engine::navigation::NavMeshSettings::LoadProject();
    vxfuzz::RequireErrorsName({"project.json"});
    return 0;
}
