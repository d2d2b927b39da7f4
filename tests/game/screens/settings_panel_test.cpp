// The pause menu's settings panel: it opens from the menu, its toggles change the player's
// preferences at once while the game is paused (and the store follows), and it closes when the game
// resumes.
#include <gtest/gtest.h>

#include "engine/services/player_preferences.h"
#include "engine/store/settings_store.h"
#include "engine/ui/text.h"
#include "game/core/player_settings.h"
#include "game/screens/settings_panel.h"
#include "game/screens/settings_toggle.h"
#include "tests/game/screens/screens_fixture.h"

using engine::SceneObject;
using engine::Vec2;
using engine::services::PlayerPreferences;

namespace {

/// The screens fixture with the pause menu's card (and its SETTINGS button) and the settings panel
/// with a row per preference and a BACK button, laid out by anchors on the 1080 x 1920 screen.
struct SettingsFixture : vxtest::ScreensFixture {
    static constexpr const char* kKeys[] = {"sound_on", "music_on", "haptics_on", "reduced_motion"};
    static constexpr Vec2 kSettingsButton{540, 650};
    static constexpr Vec2 kBackButton{540, 460};
    static constexpr Vec2 kBesideTheCard{540, 200};

    PlayerPreferences& preferences = tw.world.Service<PlayerPreferences>();
    UI::SettingsPanel* settings = nullptr;
    SceneObject* card = nullptr;
    SceneObject* panel = nullptr;
    UI::SettingsToggle* toggles[4] = {};
    int changed = 0;
    engine::ScopedConnection counter = preferences.Changed.Connect([this] { ++changed; });

    SettingsFixture() {
        tw.CreateWith<Vortanix::PlayerSettings>("PlayerSettings");
        settings = pause->Owner().AddComponent<UI::SettingsPanel>();
        card = &Box(*pauseMenu, "Card", {0.2f, 0.3f}, {0.8f, 0.7f});
        card->GetComponent<engine::ui::Button>()->interactable = false;
        _links.push_back(Box(*card, "SettingsButton", {0.1f, 0}, {0.9f, 0.2f})
                             .GetComponent<engine::ui::Button>()->Click.Connect([this] { settings->Open(); }));
        panel = &Box(*pauseMenu, "SettingsPanel", {0, 0}, {1, 1});
        _links.push_back(panel->GetComponent<engine::ui::Button>()->Click.Connect([this] { settings->Close(); }));
        SceneObject& settingsCard = Box(*panel, "SettingsCard", {0.05f, 0.2f}, {0.95f, 0.9f});
        settingsCard.GetComponent<engine::ui::Button>()->interactable = false;
        for (int i = 0; i < 4; ++i) toggles[i] = &Toggle(*panel, kKeys[i], 0.7f - 0.1f * i);
        _links.push_back(Box(*panel, "BackButton", {0.3f, 0.2f}, {0.7f, 0.28f})
                             .GetComponent<engine::ui::Button>()->Click.Connect([this] { settings->Close(); }));
        panel->SetActive(false);
        settings->panel.Reset(panel);
        settings->pauseCard.Reset(card);
        tw.Step();
    }

    /// The middle of the row of toggle `i`.
    static Vec2 Row(int i) { return {540, (0.74f - 0.1f * i) * 1920}; }

    void OpenSettings() {
        Tap(kEmpty);  // starts the game
        Tap(kPauseButton);
        Tap(kSettingsButton);
    }

    bool Value(int i) const { return preferences.*(Vortanix::PlayerSettings::Find(kKeys[i])->flag); }

private:
    SceneObject& Box(SceneObject& parent, const std::string& name, Vec2 min, Vec2 max) {
        SceneObject& o = tw.Create(name, &parent);
        auto* rt = o.AddComponent<engine::ui::RectTransform>();
        rt->SetAnchors(min, max);
        rt->sizeDelta = {0, 0};
        o.AddComponent<engine::ui::Image>();
        o.AddComponent<engine::ui::Button>();
        return o;
    }

    UI::SettingsToggle& Toggle(SceneObject& parent, const std::string& key, float bottom) {
        SceneObject& row = Box(parent, key, {0.1f, bottom}, {0.9f, bottom + 0.08f});
        auto* toggle = row.AddComponent<UI::SettingsToggle>();
        toggle->preference = key;
        SceneObject& track = tw.Create("Switch", &row);
        track.AddComponent<engine::ui::RectTransform>();
        toggle->track.Reset(track.AddComponent<engine::ui::Image>());
        toggle->track->raycastTarget = false;
        SceneObject& knob = tw.Create("Knob", &track);
        toggle->knob.Reset(knob.AddComponent<engine::ui::RectTransform>());
        SceneObject& state = tw.Create("State", &track);
        toggle->stateLabel.Reset(state.AddComponent<engine::ui::RectTransform>());
        toggle->stateText.Reset(state.AddComponent<engine::ui::Text>());
        return *toggle;
    }

    std::vector<engine::ScopedConnection> _links;
};

}  // namespace

