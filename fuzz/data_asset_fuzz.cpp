// Data assets: one JSON file whose "type" names the record class (levels, waves, consumables, the settings
// asset and whatever else registers one), read through the asset database as the game reads them,
// and the same bytes as a material file.
#include "engine/render/material.h"
#include "engine/render/render_scene.h"
#include "fuzz/support/game_world.h"
#include "fuzz/support/sandbox.h"
#include "game/core/level_data.h"
#include "game/core/quillo_settings.h"
#include "game/economy/consumables/consumable.h"
#include "game/enemies/waves/wave_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& box = vxfuzz::Sandbox::Get();
    box.BeginInput();
    const std::string_view text = vxfuzz::AsText(data, size);
    box.WriteAsset("resources/Fuzz/asset.json", text);
    box.WriteAsset("render/materials/fuzz.json", text);

    engine::World world;
    vxfuzz::PrepareWorld(world);
    auto& assets = world.Service<engine::AssetDatabase>();
    // The file is read as the type it names; each request then checks it is of the kind asked for.
    assets.Load<LevelData>("resources/Fuzz/asset.json");
    assets.Load<Vortanix::WaveLogic::WaveData>("resources/Fuzz/asset.json");
    assets.LoadResource<QuilloSettings>("Fuzz/asset");
    assets.LoadAllResources<Vortanix::Consumables::Consumable>("Fuzz");
    world.Service<engine::render::RenderScene>();
    assets.Load<engine::render::Material>("render/materials/fuzz.json");
    // Every fault names this file or one it refers to ("<file>: <JSON path>: <what>" for assets).
    vxfuzz::RequireErrorsName({".json", ": /"});
    return 0;
}
