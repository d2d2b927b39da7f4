#include "engine/core/world.h"

#include <algorithm>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {
namespace {
World* g_current = nullptr;
}

struct World::MainThreadQueue {
    std::mutex mutex;
    std::vector<std::function<void()>> items;
};

World::World() : _mainQueue(std::make_unique<MainThreadQueue>()) {
    _previousCurrent = g_current;
    g_current = this;
}

World::~World() {
    // Scenes go first so components can still reach services in OnDestroyed.
    std::vector<Scene*> scenes = Scenes();
    for (Scene* s : scenes) UnloadScene(*s);
    CompactLists();
    for (auto& r : _routines)
        if (r->handle) r->handle.destroy();
    _routines.clear();
    _scenes.clear();
    _graveyard.clear();
    while (!_services.empty()) _services.pop_back();
    _serviceIndex.clear();
    _serviceByTypeInfo.clear();
    if (g_current == this) g_current = _previousCurrent;
}

World* World::Current() { return g_current; }

// --- the frame ---------------------------------------------------------------------------------

void World::Frame(double unscaledDelta) {
    if (unscaledDelta < 0) unscaledDelta = 0;
    ++_time._frameCount;
    DrainMainThreadQueue();
    InputPhase.Raise();

    double scaled = std::min(unscaledDelta * _time._timeScale, static_cast<double>(_time._maximumDeltaTime));
    _time._unscaledDeltaTime = static_cast<float>(unscaledDelta);
    _time._deltaTime = static_cast<float>(scaled);
    _time._unscaledTime += unscaledDelta;
    _time._gameTime += scaled;

    RunFirstFrames();

    _time._physicsAccumulator += scaled;
    // A microsecond of slack absorbs float rounding of the step length.
    while (_time._physicsAccumulator + 1e-6 >= _time._fixedDeltaTime) {
        _time._physicsAccumulator -= _time._fixedDeltaTime;
        RunPhysicsStep();
    }

    RunFirstFrames();
    RunHook(StepHook::Frame, &Component::OnFrame);
    ResumeRoutines(false);
    TweenPhase.Raise();
    RunHook(StepHook::AfterFrame, &Component::OnAfterFrame);
    ProcessDestruction();
    EndOfFramePhase.Raise();
    CompactLists();
    RenderPhase.Raise();
}

void World::RunPhysicsStep() {
    ++_physicsSteps;
    _time._inPhysicsStep = true;
    RunFirstFrames();
    RunHook(StepHook::PhysicsStep, &Component::OnPhysicsStep);
    ResumeRoutines(true);
    PhysicsSimulationPhase.Raise();
    _time._fixedTime += _time._fixedDeltaTime;
    _time._inPhysicsStep = false;
}

void World::RunFirstFrames() {
    while (!_firstFramePending.empty()) {
        std::vector<Component*> pending;
        pending.swap(_firstFramePending);
        for (Component* c : pending) {
            if (c->_destroyed) continue;
            c->_firstFramePending = false;
            if (!c->_live || c->_firstFrameDone) continue;
            c->_firstFrameDone = true;
            c->OnFirstFrame();
        }
    }
}

namespace {
int ListOf(StepHook hook) {
    switch (hook) {
        case StepHook::PhysicsStep: return 0;
        case StepHook::Frame: return 1;
        case StepHook::AfterFrame: return 2;
    }
    return 0;
}
constexpr StepHook kListHooks[3] = {StepHook::PhysicsStep, StepHook::Frame, StepHook::AfterFrame};
}  // namespace

void World::RunHook(StepHook which, void (Component::*hook)()) {
    const std::vector<Component*>& list = _hookLists[ListOf(which)].items;
    // Components made live by a hook wait for the next pass.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c && c->_firstFrameDone) (c->*hook)();
    }
}

// --- activity ----------------------------------------------------------------------------------

void World::AddLive(Component& c) {
    for (int i = 0; i < kHookLists; ++i) {
        if (!c.HasStepHook(kListHooks[i])) continue;
        HookList& list = _hookLists[i];
        c._stepHookIndex[i] = static_cast<int>(list.items.size());
        list.items.push_back(&c);
        ++list.count;
    }
    ++_liveCount;
}

void World::RemoveLive(Component& c) {
    for (int i = 0; i < kHookLists; ++i) {
        int& at = c._stepHookIndex[i];
        if (at < 0) continue;
        HookList& list = _hookLists[i];
        if (at < static_cast<int>(list.items.size()) && list.items[at] == &c) {
            list.items[at] = nullptr;
            --list.count;
        }
        at = -1;
    }
    --_liveCount;
}

