#include "game/audio/sound_cues.h"

#include "engine/core/type_registry.h"

ENGINE_TYPE(Vortanix::Audio::SoundCue, "SoundCue") {
    using C = Vortanix::Audio::SoundCue;
    t.Field("sound", &C::sound).Field("volume", &C::volume).AtLeast(0).Field("pitch", &C::pitch).AtLeast(0.1f);
    t.Field("minInterval", &C::minInterval).AtLeast(0);
}

ENGINE_TYPE(Vortanix::Audio::SoundCues, "SoundCues") {
    using C = Vortanix::Audio::SoundCues;
    t.Field("shots", &C::shots).Field("hit", &C::hit).Field("personKilled", &C::personKilled);
    t.Field("carExploded", &C::carExploded).Field("playerHurt", &C::playerHurt).Field("coin", &C::coin);
    t.Field("health", &C::health).Field("magnet", &C::magnet).Field("depositTick", &C::depositTick);
    t.Field("levelUp", &C::levelUp).Field("cardReveal", &C::cardReveal).Field("cardPick", &C::cardPick);
    t.Field("countdown", &C::countdown).Field("waveStarted", &C::waveStarted);
    t.Field("waveCompleted", &C::waveCompleted).Field("win", &C::win).Field("lose", &C::lose);
    t.Field("button", &C::button);
    t.Field("coinChainSeconds", &C::coinChainSeconds).AtLeast(0);
    t.Field("coinPitchStep", &C::coinPitchStep).AtLeast(0).Field("coinPitchMax", &C::coinPitchMax).AtLeast(1);
    t.Field("depositPitchRise", &C::depositPitchRise).AtLeast(0);
    t.Field("cardRevealDelay", &C::cardRevealDelay).AtLeast(0);
    t.Field("menuMusic", &C::menuMusic).Field("playMusic", &C::playMusic);
}
