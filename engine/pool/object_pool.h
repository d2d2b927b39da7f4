#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/asset_refs.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class SceneObject;
class Transform;
class World;
}  // namespace engine

namespace engine::pool {

/// Reuses copies of templates (`world.Service<ObjectPool>()`). A despawned copy is deactivated and
/// kept in its scene; the next Spawn of the same template hands it out again instead of making a new
/// copy. Pooled copies belong to the scene they were made in: when it unloads they go with it and the
/// pool forgets them.
///
/// Each time a kept copy is handed out again, the handles of the copy (its objects and components)
/// are renewed, so every Ref taken before reads as empty: a stale reference never reaches a recycled
/// object. That includes Refs the copy holds to its own parts; components that keep such references
/// take them again in OnSpawned.
class ObjectPool {
public:
    /// Makes a new copy; by default engine::Instantiate.
    using Factory = std::function<SceneObject*(World&, const TemplateRef&, Vec3 position, Quat rotation, Transform* parent)>;

    explicit ObjectPool(World& world);
    ~ObjectPool();
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    /// An active copy of `templ` at the world `position` and `rotation`, under `parent` (in the parent's
    /// scene) or at the root of the active scene: a kept copy when one was despawned in an earlier
    /// frame, else a new one. IPoolable::OnSpawned runs on it. Null (after the factory's error line)
    /// when no copy can be made.
    SceneObject* Spawn(const TemplateRef& templ, Vec3 position, Quat rotation, Transform* parent = nullptr);

    /// Gives a copy back, at once or after `delay` seconds of game time: IPoolable::OnDespawned runs,
    /// then the object is deactivated and moved to the root of its scene. An object the pool did not
    /// make is destroyed instead (World::Destroy, with the same delay). Despawning a copy that is
    /// already back, or despawning again, changes nothing; a delayed despawn of a copy that has been
    /// handed out again since is dropped.
    void Despawn(SceneObject& object, float delay = 0);

    /// Makes `count` inactive copies of `templ` in the active scene, ready to be handed out; their
    /// OnCreated runs when they are first spawned. Returns how many were made.
    int Prewarm(const TemplateRef& templ, int count);

    /// Whether the pool made this object (handed out or kept).
    bool IsPooled(const SceneObject& object) const;
    /// Kept copies of `templ` waiting to be handed out.
    std::size_t FreeCount(const TemplateRef& templ) const;

    /// Replaces the factory (tests, tools); an empty function restores engine::Instantiate.
    void SetFactory(Factory factory);

private:
    struct Entry {
        Ref<SceneObject> object;
        std::string templ;
        bool free = false;
        std::int64_t freeSince = 0;  // frame of the despawn
    };
    struct PendingDespawn {
        Ref<SceneObject> object;
        double at;
    };

    Entry* Find(const SceneObject& object);
    const Entry* Find(const SceneObject& object) const;
    SceneObject* TakeFree(const std::string& templ);
    SceneObject* Make(const TemplateRef& templ, Vec3 position, Quat rotation, Transform* parent);
    void Place(SceneObject& object, Vec3 position, Quat rotation, Transform* parent);
    void DespawnNow(SceneObject& object);
    void ProcessPending();
    void ForgetStale();

    World& _world;
    Factory _factory;
    std::unordered_map<const SceneObject*, Entry> _entries;
    std::unordered_map<std::string, std::vector<SceneObject*>> _free;
    std::vector<PendingDespawn> _pending;
    std::size_t _entriesAtLastPurge = 0;
    Connection _endOfFrame;
};

}  // namespace engine::pool
