#pragma once
#include <string>
#include <vector>

namespace Vortanix::Audio {

/// One game happening's sound: a name in data/audio/sounds.json, its gain and pitch, and the shortest
/// time between two plays (a crowd of hits stays a patter, not a roar). Empty `sound`: silent.
struct SoundCue {
    std::string sound;
    float volume = 1;
    float pitch = 1;
    /// Unscaled seconds; plays asked for sooner are dropped. [Limits: >= 0]
    float minInterval = 0;
};

/// Which sound the game plays on which happening, and the music of the menus and of play
/// (assets/data/sound_cues.json).
struct SoundCues {
    /// A shot of each weapon type, by its number (Rifle 0, RocketLauncher 1, ... MineSpawner 6).
    std::vector<SoundCue> shots;
    SoundCue hit;            ///< a player's bullet hits an enemy
    SoundCue personKilled;
    SoundCue carExploded;
    SoundCue playerHurt;
    SoundCue coin;           ///< played at a pitch that rises along a chain of quick pick-ups
    SoundCue health;
    SoundCue magnet;
    SoundCue depositTick;    ///< money flowing into the garage; its pitch rises with the deposit
    SoundCue levelUp;
    SoundCue cardReveal;
    SoundCue cardPick;
    SoundCue countdown;      ///< each second of the wave countdown
    SoundCue waveStarted;
    SoundCue waveCompleted;
    SoundCue win;
    SoundCue lose;
    SoundCue button;

    /// A coin within this many unscaled seconds of the last one continues the chain. [Limits: >= 0]
    float coinChainSeconds = 0.5f;
    /// Pitch added per coin of a chain, and the highest pitch it reaches. [Limits: >= 0; >= 1]
    float coinPitchStep = 0.05f;
    float coinPitchMax = 2;
    /// Extra pitch of the deposit tick when the deposit reaches the price. [Limits: >= 0]
    float depositPitchRise = 0.5f;
    /// Unscaled seconds from the garage opening to the cards' reveal sound. [Limits: >= 0]
    float cardRevealDelay = 0.35f;
    std::string menuMusic;
    std::string playMusic;
};

}  // namespace Vortanix::Audio
