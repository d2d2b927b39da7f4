#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"

namespace engine {

/// What assets/project.json says. Loading it also fills engine::Layers (names, matrix, tags).
struct ProjectSettings {
    struct QualityLevel {
        std::string name;
        nlohmann::json values;  ///< free-form settings of the level (shadows, particles, ...)
    };
    std::vector<std::string> tags;
    std::vector<std::string> layers;                    ///< index = layer number; empty names are unnamed
    std::vector<std::pair<std::string, std::string>> ignoredLayerPairs;  ///< collision matrix: pairs that do not touch
    std::vector<QualityLevel> qualityLevels;
    int defaultQualityLevel = 0;
    std::vector<std::string> buildScenes;  ///< build index -> scene path relative to assets/ ("scenes/boot.json")
    Vec2 referenceResolution{1080, 1920};   ///< canvas reference resolution
    std::string remoteConfigUrl;            ///< empty: no fetch
    std::string appVersion = "0.1.0";
    nlohmann::json raw;                      ///< the whole file, for members other modules read

    /// Name of a build scene: the file name without folder and extension ("scenes/main.json" -> "main").
    std::string SceneName(int buildIndex) const;
    /// Build index of the scene with that name, -1 when absent.
    int SceneIndex(const std::string& name) const;
};

}  // namespace engine
