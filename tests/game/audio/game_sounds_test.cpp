#include <gtest/gtest.h>

#include "engine/audio/audio_service.h"
#include "game/audio/coin_chain.h"
#include "game/audio/game_sounds.h"
#include "game/core/global_action_manager.h"
#include "tests/game/core/core_fixture.h"

using namespace Vortanix::Audio;

TEST(CoinChain, QuickPickUpsRiseInPitchUpToTheTopAndAPauseStartsAgain) {
    CoinChain chain(0.5f, 0.1f, 1.25f);
    struct Step {
        double at;
        float pitch;
    };
    const Step steps[] = {{0.0, 1.0f}, {0.2, 1.1f}, {0.4, 1.2f}, {0.6, 1.25f}, {0.9, 1.25f}, {1.5, 1.0f}, {1.7, 1.1f}};
    for (const auto& s : steps) EXPECT_FLOAT_EQ(chain.Next(s.at), s.pitch) << "at " << s.at;
}

namespace {

struct SoundsFixture {
    vxtest::CoreFixture f;
    GameSounds* sounds = nullptr;

    SoundsFixture() {
        f.AddManagers(true, false);
        auto cues = std::make_shared<SoundCues>();
        cues->hit = {"hit", 1, 1, 0.05f};
        cues->coin = {"coin", 1, 1, 0};
        cues->win = {"win"};
        cues->lose = {"lose"};
        cues->menuMusic = "menu";
        cues->playMusic = "play";
        sounds = f.tw.CreateWith<GameSounds>("Sounds");
        sounds->cues = cues;
    }
    engine::audio::AudioService& Audio() { return f.tw.world.Service<engine::audio::AudioService>(); }
    int Plays(const std::string& name) {
        auto it = Audio().PlayCounts().find(name);
        return it == Audio().PlayCounts().end() ? 0 : it->second;
    }
};

}  // namespace

TEST(GameSounds, TheMenusPlayTheirMusicUntilAGameStartsAndAgainAfterItEnds) {
    SoundsFixture s;
    s.f.tw.Step();
    EXPECT_EQ(s.Audio().CurrentMusic(), "menu");
    s.f.core->StartGame();
    EXPECT_EQ(s.Audio().CurrentMusic(), "play");
    s.f.core->WinGame();
    EXPECT_EQ(s.Plays("win"), 1);
    EXPECT_EQ(s.Plays("lose"), 0);
    EXPECT_EQ(s.Audio().CurrentMusic(), "menu");
    EXPECT_EQ(s.f.tw.ErrorCount(), 0);
}

TEST(GameSounds, ACrowdOfHitsIsRateLimitedAndEveryCoinIsHeard) {
    SoundsFixture s;
    auto* bullets = s.f.tw.CreateWith<GlobalActionManager>("Global");
    s.f.tw.Step();
    s.f.core->StartGame();
    for (int i = 0; i < 10; ++i) bullets->PlayerBulletHitOnEnemy.Raise();
    EXPECT_EQ(s.Plays("hit"), 1);
    s.f.tw.StepSeconds(0.06);
    for (int i = 0; i < 10; ++i) bullets->PlayerBulletHitOnEnemy.Raise();
    EXPECT_EQ(s.Plays("hit"), 2);

    // The first coin of a session counts too; spending (the garage, with the car elsewhere) is no coin.
    s.f.core->EarnMoney(5);
    s.f.core->EarnMoney(5);
    s.f.core->SpendMoney(3);
    EXPECT_EQ(s.Plays("coin"), 2);
    EXPECT_EQ(s.Plays("deposit_tick"), 0);
}

TEST(GameSounds, WithoutCuesItSaysSoAndStaysSilent) {
    vxtest::CoreFixture f;
    f.AddManagers(true, false);
    f.tw.CreateWith<GameSounds>("Sounds");
    f.tw.Step();
    f.core->StartGame();
    EXPECT_TRUE(f.tw.HasError("Sounds: GameSounds has no cues; the game plays without its sounds"));
    EXPECT_TRUE(f.tw.world.Service<engine::audio::AudioService>().PlayCounts().empty());
}
