#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace vxapp {

/// The summary of a run: frames, gameTime, realTime (wall seconds), scene (the active scene's name),
/// tutorialDone (the persistent record says the first-play tutorial is completed),
/// then the members of every World::reportWriters entry, and last errors and warnings (log lines of
/// those levels since start, including any a writer logged).
nlohmann::json BuildReport(engine::World& world, std::int64_t frames, double realSeconds);

/// Writes the report to `target` ("-": standard output); false after an error line when it cannot.
bool WriteReport(const nlohmann::json& report, const std::string& target);

}  // namespace vxapp
