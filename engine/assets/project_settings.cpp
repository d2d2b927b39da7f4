#include "engine/assets/project_settings.h"

#include <filesystem>

namespace engine {

std::string ProjectSettings::SceneName(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildScenes.size())) return {};
    return std::filesystem::path(buildScenes[buildIndex]).stem().string();
}

int ProjectSettings::SceneIndex(const std::string& name) const {
    for (int i = 0; i < static_cast<int>(buildScenes.size()); ++i)
        if (SceneName(i) == name) return i;
    return -1;
}

}  // namespace engine
