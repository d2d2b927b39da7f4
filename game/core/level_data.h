#pragma once
#include <string>

#include "engine/core/asset_refs.h"

/// One level: the content copied under the level manager when it loads, and whether it teaches.
/// `name` is the asset's own name (its file name without extension), the level's key in the funnel.
struct LevelData {
    engine::TemplateRef levelTemplate;
    bool hasTutorial = false;
    std::string name;

    const std::string& levelName() const { return name; }
};
