#include "app/run_report.h"

#include <fstream>
#include <iostream>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "game/vehicle/persistant_data.h"

namespace vxapp {

nlohmann::json BuildReport(engine::World& world, std::int64_t frames, double realSeconds) {
    nlohmann::json report = nlohmann::json::object();
    report["frames"] = frames;
    report["gameTime"] = world.GetTime().GameTimeExact();
    report["realTime"] = realSeconds;
    report["scene"] = world.ActiveScene() ? world.ActiveScene()->Name() : "";
    // Whether the first-play tutorial has been completed in this data folder (now or in an earlier run).
    report["tutorialDone"] = Vortanix::PersistantData::GetData().TutorialDone;
    for (std::size_t i = 0; i < world.reportWriters.size(); ++i) {
        try {
            world.reportWriters[i](report);
        } catch (const std::exception& e) {
            engine::Log::Error("Report writer " + std::to_string(i) + " failed: " + e.what());
        }
    }
    report["errors"] = engine::Log::Count(engine::LogLevel::Error);
    report["warnings"] = engine::Log::Count(engine::LogLevel::Warning);
    return report;
}

bool WriteReport(const nlohmann::json& report, const std::string& target) {
    // Replacement characters instead of an exception for text that is not UTF-8 (a scene name, a key).
    const std::string text = report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (target == "-") {
        std::cout << text << std::flush;
        return static_cast<bool>(std::cout);
    }
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
        engine::Log::Error("Cannot write the report to " + target);
        return false;
    }
    return true;
}

}  // namespace vxapp
