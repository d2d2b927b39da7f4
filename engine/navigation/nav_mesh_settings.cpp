#include "engine/navigation/nav_mesh_settings.h"

#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/paths.h"

namespace engine::navigation {

namespace {

constexpr const char* kProjectFile = "project.json";

void ReadFloat(const nlohmann::json& j, const char* key, float& out, float min, float max, const std::string& file) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_number() || it->get<double>() < min || it->get<double>() > max) {
        Log::Error(fmt::format("{}: navigation.{}: expected a number from {} to {}; keeping {}", file, key, min, max, out));
        return;
    }
    out = it->get<float>();
}

void ReadInt(const nlohmann::json& j, const char* key, int& out, int min, int max, const std::string& file) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_number_integer() || it->get<long long>() < min || it->get<long long>() > max) {
        Log::Error(fmt::format("{}: navigation.{}: expected a whole number from {} to {}; keeping {}", file, key, min, max, out));
        return;
    }
    out = it->get<int>();
}

}  // namespace

NavMeshSettings NavMeshSettings::FromJson(const nlohmann::json& j, const std::string& file) {
    NavMeshSettings s;
    if (!j.is_object()) {
        Log::Error(fmt::format("{}: navigation: expected an object; using the default navigation settings", file));
        return s;
    }
    ReadFloat(j, "agentRadius", s.agentRadius, 0.f, 50.f, file);
    ReadFloat(j, "agentHeight", s.agentHeight, 0.01f, 100.f, file);
    ReadFloat(j, "agentMaxClimb", s.agentMaxClimb, 0.f, 50.f, file);
    ReadFloat(j, "agentMaxSlope", s.agentMaxSlope, 0.f, 90.f, file);
    ReadFloat(j, "cellSize", s.cellSize, 0.01f, 10.f, file);
    ReadFloat(j, "cellHeight", s.cellHeight, 0.01f, 10.f, file);
    ReadInt(j, "tileSize", s.tileSize, 0, 1024, file);
    if (s.tileSize > 0 && s.tileSize < 16) {
        Log::Error(fmt::format("{}: navigation.tileSize: expected 0 or 16 to 1024; building one tile", file));
        s.tileSize = 0;
    }
    ReadInt(j, "regionMinSize", s.regionMinSize, 0, 1000, file);
    ReadInt(j, "regionMergeSize", s.regionMergeSize, 0, 1000, file);
    ReadFloat(j, "edgeMaxLength", s.edgeMaxLength, 0.f, 1000.f, file);
    ReadFloat(j, "edgeMaxError", s.edgeMaxError, 0.1f, 100.f, file);
    ReadFloat(j, "detailSampleDistance", s.detailSampleDistance, 0.f, 100.f, file);
    ReadFloat(j, "detailSampleMaxError", s.detailSampleMaxError, 0.f, 100.f, file);
    ReadFloat(j, "destinationSearch", s.destinationSearch, 0.01f, 1000.f, file);
    ReadInt(j, "maxAgents", s.maxAgents, 1, 4096, file);
    ReadFloat(j, "maxAgentRadius", s.maxAgentRadius, 0.01f, 50.f, file);
    ReadInt(j, "avoidanceDivisions", s.avoidanceDivisions, 1, 32, file);
    ReadInt(j, "avoidanceRings", s.avoidanceRings, 1, 4, file);
    ReadInt(j, "avoidanceDepth", s.avoidanceDepth, 1, 5, file);
    ReadFloat(j, "avoidanceRangeRadii", s.avoidanceRangeRadii, 1.f, 50.f, file);
    ReadInt(j, "crowdedAgents", s.crowdedAgents, 0, 4096, file);
    ReadFloat(j, "crowdedRangeRadii", s.crowdedRangeRadii, 1.f, 50.f, file);
    ReadInt(j, "crowdedStepInterval", s.crowdedStepInterval, 1, 4, file);
    ReadInt(j, "pathShortcutInterval", s.pathShortcutInterval, 1, 60, file);
    ReadFloat(j, "replanInterval", s.replanInterval, 0.05f, 60.f, file);
    return s;
}

NavMeshSettings NavMeshSettings::LoadProject() {
    const std::string path = Paths::Asset(kProjectFile);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    std::ifstream in(path);
    nlohmann::json project = nlohmann::json::parse(in, nullptr, false);
    if (project.is_discarded() || !project.is_object()) {
        Log::Error(fmt::format("{}: not a JSON object; using the default navigation settings", kProjectFile));
        return {};
    }
    auto it = project.find("navigation");
    if (it == project.end()) return {};
    return FromJson(*it, kProjectFile);
}

}  // namespace engine::navigation
