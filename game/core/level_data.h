#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/asset_refs.h"
#include "engine/core/field_codec.h"

/// A level's content template as a level file names it. It keeps the place of that reference, so a
/// template that cannot be copied is reported against the level file rather than only by its own path.
struct LevelTemplateRef : engine::TemplateRef, engine::detail::CustomJsonField {
    /// "<file>: <JSON path>" of the reference; empty when the level was made in code.
    std::string namedAt;

    void ReadJson(const nlohmann::json& j, const engine::FieldContext& ctx);
    nlohmann::json WriteJson() const { return path.empty() ? nlohmann::json() : nlohmann::json(path); }
};

/// One level: the content copied under the level manager when it loads, whether it teaches, and the
/// wave data (a path under data/waves/) its wave spawner plays.
/// `name` is the asset's own name (its file name without extension), the level's key in the funnel.
struct LevelData {
    LevelTemplateRef levelTemplate;
    bool hasTutorial = false;
    std::string name;
    std::string waveData;

    const std::string& levelName() const { return name; }
};
