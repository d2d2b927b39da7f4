#pragma once
#include "game/core/save_keys.h"

namespace Vortanix {

/// The game's record kept across launches in the save file "Vortanix". Every change is saved at once,
/// so the middle-of-game flag survives the app being closed during a game.
struct PersistantData {
    static constexpr const char* FileName = Managers::SaveKeys::SessionRecordFile;

    bool TutorialDone = false;
    int NumberOfPlay = 0;
    bool IsMiddleOfGame = false;

    /// The saved record, or a new default one when there is none (or it cannot be read).
    static PersistantData GetData();
    void Save() const;
    /// Deletes the save file when it exists.
    static void Clear();
};

}  // namespace Vortanix
