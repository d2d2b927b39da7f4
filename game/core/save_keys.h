#pragma once
// Every key the game keeps in the settings store, with its type and the value read when it is absent.
// Clearing the save data deletes all of them (and any other key of the store).

namespace Managers::SaveKeys {

struct IntKey {
    const char* name;
    int fallback;
};
struct FloatKey {
    const char* name;
    float fallback;
};
struct TextKey {
    const char* name;
};

inline constexpr FloatKey MainMoney{"main_money", 0.f};          // money the player holds
inline constexpr IntKey GameLevel{"game_level", 0};              // level counter
inline constexpr IntKey FirstSession{"first_session", 1};        // 1 until cleared
inline constexpr IntKey LastLoadedLevelIndex{"LastLoadedLevelIndex", -1};  // last random level, -1: none
inline constexpr IntKey LastLoadedLevelWon{"LastLoadedLevelWon", 0};       // 1 when that level was won
inline constexpr IntKey PerformanceTier{"performance_tier", 2};  // stored quality tier
inline constexpr FloatKey TotalMoney{"TotalMoney", 0.f};         // money earned over all time
inline constexpr FloatKey DepositedMoney{"deposited_money", 0.f};  // paid into the garage toward the next level
inline constexpr IntKey CarLevel{"car_level", 0};                // car level bought at the garage
inline constexpr IntKey WaveIndex{"WaveIndex", 0};               // next wave to play
inline constexpr TextKey Consumables{"consumables"};             // owned consumables, string-array format
inline constexpr IntKey SoundOn{"sound_on", 1};                  // player preferences, 1 on, 0 off
inline constexpr IntKey MusicOn{"music_on", 1};
inline constexpr IntKey HapticsOn{"haptics_on", 1};
inline constexpr IntKey ReducedMotion{"reduced_motion", 0};

// The save file of the session record (tutorial done, number of plays, the middle-of-game flag), kept
// beside the store; wiping the save data deletes it too.
inline constexpr const char* SessionRecordFile = "Vortanix";

}  // namespace Managers::SaveKeys
