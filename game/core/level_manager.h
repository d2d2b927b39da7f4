#pragma once
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/core/level_data.h"
#include "game/core/singleton.h"

namespace Managers {

class CoreManager;

/// Turns the stored level counter into a level under this object: the scene's ordered list (which the
/// remote funnel may replace), then repeats past its end, either a looped tail or random levels that
/// are replayed until won. Raises OnNewLevelLoaded each time a level is in place.
class LevelManager : public Helpers::Singleton<LevelManager> {
public:
    using LevelPtr = std::shared_ptr<const LevelData>;

    bool AutoLoad = true;
    std::vector<LevelPtr> Levels;
    std::vector<LevelPtr> AllLevels;

    bool InDesignMode() const { return _inDesignMode; }
    int NumberOfTotalLevels() const { return _numberOfTotalLevels; }
    const LevelPtr& ActiveLevelData() const { return _activeLevelData; }
    bool LevelIsLoaded() const { return _activeLevelData != nullptr; }
    /// The level content: the first child, or null.
    engine::SceneObject* ActiveLevelObject() const;

    /// Stored bookkeeping of the random repeat ("LastLoadedLevelIndex", "LastLoadedLevelWon").
    int LastRandomLevelIndex() const;
    void SetLastRandomLevelIndex(int index);
    bool LastRandomLevelWon() const;
    void SetLastRandomLevelWon(bool won);

    void LoadLevel(int levelIndex);
    /// Removes the level in place and puts `levelData` there. Taken by value: the level in place
    /// (ActiveLevelData()) is a valid argument although clearing lets go of it first.
    void LoadLevel(LevelPtr levelData);
    void LoadRepeatLevel();
    void ClearLoadedLevel();
    /// Copies the level's template under this object (an error line naming the level file when the
    /// copy cannot be made) and raises OnNewLevelLoaded.
    void LoadLevelWithData(LevelPtr levelData);
    void RetrieveRemoteFunnel();
    void GameWin();

    void OnFirstFrame() override;

private:
    engine::Routine StartUp();
    int CurrentLevelCounter() const;
    void ReportMissingContent(const LevelData& level);

    engine::Ref<CoreManager> _coreManager;
    bool _inDesignMode = false;
    int _numberOfTotalLevels = 0;
    LevelPtr _activeLevelData;
    engine::ScopedConnection _onLevelChanged, _onGameWin;
};

}  // namespace Managers
