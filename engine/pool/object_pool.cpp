#include "engine/pool/object_pool.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/pool/ipoolable.h"
#include "engine/scene/instantiate.h"

namespace engine::pool {

namespace {
// Slack for float frame lengths summed in double, as the world's delayed destruction uses.
constexpr double kSlack = 1e-6;

SceneObject* InstantiateCopy(World& world, const TemplateRef& templ, Vec3 position, Quat rotation, Transform* parent) {
    return Instantiate(world, templ, position, rotation, parent);
}

// Only the root and its components get fresh handles: that is what other systems hold (an enemy, its
// health), and references inside the copy to its children (often authored in the template) stay good.
void RenewHandles(SceneObject& object) {
    object.RenewHandle();
    for (auto& c : object.Components()) c->RenewHandle();
}

void Notify(SceneObject& object, void (IPoolable::*hook)()) {
    // Collected first: a listener may change the hierarchy or destroy parts of it.
    std::vector<Ref<IPoolable>> targets;
    for (IPoolable* p : object.GetComponentsInChildren<IPoolable>(true)) targets.emplace_back(p);
    for (auto& t : targets)
        if (IPoolable* p = t.Get()) (p->*hook)();
}
}  // namespace

ObjectPool::ObjectPool(World& world) : _world(world), _factory(InstantiateCopy) {
    _endOfFrame = world.EndOfFramePhase.Connect([this] { ProcessPending(); });
}

ObjectPool::~ObjectPool() { _endOfFrame.Disconnect(); }

void ObjectPool::SetFactory(Factory factory) { _factory = factory ? std::move(factory) : Factory(InstantiateCopy); }

ObjectPool::Entry* ObjectPool::Find(const SceneObject& object) {
    auto it = _entries.find(&object);
    if (it == _entries.end()) return nullptr;
    // The map is keyed by address; a destroyed copy's address may since hold another object.
    if (it->second.object.Get() != &object) {
        _entries.erase(it);
        return nullptr;
    }
    return &it->second;
}

const ObjectPool::Entry* ObjectPool::Find(const SceneObject& object) const {
    auto it = _entries.find(&object);
    return (it != _entries.end() && it->second.object.Get() == &object) ? &it->second : nullptr;
}

bool ObjectPool::IsPooled(const SceneObject& object) const { return Find(object) != nullptr; }

std::size_t ObjectPool::FreeCount(const TemplateRef& templ) const {
    auto it = _free.find(templ.path);
    if (it == _free.end()) return 0;
    std::size_t n = 0;
    for (SceneObject* p : it->second) {
        auto e = _entries.find(p);
        if (e != _entries.end() && e->second.object.Get() == p && e->second.free && e->second.templ == templ.path &&
            !p->IsDestroying())
            ++n;
    }
    return n;
}

SceneObject* ObjectPool::TakeFree(const std::string& templ) {
    auto it = _free.find(templ);
    if (it == _free.end()) return nullptr;
    auto& list = it->second;
    const std::int64_t frame = _world.GetTime().FrameCount();
    for (std::size_t i = list.size(); i-- > 0;) {
        SceneObject* p = list[i];
        Entry* e = Find(*p);  // never dereferences p unless the entry proves it alive
        if (!e || !e->free || e->templ != templ || p->IsDestroying()) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A copy given back this frame waits for the next one: its components may still have their
        // first-frame hook queued, which a renewed handle would lose.
        if (e->freeSince >= frame) continue;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return p;
    }
    return nullptr;
}

void ObjectPool::Place(SceneObject& object, Vec3 position, Quat rotation, Transform* parent) {
    Transform& t = object.GetTransform();
    t.SetParent(parent, false);
    Scene* scene = parent ? &parent->Owner().GetScene() : _world.ActiveScene();
    if (scene && &object.GetScene() != scene) _world.AdoptIntoScene(object, *scene);
    t.SetPositionAndRotation(position, rotation);
}

SceneObject* ObjectPool::Make(const TemplateRef& templ, Vec3 position, Quat rotation, Transform* parent) {
    ForgetStale();
    SceneObject* o = _factory(_world, templ, position, rotation, parent);
    if (!o) return nullptr;
    _entries[o] = Entry{Ref<SceneObject>(o), templ.path, false, 0};
    if (!o->ActiveSelf()) o->SetActive(true);
    return o;
}

SceneObject* ObjectPool::Spawn(const TemplateRef& templ, Vec3 position, Quat rotation, Transform* parent) {
    SceneObject* o = TakeFree(templ.path);
    if (o) {
        Place(*o, position, rotation, parent);
        RenewHandles(*o);
        Entry& e = _entries[o];
        e.object.Reset(o);
        e.free = false;
        o->SetActive(true);
    } else {
        o = Make(templ, position, rotation, parent);
        if (!o) return nullptr;
    }
    Notify(*o, &IPoolable::OnSpawned);
    return o;
}

void ObjectPool::Despawn(SceneObject& object, float delay) {
    if (object.IsDestroyed()) return;
    if (!Find(object)) {
        _world.Destroy(object, delay);
        return;
    }
    if (object.IsDestroying()) return;
    if (delay > 0) {
        _pending.push_back({Ref<SceneObject>(&object), _world.GetTime().GameTimeExact() + delay});
        return;
    }
    DespawnNow(object);
}

void ObjectPool::DespawnNow(SceneObject& object) {
    Entry* e = Find(object);
    if (!e || e->free || object.IsDestroying()) return;
    e->free = true;
    e->freeSince = _world.GetTime().FrameCount();
    const std::string templ = e->templ;
    Ref<SceneObject> ref(&object);
    Notify(object, &IPoolable::OnDespawned);
    if (!ref || object.IsDestroying()) return;
    object.SetActive(false);
    object.GetTransform().SetParent(nullptr, true);
    _free[templ].push_back(&object);
}

void ObjectPool::ProcessPending() {
    if (_pending.empty()) return;
    const double now = _world.GetTime().GameTimeExact();
    std::vector<PendingDespawn> due;
    std::vector<PendingDespawn> waiting;
    for (auto& p : _pending) {
        if (!p.object) continue;  // gone, or handed out again since
        (now + kSlack >= p.at ? due : waiting).push_back(std::move(p));
    }
    _pending = std::move(waiting);
    // Despawn hooks may ask for more delayed despawns; those land in _pending.
    for (auto& p : due)
        if (SceneObject* o = p.object.Get()) DespawnNow(*o);
}

void ObjectPool::ForgetStale() {
    if (_entries.size() < 2 * _entriesAtLastPurge + 16) return;
    std::erase_if(_entries, [](const auto& kv) { return kv.second.object.Get() != kv.first; });
    for (auto& [templ, list] : _free)
        std::erase_if(list, [this](SceneObject* p) { return _entries.find(p) == _entries.end(); });
    _entriesAtLastPurge = _entries.size();
}

int ObjectPool::Prewarm(const TemplateRef& templ, int count) {
    if (count <= 0) return 0;
    // Copies made under an inactive holder never become active, so none of their hooks run until
    // they are first handed out.
    SceneObject& holder = _world.CreateObject("PoolPrewarm");
    holder.SetActive(false);
    int made = 0;
    for (; made < count; ++made) {
        ForgetStale();
        SceneObject* o = _factory(_world, templ, Vec3(0), Quat(1, 0, 0, 0), &holder.GetTransform());
        if (!o) break;
        o->SetActive(false);
        o->GetTransform().SetParent(nullptr, false);
        _entries[o] = Entry{Ref<SceneObject>(o), templ.path, true, _world.GetTime().FrameCount() - 1};
        _free[templ.path].push_back(o);
    }
    _world.DestroyNow(holder);
    return made;
}

}  // namespace engine::pool
