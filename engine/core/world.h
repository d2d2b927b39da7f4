#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace engine {

/// One running game: its scenes, clocks, routines, services and the frame loop.
///
/// The frame (Frame()):
///  1. InputPhase listeners (window or script events, fingers, keys; queued work from other threads)
///  2. the clocks advance (scaled delta = unscaled delta x time scale, capped)
///  3. pending OnFirstFrame hooks
///  4. physics, once per whole physics step in the accumulated scaled time: OnPhysicsStep, routines
///     waiting a physics step, then PhysicsSimulationPhase listeners (the physics world steps and
///     delivers contacts)
///  5. OnFrame, then routines waiting a frame, seconds or a condition
///  6. TweenPhase listeners
///  7. OnAfterFrame
///  8. end-of-frame destruction, then EndOfFramePhase listeners (scene loads and unloads)
///  9. RenderPhase listeners
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world most recently created and not yet destroyed (the game has one; tests make their own).
    static World* Current();

    Time& GetTime() { return _time; }
    const Time& GetTime() const { return _time; }

    /// Runs one frame whose unscaled length is `unscaledDelta` seconds.
    void Frame(double unscaledDelta);

    // --- scenes ----------------------------------------------------------------------------------
    Scene& CreateScene(const std::string& name, int buildIndex = -1);
    /// Destroys every object of the scene at once and removes it.
    void UnloadScene(Scene& scene);
    /// Loaded scenes in load order (the persistent scene, once made, is last).
    std::vector<Scene*> Scenes() const;
    Scene* ActiveScene() const { return _activeScene; }
    void SetActiveScene(Scene* scene);
    /// The scene that objects kept across scene loads move to.
    Scene& PersistentScene();
    /// Moves a root object (and its children) to the persistent scene.
    void KeepAcrossLoads(SceneObject& object);
    /// Restarts TimeSinceSceneLoad; the scene manager calls it when a scene becomes active by loading.
    void MarkSceneLoaded() { _time._sceneLoadTime = _time._gameTime; }

    // --- objects ---------------------------------------------------------------------------------
    /// A new active object in `scene` (the active scene when null) under `parent` (kept in the parent's scene).
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr, Scene* scene = nullptr);
    /// Destroys at the end of the frame, or after `delay` seconds of game time.
    void Destroy(SceneObject& object, float delay = 0);
    void Destroy(Component& component, float delay = 0);
    /// Destroys at once: hooks run now and the object can no longer be found; memory is released at the
    /// end of the frame, so a component may destroy its own object from its own hook.
    void DestroyNow(SceneObject& object);
    void DestroyNow(Component& component);

    /// Every live object of the loaded scenes, scenes in load order, objects in creation order.
    void ForEachObject(const std::function<void(SceneObject&)>& fn) const;
    /// First component of type T on an object active in the hierarchy (any when includeInactive).
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        T* found = nullptr;
        ForEachObjectUntil([&](SceneObject& o) {
            if (!includeInactive && !o.ActiveInHierarchy()) return false;
            for (auto& c : o.Components()) {
                if (c->IsDestroyed() || (!includeInactive && !c->Enabled())) continue;
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    found = t;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEachObject([&](SceneObject& o) {
            if (!includeInactive && !o.ActiveInHierarchy()) return;
            for (auto& c : o.Components()) {
                if (c->IsDestroyed() || (!includeInactive && !c->Enabled())) continue;
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
            }
        });
        return out;
    }
    /// First object with that name in the loaded scenes (active or not); null when absent.
    SceneObject* FindObject(const std::string& name) const;
    std::vector<SceneObject*> FindObjectsWithTag(const std::string& tag) const;

    /// Delays OnCreated / OnEnabled of everything added while the batch is open until it closes, so a
    /// whole scene or template exists, with its fields set, before the first hook runs. Batches nest.
    class CreationBatch {
    public:
        explicit CreationBatch(World& w) : _w(w) { ++_w._batchDepth; }
        ~CreationBatch();
        CreationBatch(const CreationBatch&) = delete;
        CreationBatch& operator=(const CreationBatch&) = delete;

    private:
        World& _w;
    };

    // --- services --------------------------------------------------------------------------------
    /// The world's one instance of a module service (physics world, store, scene manager...), made on
    /// first use with `T(World&)`. Services are destroyed after the scenes, newest first.
    template <class T>
    T& Service() {
        // By the address of T's type_info first: hot code asks for services every frame, and a
        // type_index hashes the type's name. A type seen through two shared libraries may have two
        // type_infos, so a miss goes by the name and then remembers this address too.
        const std::type_info* type = &typeid(T);
        if (auto hit = _serviceByTypeInfo.find(type); hit != _serviceByTypeInfo.end())
            return *static_cast<T*>(_services[hit->second].ptr.get());
        auto key = std::type_index(*type);
        auto it = _serviceIndex.find(key);
        if (it == _serviceIndex.end()) {
            auto ptr = std::shared_ptr<void>(new T(*this), [](void* p) { delete static_cast<T*>(p); });
            it = _serviceIndex.emplace(key, _services.size()).first;
            _services.push_back({key, std::move(ptr)});
        }
        _serviceByTypeInfo[type] = it->second;
        return *static_cast<T*>(_services[it->second].ptr.get());
    }
    template <class T>
    T* FindService() const {
        auto it = _serviceIndex.find(std::type_index(typeid(T)));
        return it == _serviceIndex.end() ? nullptr : static_cast<T*>(_services[it->second].ptr.get());
    }

    // --- phases of the frame (see above) -----------------------------------------------------------
    Event<> InputPhase;
    Event<> PhysicsSimulationPhase;
    Event<> TweenPhase;
    Event<> EndOfFramePhase;
    Event<> RenderPhase;

    /// Runs `fn` on the main thread at the start of the next frame; safe from any thread.
    void PostToMainThread(std::function<void()> fn);

    /// Writers of the `--report` summary; each adds its members to the object.
    std::vector<std::function<void(nlohmann::json&)>> reportWriters;

    /// Quits the loop at the end of the current frame (the app driver reads it).
    void RequestQuit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }

    /// Number of components currently receiving hooks (for statistics).
    std::size_t LiveComponentCount() const { return _liveCount; }
    /// Physics steps run since start.
    std::int64_t PhysicsStepCount() const { return _physicsSteps; }

    // --- internal, for SceneObject / Component / Routine -------------------------------------------
    void UpdateActivity(Component& c);
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutinesOf(Component& owner);
    bool Batching() const { return _batchDepth > 0; }
    void AdoptIntoScene(SceneObject& object, Scene& scene);

private:
    struct ServiceSlot {
        std::type_index key;
        std::shared_ptr<void> ptr;
    };
    struct DelayedDestroy {
        std::shared_ptr<Liveness> target;
        double at;
    };

    void ForEachObjectUntil(const std::function<bool(SceneObject&)>& fn) const;
    void RunFirstFrames();
    void RunPhysicsStep();
    /// Calls `hook` on the live components whose class overrides it, in the order they became live.
    void RunHook(StepHook which, void (Component::*hook)());
    void ResumeRoutines(bool physicsPhase);
    void Resume(const std::shared_ptr<detail::RoutineState>& state);
    void ProcessDestruction();
    void CompactLists();
    void DestroyObjectNow(SceneObject& object, bool detach);
    void FinishDestroy(SceneObject& object, bool detach);
    void DestroyComponentNow(Component& component);
    void AddLive(Component& c);
    void RemoveLive(Component& c);
    void DrainMainThreadQueue();

    Time _time;
    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene* _activeScene = nullptr;
    Scene* _persistentScene = nullptr;

    /// Live components that take one per-step hook, in the order they became live; a component that
    /// leaves is nulled in place and the list compacted once it is half empty.
    struct HookList {
        std::vector<Component*> items;
        std::size_t count = 0;
    };
    static constexpr int kHookLists = 3;  // physics step, frame, after frame (bit i of StepHook)
    HookList _hookLists[kHookLists];
    std::size_t _liveCount = 0;
    // Raw pointers, so a handle renewed by the pool keeps its place; destroyed entries are purged
    // before their memory is released at the end of the frame.
    std::vector<Component*> _firstFramePending;
    std::vector<Ref<Component>> _batchPending;
    int _batchDepth = 0;

    std::vector<std::shared_ptr<detail::RoutineState>> _routines;
    std::uint64_t _nextRoutineId = 1;
    std::int64_t _physicsSteps = 0;

    std::vector<DelayedDestroy> _delayedDestroy;
    std::vector<std::unique_ptr<SceneObject>> _graveyard;
    std::vector<std::unique_ptr<Component>> _componentGraveyard;

    std::vector<ServiceSlot> _services;
    std::unordered_map<std::type_index, std::size_t> _serviceIndex;
    std::unordered_map<const std::type_info*, std::size_t> _serviceByTypeInfo;  // the same, by address

    struct MainThreadQueue;
    std::unique_ptr<MainThreadQueue> _mainQueue;

    bool _needsCompaction = false;
    bool _quitRequested = false;
    World* _previousCurrent = nullptr;
};

}  // namespace engine
