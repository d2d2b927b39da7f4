#include "engine/scene/scene_manager.h"

#include <exception>
#include <vector>

#include <fmt/format.h>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/object_tree_cache.h"

namespace engine {

struct SceneManager::Pending {
    enum class Kind { Single, Additive, Unload };
    struct Op {
        Kind kind;
        int buildIndex;
        std::string path;
        std::shared_ptr<SceneLoadOperation> operation;
    };
    std::vector<Op> ops;
    ScopedConnection endOfFrame;
};

namespace {

const std::vector<std::string>& BuildList(World& world) { return world.Service<AssetDatabase>().Project().buildScenes; }

bool ValidIndex(World& world, int buildIndex, const char* what) {
    const int count = static_cast<int>(BuildList(world).size());
    if (buildIndex >= 0 && buildIndex < count) return true;
    Log::Error(fmt::format("{}: build index {} is not in the build list ({} scenes)", what, buildIndex, count));
    return false;
}

}  // namespace

SceneManager::SceneManager(World& world) : _world(world), _pending(std::make_shared<Pending>()) {
    _pending->endOfFrame = _world.EndOfFramePhase.Connect([this] { ProcessPending(); });
}

void SceneManager::LoadScene(int buildIndex) {
    if (!ValidIndex(_world, buildIndex, "LoadScene")) return;
    _pending->ops.push_back({Pending::Kind::Single, buildIndex, BuildList(_world)[buildIndex], nullptr});
}

void SceneManager::LoadScene(const std::string& name) {
    int index = _world.Service<AssetDatabase>().Project().SceneIndex(name);
    if (index < 0) {
        Log::Error("LoadScene: no scene named '" + name + "' in the build list");
        return;
    }
    LoadScene(index);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAdded(int buildIndex) {
    auto op = std::make_shared<SceneLoadOperation>();
    if (!ValidIndex(_world, buildIndex, "LoadSceneAdded")) {
        op->_done = true;
        op->_progress = 1;
        return op;
    }
    _pending->ops.push_back({Pending::Kind::Additive, buildIndex, BuildList(_world)[buildIndex], op});
    return op;
}

void SceneManager::UnloadScene(int buildIndex) { _pending->ops.push_back({Pending::Kind::Unload, buildIndex, {}, nullptr}); }

void SceneManager::ReloadActiveScene() {
    Scene* active = ActiveScene();
    if (!active || active->Path().empty()) {
        Log::Error("ReloadActiveScene: no scene loaded from a file is active");
        return;
    }
    _pending->ops.push_back({Pending::Kind::Single, active->BuildIndex(), active->Path(), nullptr});
}

void SceneManager::ProcessPending() {
    // Loads asked for by hooks that run during these loads wait for the next frame's end.
    std::vector<Pending::Op> ops;
    ops.swap(_pending->ops);
    for (auto& op : ops) {
        if (op.kind == Pending::Kind::Unload) {
            Scene* scene = OpenScene(op.buildIndex);
            if (!scene) {
                Log::Error(fmt::format("UnloadScene: no open scene has build index {}", op.buildIndex));
                continue;
            }
            SceneUnloading.Raise(scene);
            _world.UnloadScene(*scene);
            continue;
        }
        Scene* loaded = LoadFile(op.path, op.buildIndex, op.kind == Pending::Kind::Additive);
        if (op.operation) {
            op.operation->_progress = 1;
            op.operation->_done = true;
            op.operation->_scene = loaded;
            op.operation->Completed.Raise(loaded);
        }
    }
}

Scene* SceneManager::LoadSceneNow(int buildIndex, bool additive) {
    if (!ValidIndex(_world, buildIndex, "LoadSceneNow")) return nullptr;
    return LoadFile(BuildList(_world)[buildIndex], buildIndex, additive);
}

Scene* SceneManager::LoadScenePathNow(const std::string& path, bool additive) {
    const auto& build = BuildList(_world);
    int index = -1;
    for (int i = 0; i < static_cast<int>(build.size()); ++i)
        if (build[i] == path) index = i;
    return LoadFile(path, index, additive);
}

Scene* SceneManager::LoadFile(const std::string& path, int buildIndex, bool additive) {
    // Read first: a missing or broken file leaves the open scenes as they are.
    auto tree = _world.Service<ObjectTreeCache>().SceneTree(path);
    if (!tree) {
        Log::Error("Scene '" + path + "' could not be loaded");
        return nullptr;
    }
    if (!additive) {
        Scene* kept = &_world.PersistentScene();
        for (Scene* open : _world.Scenes()) {
            if (open == kept) continue;
            SceneUnloading.Raise(open);
            _world.UnloadScene(*open);
        }
    }
    Scene& scene = _world.CreateScene(tree->name, buildIndex);
    scene.SetPath(path);
    if (!additive || !_world.ActiveScene()) _world.SetActiveScene(&scene);
    tree->Build(_world, &scene, nullptr);
    if (_world.ActiveScene() == &scene) _world.MarkSceneLoaded();
    SceneLoaded.Raise(&scene);
    return &scene;
}

Scene* SceneManager::ActiveScene() const { return _world.ActiveScene(); }

int SceneManager::ActiveSceneBuildIndex() const {
    Scene* s = ActiveScene();
    return s ? s->BuildIndex() : -1;
}

int SceneManager::SceneCountInBuild() const {
    return static_cast<int>(_world.Service<AssetDatabase>().Project().buildScenes.size());
}

Scene* SceneManager::OpenScene(int buildIndex) const {
    for (Scene* s : _world.Scenes())
        if (s->IsLoaded() && s->BuildIndex() == buildIndex && buildIndex >= 0) return s;
    return nullptr;
}

}  // namespace engine
