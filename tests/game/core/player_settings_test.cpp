// The player's preferences are read from the settings store at creation, written through on each
// change, and survive a relaunch; a stored value that is not the int 0 or 1 is a warning and the default.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/paths.h"
#include "engine/services/player_preferences.h"
#include "engine/store/settings_store.h"
#include "game/core/player_settings.h"
#include "tests/support/test_world.h"

using engine::services::PlayerPreferences;
using vxtest::TestWorld;

namespace {
/// One launch of the game; with `dataDir` it opens that data folder (the same install) instead of a fresh one.
struct Launch {
    explicit Launch(const std::filesystem::path& dataDir = {}) : store(OpenStore(dataDir)) {}

    TestWorld tw;
    PlayerPreferences& preferences = tw.world.Service<PlayerPreferences>();
    engine::SettingsStore& store;
    int changed = 0;
    engine::ScopedConnection counter = preferences.Changed.Connect([this] { ++changed; });

    Vortanix::PlayerSettings* Start() { return tw.CreateWith<Vortanix::PlayerSettings>("PlayerSettings"); }

private:
    engine::SettingsStore& OpenStore(const std::filesystem::path& dataDir) {
        if (!dataDir.empty()) engine::Paths::SetDataFolder(dataDir.string());
        return tw.world.Service<engine::SettingsStore>();
    }
};
}  // namespace

TEST(PlayerSettings, StoredChoicesAreInForceAtCreationAndThoseWhoReadEarlierHearOfThem) {
    Launch l;
    l.store.SetInt("sound_on", 0);
    l.store.SetInt("reduced_motion", 1);
    l.Start();
    EXPECT_FALSE(l.preferences.soundOn);
    EXPECT_TRUE(l.preferences.musicOn) << "absent keys keep their default";
    EXPECT_TRUE(l.preferences.hapticsOn);
    EXPECT_TRUE(l.preferences.reducedMotion);
    EXPECT_EQ(l.changed, 1);
    EXPECT_FALSE(l.store.HasKey("music_on")) << "reading writes nothing";
}

TEST(PlayerSettings, NothingStoredKeepsTheDefaultsQuietly) {
    Launch l;
    l.Start();
    EXPECT_TRUE(l.preferences.soundOn && l.preferences.musicOn && l.preferences.hapticsOn);
    EXPECT_FALSE(l.preferences.reducedMotion);
    EXPECT_EQ(l.changed, 0);
    EXPECT_TRUE(l.store.All().empty());
}

TEST(PlayerSettings, EveryChangeIsWrittenThroughAndSurvivesARelaunch) {
    std::filesystem::path dataDir;
    {
        Launch first;
        dataDir = first.tw.dataDir;
        first.Start();
        first.preferences.musicOn = false;
        first.preferences.Changed.Raise();
        EXPECT_EQ(first.store.GetInt("music_on", -1), 0);
        first.preferences.hapticsOn = false;
        first.preferences.reducedMotion = true;
        first.preferences.Changed.Raise();
        EXPECT_EQ(first.store.GetInt("haptics_on", -1), 0);
        EXPECT_EQ(first.store.GetInt("reduced_motion", -1), 1);
        EXPECT_EQ(first.store.GetInt("sound_on", -1), 1);
    }
    Launch second(dataDir);
    second.Start();
    EXPECT_TRUE(second.preferences.soundOn);
    EXPECT_FALSE(second.preferences.musicOn);
    EXPECT_FALSE(second.preferences.hapticsOn);
    EXPECT_TRUE(second.preferences.reducedMotion);
    EXPECT_EQ(second.tw.log->Count(engine::LogLevel::Warning), 0);
}

TEST(PlayerSettings, AStoredValueOtherThanTheIntZeroOrOneIsAWarningAndTheDefault) {
    struct Case {
        const char* what;
        std::function<void(engine::SettingsStore&)> store;
        std::string warning;
    };
    const Case cases[] = {
        {"an int out of range", [](auto& s) { s.SetInt("sound_on", 7); }, "\"sound_on\" is 7 (int), not 0 or 1; using 1"},
        {"a negative int", [](auto& s) { s.SetInt("sound_on", -1); }, "\"sound_on\" is -1 (int), not 0 or 1; using 1"},
        {"a float", [](auto& s) { s.SetFloat("sound_on", 0.f); }, "\"sound_on\" is 0 (float), not 0 or 1; using 1"},
        {"a number as text", [](auto& s) { s.SetString("sound_on", "0"); }, "\"sound_on\" is 0 (text), not 0 or 1; using 1"},
        {"other text", [](auto& s) { s.SetString("sound_on", "off"); }, "\"sound_on\" is off (text), not 0 or 1; using 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Launch l;
        c.store(l.store);
        l.store.SetInt("reduced_motion", 3);
        l.store.SetInt("music_on", 0);  // a good value beside the bad ones is still read
        l.Start();
        EXPECT_TRUE(l.tw.HasWarning("Settings store: " + c.warning));
        EXPECT_TRUE(l.tw.HasWarning("Settings store: \"reduced_motion\" is 3 (int), not 0 or 1; using 0"));
        EXPECT_TRUE(l.preferences.soundOn);
        EXPECT_FALSE(l.preferences.reducedMotion);
        EXPECT_FALSE(l.preferences.musicOn);
        EXPECT_EQ(l.tw.ErrorCount(), 0);
    }
}

TEST(PlayerSettings, EachPreferenceHasItsStoreKey) {
    using P = PlayerPreferences;
    const std::pair<const char*, bool P::*> expected[] = {
        {"sound_on", &P::soundOn}, {"music_on", &P::musicOn}, {"haptics_on", &P::hapticsOn},
        {"reduced_motion", &P::reducedMotion}};
    for (const auto& [key, flag] : expected) {
        const auto* p = Vortanix::PlayerSettings::Find(key);
        ASSERT_NE(p, nullptr) << key;
        EXPECT_TRUE(p->flag == flag) << key;
    }
    EXPECT_EQ(Vortanix::PlayerSettings::Find("sound"), nullptr);
}
