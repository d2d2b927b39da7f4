#include "app/content_check.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/animation/animation_library.h"
#include "engine/assets/asset_database.h"
#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/render_scene.h"
#include "engine/render/sdl_rumble.h"
#include "engine/scene/object_tree.h"
#include "engine/scene/object_tree_cache.h"

namespace vxapp {

namespace {

namespace fs = std::filesystem;

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

/// Every JSON file under the assets folder, as asset paths, in path order.
std::vector<std::string> ContentFiles() {
    std::vector<std::string> files;
    const fs::path root = engine::Paths::AssetsFolder();
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json")
            files.push_back(fs::relative(it->path(), root).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

// Scene and template trees are built inside one creation batch and destroyed before it closes, so
// every field is read (and its faults reported) but no component's hooks ever run.
void BuildAndDiscard(engine::World& world, const engine::ObjectTree& tree) {
    engine::Scene& scratch = world.CreateScene("content check");
    {
        engine::World::CreationBatch batch(world);
        for (engine::SceneObject* root : tree.Build(world, &scratch, nullptr)) world.DestroyNow(*root);
    }
    world.UnloadScene(scratch);
}

/// Texts that name a file of the content ("ui/icons/x.png", "templates/y.json") must name one that exists.
void CheckNamedFiles(const std::string& file, const nlohmann::json& j, const std::string& path) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) CheckNamedFiles(file, it.value(), path + "/" + it.key());
    } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i) CheckNamedFiles(file, j[i], fmt::format("{}/{}", path, i));
    } else if (j.is_string()) {
        const std::string& text = j.get_ref<const std::string&>();
        const bool namesFile = (EndsWith(text, ".png") || EndsWith(text, ".json")) && text.find('/') != std::string::npos;
        std::error_code ec;
        if (namesFile && !fs::exists(fs::path(engine::Paths::AssetsFolder()) / text, ec))
            engine::Log::Error(fmt::format("{}: {}: names the file '{}', which does not exist", file, path, text));
    }
}

/// Files their readers take as plain JSON, not as data assets with a "type".
bool IsPlainJson(const std::string& file) { return file == "resources/remote_config_defaults.json"; }

void CheckFile(engine::World& world, const std::string& file) {
    auto& assets = world.Service<engine::AssetDatabase>();
    auto json = assets.Json(file);
    if (!json) return;  // the parse error is reported already
    CheckNamedFiles(file, *json, "");
    if (StartsWith(file, "data/audio/")) {
        // The sound and music descriptions are checked as the audio service reads them (all at once).
        world.Service<engine::audio::AudioService>().LoadDescriptions();
        return;
    }
    if (file == "project.json" || IsPlainJson(file)) return;  // the project was read when the database started
    if (file == "data/haptics/rumble.json") {  // the window back end's preset table, not a data asset
        engine::render::ReadRumbleTable(assets.FullPath(file));
        return;
    }
    if (StartsWith(file, "scenes/")) {
        if (auto tree = world.Service<engine::ObjectTreeCache>().SceneTree(file)) BuildAndDiscard(world, *tree);
    } else if (StartsWith(file, "templates/")) {
        if (auto tree = world.Service<engine::ObjectTreeCache>().Template(file)) BuildAndDiscard(world, *tree);
    } else if (EndsWith(file, ".controller.json")) {
        world.Service<engine::animation::AnimationLibrary>().Controller(file);
    } else if (EndsWith(file, ".clip.json")) {
        world.Service<engine::animation::AnimationLibrary>().Clip(file);
    } else if (StartsWith(file, "render/materials/")) {
        world.Service<engine::render::RenderScene>().LoadMaterial(file);
    } else if (StartsWith(file, "data/") || StartsWith(file, "resources/")) {
        assets.LoadAnyRecord(file);
    } else {
        engine::Log::Error(fmt::format("{}: /: not a kind of content the game reads (scenes/, templates/, data/, "
                                       "resources/, render/materials/, *.controller.json, *.clip.json)",
                                       file));
    }
}

}  // namespace

int CheckContent(engine::World& world, std::ostream& out) {
    auto capture = std::make_shared<engine::CaptureLogSink>();
    engine::Log::AddSink(capture);
    world.Service<engine::AssetDatabase>();
    world.Service<engine::render::RenderScene>();  // registers the material and texture loaders
    const std::vector<std::string> files = ContentFiles();
    for (const std::string& file : files) CheckFile(world, file);
    engine::Log::RemoveSink(capture);

    int faults = 0;
    for (const auto& line : capture->Lines()) {
        if (line.level != engine::LogLevel::Error) continue;
        out << line.text << "\n";
        ++faults;
    }
    out << fmt::format("{} content files checked, {} fault{}\n", files.size(), faults, faults == 1 ? "" : "s");
    return faults;
}

}  // namespace vxapp
