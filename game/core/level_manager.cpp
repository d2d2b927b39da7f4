#include "game/core/level_manager.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/scene/instantiate.h"
#include "engine/services/remote_config_client.h"
#include "engine/store/settings_store.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"
#include "game/core/level_remote.h"
#include "game/core/remote_config.h"
#include "game/core/save_keys.h"

namespace Managers {

namespace {
const char* kNoLevels = "There is no level assigned to level manager. You have to assign level data to run the game.";
}

engine::SceneObject* LevelManager::ActiveLevelObject() const {
    const auto& children = GetTransform().Children();
    return children.empty() ? nullptr : &children.front()->Owner();
}

int LevelManager::LastRandomLevelIndex() const {
    int index = GetWorld().Service<engine::SettingsStore>().GetInt(SaveKeys::LastLoadedLevelIndex.name,
                                                                   SaveKeys::LastLoadedLevelIndex.fallback);
    // The funnel may have shortened the list since the index was stored.
    return index < static_cast<int>(Levels.size()) ? index : -1;
}
void LevelManager::SetLastRandomLevelIndex(int index) {
    GetWorld().Service<engine::SettingsStore>().SetInt(SaveKeys::LastLoadedLevelIndex.name, index);
}
bool LevelManager::LastRandomLevelWon() const {
    return GetWorld().Service<engine::SettingsStore>().GetInt(SaveKeys::LastLoadedLevelWon.name,
                                                              SaveKeys::LastLoadedLevelWon.fallback) == 1;
}
void LevelManager::SetLastRandomLevelWon(bool won) {
    GetWorld().Service<engine::SettingsStore>().SetInt(SaveKeys::LastLoadedLevelWon.name, won ? 1 : 0);
}

int LevelManager::CurrentLevelCounter() const {
    if (_coreManager) return _coreManager->Level();
    return GetWorld().Service<engine::SettingsStore>().GetInt(SaveKeys::GameLevel.name, SaveKeys::GameLevel.fallback);
}

void LevelManager::OnFirstFrame() { StartRoutine(StartUp()); }

engine::Routine LevelManager::StartUp() {
    _coreManager.Reset(CoreManager::Request());
    RetrieveRemoteFunnel();
    _numberOfTotalLevels = static_cast<int>(Levels.size());
    co_await engine::NextFrame{};
    // Hand-placed levels of an authoring environment do not exist in this build: no design mode.
    ActionManager* actions = ActionManager::Instance();
    if (_numberOfTotalLevels == 0) {
        engine::Log::Error(kNoLevels);
        GetWorld().Destroy(Owner());
        co_return;
    }
    if (AutoLoad) {
        LoadLevel(CurrentLevelCounter());
        if (actions) _onLevelChanged = actions->OnLevelChanged.Connect([this](int level) { LoadLevel(level); });
    }
    if (actions) _onGameWin = actions->OnGameWin.Connect([this] { GameWin(); });
}

void LevelManager::RetrieveRemoteFunnel() {
    auto& service = GetWorld().Service<engine::services::RemoteConfigClient>();
    if (!service.HasKey("levelFunnel")) return;
    nlohmann::json funnel = nlohmann::json::parse(service.GetJson("levelFunnel", "{}"), nullptr, false);
    LevelRemote remote;
    if (!funnel.is_object() || !funnel.contains("levelKeys") || !funnel["levelKeys"].is_array()) {
        engine::Log::Warning("The level funnel has no levelKeys array; the scene's level order is kept");
        return;
    }
    for (const auto& k : funnel["levelKeys"]) {
        if (!k.is_string()) {
            engine::Log::Warning("The level funnel holds a level key that is not a text; the scene's level order is kept");
            return;
        }
        remote.levelKeys.push_back(k.get<std::string>());
    }
    std::map<std::string, LevelPtr> byName;
    for (const LevelPtr& level : AllLevels) {
        if (!level) continue;
        if (level->levelName().empty()) {
            engine::Log::Error("There is not defined key for level " + level->levelName());
            return;
        }
        byName.emplace(level->levelName(), level);
    }
    std::vector<LevelPtr> funnelled;
    for (const std::string& key : remote.levelKeys) {
        auto it = byName.find(key);
        if (it == byName.end()) {
            engine::Log::Warning("There is no level defined with key " + key);
            return;
        }
        funnelled.push_back(it->second);
    }
    Levels = std::move(funnelled);
}

void LevelManager::LoadLevel(int levelIndex) {
    // A negative counter (only the debug panel can set one) plays the first level.
    if (levelIndex < 0) levelIndex = 0;
    if (levelIndex < static_cast<int>(Levels.size()))
        LoadLevel(Levels[levelIndex]);
    else
        LoadRepeatLevel();
}

void LevelManager::LoadLevel(LevelPtr levelData) {
    ClearLoadedLevel();
    LoadLevelWithData(std::move(levelData));
}

void LevelManager::ClearLoadedLevel() {
    if (!LevelIsLoaded()) return;
    std::vector<engine::SceneObject*> children;
    for (engine::Transform* c : GetTransform().Children()) children.push_back(&c->Owner());
    for (engine::SceneObject* c : children) GetWorld().DestroyNow(*c);
    _activeLevelData.reset();
#ifdef __GLIBC__
    // A level is thousands of objects; give the freed pages back before the next one is made, so a
    // long play's resident memory stays where one level puts it instead of creeping with each reload.
    malloc_trim(0);
#endif
}

void LevelManager::LoadLevelWithData(LevelPtr levelData) {
    _activeLevelData = std::move(levelData);
    const LevelData* level = _activeLevelData.get();
    if (level && !level->levelTemplate.Empty() &&
        !engine::Instantiate(GetWorld(), level->levelTemplate, &GetTransform()))
        ReportMissingContent(*level);
    if (auto* actions = ActionManager::Instance()) actions->OnNewLevelLoaded.Raise();
}

void LevelManager::ReportMissingContent(const LevelData& level) {
    // The template's own error line (logged once, when the file was first read) names only the
    // template; this one names the level file that refers to it, on every load of that level.
    const std::string& templ = level.levelTemplate.path;
    std::error_code ec;
    const bool exists = std::filesystem::is_regular_file(engine::Paths::Asset(templ), ec);
    const std::string place = level.levelTemplate.namedAt.empty() ? "level " + level.levelName()
                                                                   : level.levelTemplate.namedAt;
    engine::Log::Error(place + ": the level template " + templ + " " +
                       (exists ? "could not be made (its own error line says why)" : "was not found") +
                       "; the level is loaded without content");
}

void LevelManager::LoadRepeatLevel() {
    const int n = static_cast<int>(Levels.size());
    if (n == 0) {
        engine::Log::Error(kNoLevels);
        return;
    }
    const int r = RemoteConfig::Instance() ? RemoteConfig::Instance()->GetInt("repeatStartLevelIndex", -1) : -1;
    if (r >= 0 && r < n) {
        int offset = (CurrentLevelCounter() - n) % (n - r);
        if (offset < 0) offset += n - r;  // only reachable when called directly below the end of the list
        LoadLevel(Levels[r + offset]);
        return;
    }
    const int last = LastRandomLevelIndex();
    if (last >= 0 && !LastRandomLevelWon()) {
        LoadLevel(last);
        return;
    }
    std::vector<int> candidates;
    for (int i = 0; i < n; ++i)
        if (i != last) candidates.push_back(i);
    if (candidates.empty()) candidates.push_back(0);
    const int chosen = candidates[engine::Random::Range(0, static_cast<int>(candidates.size()))];
    LoadLevel(chosen);
    SetLastRandomLevelIndex(chosen);
    SetLastRandomLevelWon(false);
}

void LevelManager::GameWin() {
    if (LastRandomLevelIndex() >= 0) SetLastRandomLevelWon(true);
}

}  // namespace Managers

ENGINE_TYPE(Managers::LevelManager, "Managers.LevelManager") {
    using L = Managers::LevelManager;
    t.Field("AutoLoad", &L::AutoLoad).Field("Levels", &L::Levels).Field("AllLevels", &L::AllLevels);
    t.Operation("LoadRepeatLevel", &L::LoadRepeatLevel).Operation("ClearLoadedLevel", &L::ClearLoadedLevel);
    t.Operation("RetrieveRemoteFunnel", &L::RetrieveRemoteFunnel).Operation("GameWin", &L::GameWin);
    t.Operation("LoadLevel", static_cast<void (L::*)(int)>(&L::LoadLevel));
}