void World::UpdateActivity(Component& c) {
    if (c._destroyed || !c._owner) return;
    SceneObject& o = *c._owner;
    if (!c._created) {
        if (_batchDepth > 0) {
            _batchPending.emplace_back(&c);
            return;
        }
        if (!o.ActiveInHierarchy()) return;
        c._created = true;
        c.OnCreated();
        if (c._destroyed) return;
    }
    bool want = o.ActiveInHierarchy() && c._enabled && !c._destroyPending;
    if (want && !c._live) {
        AddLive(c);
        c._live = true;
        c.OnEnabled();
        if (!c._firstFrameDone && !c._firstFramePending && c._live) {
            c._firstFramePending = true;
            _firstFramePending.push_back(&c);
        }
    } else if (!want && c._live) {
        RemoveLive(c);
        c._live = false;
        c.OnDisabled();
    }
}

World::CreationBatch::~CreationBatch() {
    if (--_w._batchDepth > 0) return;
    std::vector<Ref<Component>> pending;
    pending.swap(_w._batchPending);
    for (auto& ref : pending)
        if (Component* c = ref.Get()) _w.UpdateActivity(*c);
}

// --- scenes and objects ------------------------------------------------------------------------

Scene& World::CreateScene(const std::string& name, int buildIndex) {
    _scenes.push_back(std::make_unique<Scene>(*this, name, buildIndex));
    Scene& s = *_scenes.back();
    if (!_activeScene) _activeScene = &s;
    return s;
}

void World::UnloadScene(Scene& scene) {
    if (!scene._loaded) return;
    for (auto& o : scene._objects)
        if (o && !o->IsDestroyed() && !o->GetTransform().Parent()) DestroyObjectNow(*o, true);
    scene._loaded = false;
    if (_persistentScene == &scene) _persistentScene = nullptr;
    if (_activeScene == &scene) {
        _activeScene = nullptr;
        for (auto& s : _scenes)
            if (s.get() != &scene && s->_loaded && s.get() != _persistentScene) {
                _activeScene = s.get();
                break;
            }
    }
}

std::vector<Scene*> World::Scenes() const {
    std::vector<Scene*> out;
    for (auto& s : _scenes)
        if (s->_loaded && s.get() != _persistentScene) out.push_back(s.get());
    if (_persistentScene && _persistentScene->_loaded) out.push_back(_persistentScene);
    return out;
}

void World::SetActiveScene(Scene* scene) {
    if (scene && scene->_loaded) _activeScene = scene;
}

Scene& World::PersistentScene() {
    if (!_persistentScene) {
        _scenes.push_back(std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1));
        _persistentScene = _scenes.back().get();
    }
    return *_persistentScene;
}

void World::KeepAcrossLoads(SceneObject& object) {
    Transform* root = object.GetTransform().Root();
    AdoptIntoScene(root->Owner(), PersistentScene());
}

void World::AdoptIntoScene(SceneObject& object, Scene& scene) {
    // The object and its descendants, parents first; each scene they leave is read once, so a big or
    // deep tree moves in one pass.
    std::vector<SceneObject*> moving;
    object.GetTransform().Walk([&](const Transform& t) {
        if (t.Owner()._scene != &scene) moving.push_back(&t.Owner());
        return WalkStep::Into;
    });
    if (moving.empty()) return;
    std::unordered_map<const SceneObject*, std::size_t> order;
    std::vector<Scene*> from;
    for (std::size_t i = 0; i < moving.size(); ++i) {
        order.emplace(moving[i], i);
        if (std::find(from.begin(), from.end(), moving[i]->_scene) == from.end()) from.push_back(moving[i]->_scene);
    }
    std::vector<std::unique_ptr<SceneObject>> slots(moving.size());
    for (Scene* f : from)
        for (auto& slot : f->_objects)
            if (slot && slot->_scene == f)
                if (auto it = order.find(slot.get()); it != order.end()) slots[it->second] = std::move(slot);
    for (std::size_t i = 0; i < moving.size(); ++i) {
        if (slots[i]) scene._objects.push_back(std::move(slots[i]));
        moving[i]->_scene = &scene;
    }
}

