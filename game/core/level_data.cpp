#include "game/core/level_data.h"

#include "engine/core/type_registry.h"

void LevelTemplateRef::ReadJson(const nlohmann::json& j, const engine::FieldContext& ctx) {
    path.clear();
    namedAt = (ctx.file.empty() ? std::string("<data>") : ctx.file) + ": " + (ctx.path.empty() ? "/" : ctx.path);
    if (j.is_null()) return;
    if (j.is_string())
        path = j.get<std::string>();
    else
        ctx.Error("expected a template path");
}

ENGINE_TYPE(LevelData, "LevelData") {
    t.Field("levelTemplate", &LevelData::levelTemplate).Field("hasTutorial", &LevelData::hasTutorial);
    t.Field("name", &LevelData::name).Field("waveData", &LevelData::waveData);
}