TEST(SettingsPanel, OpensFromThePauseMenuInPlaceOfItsCard) {
    SettingsFixture f;
    f.OpenSettings();
    EXPECT_TRUE(f.pause->IsPaused());
    EXPECT_TRUE(f.settings->IsOpen());
    EXPECT_TRUE(f.panel->ActiveSelf());
    EXPECT_FALSE(f.card->ActiveSelf());
    f.tw.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(f.panel->GetTransform().LocalScale().x, 1) << "the pop-in runs on unscaled time";

    f.Tap(SettingsFixture::kBackButton);
    EXPECT_FALSE(f.settings->IsOpen());
    EXPECT_FALSE(f.panel->ActiveSelf());
    EXPECT_TRUE(f.card->ActiveSelf());
    EXPECT_TRUE(f.pause->IsPaused()) << "BACK returns to the pause menu, the game stays paused";

    f.Tap(SettingsFixture::kSettingsButton);
    f.Tap(SettingsFixture::kBesideTheCard);
    EXPECT_FALSE(f.settings->IsOpen()) << "a tap beside the card goes back too";
    EXPECT_TRUE(f.pause->IsPaused());
    EXPECT_EQ(f.tw.ErrorCount(), 0);
}

TEST(SettingsPanel, EachToggleFlipsItsOwnPreferenceAtOnceWhilePausedAndTheStoreFollows) {
    SettingsFixture f;
    f.OpenSettings();
    ASSERT_FLOAT_EQ(f.tw.world.GetTime().TimeScale(), 0);
    auto& store = f.tw.world.Service<engine::SettingsStore>();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(SettingsFixture::kKeys[i]);
        UI::SettingsToggle& toggle = *f.toggles[i];
        const bool before = f.Value(i);
        EXPECT_EQ(toggle.stateText->GetText(), before ? "ON" : "OFF");
        const int changed = f.changed;

        f.Tap(SettingsFixture::Row(i));
        EXPECT_EQ(f.Value(i), !before);
        EXPECT_EQ(f.changed, changed + 1) << "Changed is raised on the tap";
        EXPECT_EQ(store.GetInt(SettingsFixture::kKeys[i], -1), before ? 0 : 1);
        const bool defaults[4] = {true, true, true, false};
        for (int j = 0; j < 4; ++j)  // the earlier rows stay flipped, the later ones at their defaults
            EXPECT_EQ(f.Value(j), defaults[j] != (j <= i)) << "row " << j;
        EXPECT_EQ(toggle.stateText->GetText(), before ? "OFF" : "ON");
        EXPECT_EQ(toggle.track->color, before ? toggle.offColor : toggle.onColor);
        f.tw.StepSeconds(0.5);
        EXPECT_FLOAT_EQ(toggle.knob->anchoredPosition.x, before ? -toggle.knobX : toggle.knobX)
            << "the knob slides on unscaled time";
        EXPECT_FLOAT_EQ(toggle.stateLabel->anchoredPosition.x, before ? -toggle.labelX : toggle.labelX);
    }
    f.Tap(SettingsFixture::Row(0));
    EXPECT_TRUE(f.preferences.soundOn) << "a second tap turns it back";
    EXPECT_EQ(f.toggles[0]->stateText->GetText(), "ON");
}

TEST(SettingsPanel, TheBackKeyClosesItFirstAndAResumeClosesItToo) {
    SettingsFixture f;
    f.OpenSettings();
    auto back = [&] {
        f.input.InjectKey("AC Back", true);
        f.input.InjectKey("AC Back", false);
        f.tw.Step();
    };
    back();
    EXPECT_FALSE(f.settings->IsOpen());
    EXPECT_TRUE(f.card->ActiveSelf());
    EXPECT_TRUE(f.pause->IsPaused()) << "the first back only closes the panel";
    back();
    EXPECT_FALSE(f.pause->IsPaused());

    f.pause->PauseGame();
    f.Tap(SettingsFixture::kSettingsButton);
    ASSERT_TRUE(f.settings->IsOpen());
    f.pause->ContinueGame();  // resumed from elsewhere while the panel shows
    EXPECT_FALSE(f.settings->IsOpen());
    EXPECT_FALSE(f.panel->ActiveSelf());
    f.pause->PauseGame();
    EXPECT_TRUE(f.card->ActiveSelf()) << "the pause menu shows its card again, not the panel";
    EXPECT_FALSE(f.panel->ActiveSelf());

    f.Tap(SettingsFixture::kSettingsButton);
    f.pause->RestartGame();
    EXPECT_FALSE(f.settings->IsOpen()) << "a restart from the pause menu closes it too";
}

TEST(SettingsPanel, ShowsAChangeMadeWhileItWasClosed) {
    SettingsFixture f;
    f.preferences.musicOn = false;
    f.preferences.Changed.Raise();
    f.OpenSettings();
    EXPECT_EQ(f.toggles[1]->stateText->GetText(), "OFF");
    EXPECT_FLOAT_EQ(f.toggles[1]->knob->anchoredPosition.x, -f.toggles[1]->knobX) << "in place at once, no slide";
    EXPECT_EQ(f.toggles[1]->track->color, f.toggles[1]->offColor);
}

TEST(SettingsPanel, AToggleOfNoPreferenceIsAnErrorAndChangesNothing) {
    vxtest::TestWorld tw;
    engine::SceneObject& row = tw.Create("Row");
    row.SetActive(false);
    auto* toggle = row.AddComponent<UI::SettingsToggle>();
    toggle->preference = "sound";
    row.SetActive(true);
    EXPECT_TRUE(tw.HasError("SettingsToggle on Row: \"sound\" is no player preference"));
    auto& preferences = tw.world.Service<PlayerPreferences>();
    int changed = 0;
    engine::ScopedConnection c = preferences.Changed.Connect([&] { ++changed; });
    toggle->Toggle();
    EXPECT_EQ(changed, 0);
    EXPECT_FALSE(toggle->IsOn());
}