SceneObject& World::CreateObject(std::string name, Transform* parent, Scene* scene) {
    if (parent) scene = &parent->Owner().GetScene();
    if (!scene) scene = _activeScene;
    if (!scene) scene = &CreateScene("Untitled");
    scene->_objects.push_back(std::make_unique<SceneObject>(*this, *scene, std::move(name)));
    SceneObject& o = *scene->_objects.back();
    if (parent) o.GetTransform().SetParent(parent, false);
    return o;
}

void World::Destroy(SceneObject& object, float delay) {
    if (object._destroyed) return;
    if (delay <= 0) object._destroyPending = true;
    _delayedDestroy.push_back({object.Handle(), delay > 0 ? _time._gameTime + delay : -1.0});
}

void World::Destroy(Component& component, float delay) {
    if (component._destroyed) return;
    _delayedDestroy.push_back({component.Handle(), delay > 0 ? _time._gameTime + delay : -1.0});
}

void World::DestroyNow(SceneObject& object) { DestroyObjectNow(object, true); }
void World::DestroyNow(Component& component) { DestroyComponentNow(component); }

void World::DestroyObjectNow(SceneObject& object, bool detach) {
    // Children go before their parent, depth first, without recursion however deep the tree. Each
    // object's children are the ones it had when its destruction began.
    struct Level {
        SceneObject* object;
        bool detach;
        std::vector<Transform*> children;
        std::size_t next = 0;
    };
    std::vector<Level> stack;
    auto begin = [&stack](SceneObject& o, bool d) {
        if (o._destroyed) return;
        o._destroyPending = true;
        stack.push_back({&o, d, o.GetTransform().Children()});
    };
    begin(object, detach);
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next < level.children.size()) {
            SceneObject& child = level.children[level.next++]->Owner();
            begin(child, true);
            continue;
        }
        SceneObject& o = *level.object;
        const bool d = level.detach;
        stack.pop_back();
        FinishDestroy(o, d);
    }
}

void World::FinishDestroy(SceneObject& object, bool detach) {
    for (std::size_t i = 0; i < object._components.size(); ++i) DestroyComponentNow(*object._components[i]);
    object._destroyed = true;
    object._activeInHierarchy = false;
    if (detach) object.GetTransform().SetParent(nullptr, false);
    object.ReleaseHandle();
    _needsCompaction = true;
}

void World::DestroyComponentNow(Component& c) {
    if (c._destroyed) return;
    c._destroyPending = true;
    StopRoutinesOf(c);
    if (c._live) {
        RemoveLive(c);
        c._live = false;
        c.OnDisabled();
    }
    if (c._created) c.OnDestroyed();
    c._destroyed = true;
    c.ReleaseHandle();
    _needsCompaction = true;
}

void World::ProcessDestruction() {
    if (_delayedDestroy.empty()) return;
    std::vector<DelayedDestroy> due;
    std::vector<DelayedDestroy> later;
    for (auto& d : _delayedDestroy) (d.at <= _time._gameTime ? due : later).push_back(d);
    _delayedDestroy.swap(later);
    for (auto& d : due) {
        Object* target = d.target->target;
        if (!target) continue;
        if (auto* o = dynamic_cast<SceneObject*>(target))
            DestroyObjectNow(*o, true);
        else if (auto* c = dynamic_cast<Component*>(target))
            DestroyComponentNow(*c);
    }
}

void World::CompactLists() {
    // Finished routines release their frames.
    std::erase_if(_routines, [](const std::shared_ptr<detail::RoutineState>& r) {
        if (r->running || !(r->done || r->stopRequested)) return false;
        if (r->handle) r->handle.destroy();
        r->handle = {};
        r->done = true;
        return true;
    });
    for (int i = 0; i < kHookLists; ++i) {
        HookList& list = _hookLists[i];
        if (list.items.size() <= 64 || list.count * 2 >= list.items.size()) continue;
        std::erase(list.items, nullptr);
        for (std::size_t k = 0; k < list.items.size(); ++k) list.items[k]->_stepHookIndex[i] = static_cast<int>(k);
    }
    if (!_needsCompaction) return;
    _needsCompaction = false;
    std::erase_if(_firstFramePending, [](Component* c) { return c->_destroyed; });
    for (auto& s : _scenes) {
        for (auto& o : s->_objects) {
            if (!o) continue;
            if (o->_destroyed) {
                _graveyard.push_back(std::move(o));
                continue;
            }
            if (std::erase_if(o->_contactListeners, [](const Component* c) { return c->_destroyed; })) {
                o->_contactHooks = 0;
                for (const Component* c : o->_contactListeners) o->_contactHooks |= c->_contactHooks;
            }
            std::erase_if(o->_components, [](const std::unique_ptr<Component>& c) { return c->_destroyed; });
        }
        std::erase_if(s->_objects, [](const std::unique_ptr<SceneObject>& o) { return !o; });
    }
    _graveyard.clear();
    std::erase_if(_scenes, [this](const std::unique_ptr<Scene>& s) { return !s->_loaded && s->_objects.empty(); });
}

