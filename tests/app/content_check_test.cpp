// --check-content over the shipped content (clean) and over a copy with faults planted in it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;

struct CheckResult {
    int exitCode = -1;
    std::string out;
};

CheckResult RunCheck(const std::string& assets) {
    const std::string command = "VX_ASSETS='" + assets + "' '" + std::string(VX_GAME_BINARY) + "' --check-content 2>/dev/null";
    CheckResult r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) r.out.append(buf, n);
    const int status = ::pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

nlohmann::json ReadJson(const fs::path& p) { return nlohmann::json::parse(std::ifstream(p)); }
void WriteJson(const fs::path& p, const nlohmann::json& j) { std::ofstream(p) << j.dump(1); }

TEST(ContentCheck, ShippedContentHasNoFault) {
    CheckResult r = RunCheck(VX_SHIPPED_ASSETS);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find(", 0 faults"), std::string::npos) << r.out;
}

TEST(ContentCheck, NamesTheFileAndPathOfEveryPlantedFault) {
    vxtest::TempFolder temp;
    const fs::path assets = temp.Path() / "assets";
    fs::copy(VX_SHIPPED_ASSETS, assets, fs::copy_options::recursive);

    nlohmann::json number = ReadJson(assets / "templates/damage_number.json");
    number["components"].push_back({{"type", "NoSuchComponent"}});
    WriteJson(assets / "templates/damage_number.json", number);
    nlohmann::json bar = ReadJson(assets / "templates/health_bar.json");
    bar["components"][0]["noSuchField"] = 3;
    WriteJson(assets / "templates/health_bar.json", bar);
    nlohmann::json level = ReadJson(assets / "data/levels/level_2.json");
    level["hasTutorial"] = "yes";
    level["levelTemplate"] = "templates/levels/missing.json";
    WriteJson(assets / "data/levels/level_2.json", level);
    std::ofstream(assets / "data/waves/level_3.json", std::ios::app) << "}}";

    CheckResult r = RunCheck(assets.string());
    EXPECT_EQ(r.exitCode, 1);
    const std::string expected[] = {
        "templates/damage_number.json: /components/1/type: unknown component type 'NoSuchComponent'",
        "templates/health_bar.json: /components/0/noSuchField: unknown field 'noSuchField'",
        "data/levels/level_2.json: /hasTutorial: expected a boolean",
        "data/levels/level_2.json: /levelTemplate: names the file 'templates/levels/missing.json', which does not exist",
        "data/waves/level_3.json: /: syntax error",
        ", 5 faults",
    };
    for (const std::string& line : expected) EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

}  // namespace
