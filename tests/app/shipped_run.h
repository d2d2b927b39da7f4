#pragma once
// Runs the built game on the shipped content, headless, and reads the report it prints.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/paths.h"
#include "game/vehicle/persistant_data.h"

namespace apptest {

/// `s` in single quotes for the shell.
inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

/// The report of `vortanix --headless --report - <args>` on the shipped assets (with `--data-dir` when
/// `dataDir` is given); null when the run failed or printed no report. `realTime` is left out, so two
/// reports of the same run compare equal.
inline nlohmann::json ShippedReport(const std::string& args, const std::string& dataDir = "") {
    std::string command = "VX_ASSETS=" + Quote(VX_SHIPPED_ASSETS) + " " + Quote(VX_GAME_BINARY) +
                          " --headless --report - ";
    if (!dataDir.empty()) command += "--data-dir " + Quote(dataDir) + " ";
    command += args + " 2>/dev/null";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return nullptr;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    nlohmann::json report = nlohmann::json::parse(out, nullptr, false);
    if (!report.is_object()) return nullptr;
    report.erase("realTime");
    return report;
}

/// Makes `dataDir` a returning player's, who has done the first-play tutorial: runs on it start as
/// they did before the tutorial existed.
inline void MarkTutorialDone(const std::string& dataDir) {
    std::filesystem::create_directories(dataDir);
    engine::Paths::SetDataFolder(dataDir);
    Vortanix::PersistantData{.TutorialDone = true}.Save();
}

}  // namespace apptest
