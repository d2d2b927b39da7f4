#pragma once
#include <memory>
#include <string>

#include "engine/core/event.h"

namespace engine {

class Scene;
class World;

/// Progress of a scene loaded added to the open ones.
class SceneLoadOperation {
public:
    float Progress() const { return _progress; }  ///< 0..1
    bool IsDone() const { return _done; }
    Scene* Result() const { return _scene; }      ///< the loaded scene once done (null when it failed)
    Event<Scene*> Completed;

private:
    friend class SceneManager;
    float _progress = 0;
    bool _done = false;
    Scene* _scene = nullptr;
};

/// Loads scenes of the project's build list. Loads and unloads asked during a frame happen at the end of
/// that frame (never while hooks run); the *Now forms act at once (boot and tests).
/// One per world: World::Service<SceneManager>().
class SceneManager {
public:
    explicit SceneManager(World& world);

    /// Replaces every open scene (objects kept across loads stay) with the build scene, at the end of the frame.
    void LoadScene(int buildIndex);
    void LoadScene(const std::string& name);
    /// Loads the build scene beside the open ones, at the end of the frame; the handle reports progress.
    std::shared_ptr<SceneLoadOperation> LoadSceneAdded(int buildIndex);
    /// Unloads the open scene of that build index at the end of the frame.
    void UnloadScene(int buildIndex);
    /// Loads the active scene again (replacing the open ones).
    void ReloadActiveScene();

    /// At once: replaces the open scenes (single) or adds (additive); null after an error line on failure.
    Scene* LoadSceneNow(int buildIndex, bool additive = false);
    /// At once, from any scene file path under assets/ (for tests and fixtures).
    Scene* LoadScenePathNow(const std::string& path, bool additive = false);

    Scene* ActiveScene() const;
    /// Build index of the active scene, -1 when none.
    int ActiveSceneBuildIndex() const;
    int SceneCountInBuild() const;
    /// The open scene with that build index, null when it is not open.
    Scene* OpenScene(int buildIndex) const;

    /// Raised after a scene has loaded, with the scene (before its first frame).
    Event<Scene*> SceneLoaded;
    /// Raised just before a scene unloads.
    Event<Scene*> SceneUnloading;

private:
    struct Pending;
    void ProcessPending();
    /// Reads the scene file and makes its objects; `additive` keeps the open scenes.
    Scene* LoadFile(const std::string& path, int buildIndex, bool additive);
    World& _world;
    std::shared_ptr<Pending> _pending;
};

}  // namespace engine