void World::ForEachObject(const std::function<void(SceneObject&)>& fn) const {
    ForEachObjectUntil([&](SceneObject& o) {
        fn(o);
        return false;
    });
}

void World::ForEachObjectUntil(const std::function<bool(SceneObject&)>& fn) const {
    for (Scene* s : Scenes()) {
        for (std::size_t i = 0; i < s->_objects.size(); ++i) {
            SceneObject* o = s->_objects[i].get();
            if (o && !o->_destroyed && fn(*o)) return;
        }
    }
}

SceneObject* World::FindObject(const std::string& name) const {
    SceneObject* found = nullptr;
    ForEachObjectUntil([&](SceneObject& o) {
        if (o.Name() != name) return false;
        found = &o;
        return true;
    });
    return found;
}

std::vector<SceneObject*> World::FindObjectsWithTag(const std::string& tag) const {
    std::vector<SceneObject*> out;
    ForEachObject([&](SceneObject& o) {
        if (o.ActiveInHierarchy() && o.Tag() == tag) out.push_back(&o);
    });
    return out;
}

// --- routines ----------------------------------------------------------------------------------

RoutineHandle World::StartRoutine(Component& owner, Routine routine) {
    if (!owner._owner || !owner.Owner().ActiveInHierarchy() || owner._destroyed) {
        Log::Warning("Routine could not be started because the object '" +
                     (owner._owner ? owner.Owner().Name() : std::string("?")) + "' is inactive");
        return {};
    }
    auto state = std::make_shared<detail::RoutineState>();
    state->handle = routine.Release();
    if (!state->handle) return {};
    state->owner = &owner;
    state->id = _nextRoutineId++;
    state->handle.promise().owner = &owner;
    _routines.push_back(state);
    Resume(state);
    return RoutineHandle(state);
}

void World::StopRoutinesOf(Component& owner) {
    for (auto& r : _routines)
        if (r->owner == &owner) r->stopRequested = true;
}

namespace {
void ResumeState(detail::RoutineState& state) {
    if (state.done || state.stopRequested || !state.handle) return;
    state.running = true;
    state.handle.resume();
    state.running = false;
    if (state.handle.done()) state.done = true;
}
}  // namespace

void World::Resume(const std::shared_ptr<detail::RoutineState>& state) { ResumeState(*state); }

void World::ResumeRoutines(bool physicsPhase) {
    const std::size_t n = _routines.size();
    const std::int64_t frame = _time._frameCount;
    for (std::size_t i = 0; i < n; ++i) {
        // Only CompactLists drops states from the list, so the one at i outlives its resume even when
        // the routine starts others (which may move the list); no reference count to pay per routine.
        detail::RoutineState* r = _routines[i].get();
        if (r->done || r->stopRequested || r->running) continue;
        auto& p = r->handle.promise();
        bool ready = false;
        switch (p.kind) {
            case WaitKind::PhysicsStep: ready = physicsPhase && _physicsSteps > p.afterTick; break;
            case WaitKind::Frame: ready = !physicsPhase && frame > p.afterTick; break;
            case WaitKind::GameSeconds: ready = !physicsPhase && frame > p.afterTick && _time._gameTime >= p.until; break;
            case WaitKind::RealSeconds: ready = !physicsPhase && frame > p.afterTick && _time._unscaledTime >= p.until; break;
            case WaitKind::Condition:
                ready = !physicsPhase && frame > p.afterTick && (!p.condition || p.condition());
                break;
            case WaitKind::None: ready = !physicsPhase; break;
        }
        if (ready) {
            p.kind = WaitKind::None;
            ResumeState(*r);
        }
    }
}

// --- main-thread queue -------------------------------------------------------------------------

void World::PostToMainThread(std::function<void()> fn) {
    std::lock_guard lock(_mainQueue->mutex);
    _mainQueue->items.push_back(std::move(fn));
}

void World::DrainMainThreadQueue() {
    std::vector<std::function<void()>> items;
    {
        std::lock_guard lock(_mainQueue->mutex);
        items.swap(_mainQueue->items);
    }
    for (auto& fn : items) fn();
}

}  // namespace engine
