// The scripted player's card choice by a preference list, with names in the list that no card has.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/shipped_run.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;

struct Played {
    nlohmann::json report;
    std::string err;
};

/// A headless autoplay run of a copy of the shipped content whose bot settings prefer `preferred`.
Played PlayPreferring(const vxtest::TempFolder& temp, const std::vector<std::string>& preferred) {
    const fs::path assets = temp.Path() / "assets";
    fs::copy(VX_SHIPPED_ASSETS, assets, fs::copy_options::recursive);
    const fs::path settingsFile = assets / "data/bot/autoplay.json";
    nlohmann::json settings = nlohmann::json::parse(std::ifstream(settingsFile));
    settings["cardPolicy"] = "preference";
    settings["preferredCards"] = preferred;
    std::ofstream(settingsFile) << settings.dump(2);
    // Past the tutorial, whose garage offers its own cards: the first level-up's cards are looked at.
    apptest::MarkTutorialDone((temp.Path() / "data").string());
    const fs::path errFile = temp.Path() / "err.txt";
    const std::string command = "VX_ASSETS='" + assets.string() + "' '" + VX_GAME_BINARY +
                                "' --headless --report - --scene main --autoplay --seconds 50 --seed 7 --data-dir '" +
                                (temp.Path() / "data").string() + "' 2>'" + errFile.string() + "'";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream errIn(errFile);
    return {nlohmann::json::parse(out, nullptr, false), std::string(std::istreambuf_iterator<char>(errIn), {})};
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Unknown names cost one warning that names them; the known ones still decide, and a list with none
// left falls back to the first card. Either way the first garage visit ends with a card worn.
TEST(AutoplayCards, UnknownPreferredCardsAreOneWarningAndTheRestOrTheFirstCardDecides) {
    struct Case {
        std::vector<std::string> preferred;
        std::vector<std::string> allowedFirstPicks;  // empty: any
    };
    // The first level-up offers one of these two on its third card.
    const Case cases[] = {
        {{"no-such-card", "weapon-mine-spawner", "weapon-fire-trail"}, {"weapon-mine-spawner", "weapon-fire-trail"}},
        {{"no-such-card"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preferred.size());
        vxtest::TempFolder temp;
        const Played played = PlayPreferring(temp, c.preferred);
        ASSERT_TRUE(played.report.is_object()) << played.err;
        EXPECT_EQ(Count(played.err, "[warning]"), 1) << played.err;
        EXPECT_EQ(Count(played.err, "no-such-card"), 1) << played.err;
        EXPECT_EQ(Count(played.err, "[error]"), 0) << played.err;
        const auto& picked = played.report["bot"]["sessions"][0]["picked"];
        ASSERT_FALSE(picked.empty()) << played.report["bot"].dump();
        if (!c.allowedFirstPicks.empty()) {
            const auto first = picked[0].get<std::string>();
            EXPECT_NE(std::find(c.allowedFirstPicks.begin(), c.allowedFirstPicks.end(), first), c.allowedFirstPicks.end())
                << first;
        }
    }
}

}  // namespace
