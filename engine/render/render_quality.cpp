#include "engine/render/render_quality.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine::render {

namespace {

const ProjectSettings* ProjectOf(World& world) {
    auto* assets = world.FindService<AssetDatabase>();
    return assets ? &assets->Project() : nullptr;
}

void LevelError(int index, const char* member, const char* what) {
    Log::Error(fmt::format("project.json: /qualityLevels/{}/{}: {}; the richest setting is used", index, member, what));
}

}  // namespace

RenderQuality::RenderQuality(World& world) : _world(world) {
    const ProjectSettings* project = ProjectOf(world);
    if (project && !project->qualityLevels.empty()) SetLevel(project->defaultQualityLevel);
}

int RenderQuality::LevelCount() const {
    const ProjectSettings* project = ProjectOf(_world);
    return project ? static_cast<int>(project->qualityLevels.size()) : 0;
}

bool RenderQuality::SetLevel(int index) {
    const ProjectSettings* project = ProjectOf(_world);
    const int count = project ? static_cast<int>(project->qualityLevels.size()) : 0;
    if (index < 0 || index >= count) {
        Log::Error(fmt::format("Quality level {} does not exist (the project has {}); the quality stays as it is",
                               index, count));
        return false;
    }
    const auto& level = project->qualityLevels[index];
    const auto& v = level.values;
    _particleScale = 1;
    _shadows = _outlines = true;
    if (v.contains("particleScale")) {
        if (v["particleScale"].is_number())
            _particleScale = std::clamp(v["particleScale"].get<float>(), 0.f, 1.f);
        else
            LevelError(index, "particleScale", "expected a number from 0 to 1");
    }
    for (auto [member, flag] : {std::pair{"shadows", &_shadows}, std::pair{"outlines", &_outlines}}) {
        if (!v.contains(member)) continue;
        if (v[member].is_boolean())
            *flag = v[member].get<bool>();
        else
            LevelError(index, member, "expected true or false");
    }
    _level = index;
    _name = level.name;
    return true;
}

}  // namespace engine::render
