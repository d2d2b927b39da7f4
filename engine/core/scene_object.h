#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;
class World;
struct TypeInfo;

/// A named thing in a scene: a transform, a tag, a layer, an active flag and ordered components.
/// Created and owned by a Scene (World::CreateObject); never deleted by hand.
class SceneObject : public Object {
public:
    SceneObject(World& world, Scene& scene, std::string name);
    ~SceneObject() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    /// Layer index 0..31 (names in the project settings).
    int Layer() const { return _layer; }
    void SetLayer(int layer) { _layer = (layer < 0 || layer > 31) ? 0 : layer; }
    /// Marked as part of the static level (navigation mesh sources and the like).
    bool IsStatic() const { return _static; }
    void SetStatic(bool s) { _static = s; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    /// Activating raises OnEnabled (and OnCreated the first time) on the enabled components of this object
    /// and its children that become active; deactivating raises OnDisabled and ends their routines.
    void SetActive(bool active);
    /// True from Destroy (delayed or not) until the object is gone.
    bool IsDestroying() const { return _destroyPending; }
    bool IsDestroyed() const { return _destroyed; }

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    Scene& GetScene() const { return *_scene; }
    World& GetWorld() const { return _world; }

    /// Adds a component; its OnCreated runs at once when the object is active (else on first activation).
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto c = MakeComponent<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c), nullptr);
        return raw;
    }
    /// Adds a component of a registered type; null when the type has no factory.
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (!c->_destroyed)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (!c->_destroyed)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// On self, then children depth first (any depth); inactive objects only with includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        _transform.Walk([&](const Transform& t) {
            const SceneObject& o = t.Owner();
            if (!includeInactive && !o._activeInHierarchy) return WalkStep::SkipChildren;
            found = o.GetComponent<T>();
            return found ? WalkStep::Stop : WalkStep::Into;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    /// On self, then each parent in turn.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &_transform; t; t = t->Parent())
            if (T* c = t->Owner().GetComponent<T>()) return c;
        return nullptr;
    }
    /// Components in the order they were added (destroyed ones are skipped by the finders above).
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }
    /// Whether any of Components() overrides a contact hook (kept as they come and go, so the physics
    /// need not walk the components of every collider in every contact to find out).
    bool HasContactListeners() const { return !_contactListeners.empty(); }
    /// Those of Components() that override a contact hook, in the same order (contact delivery walks
    /// these rather than every component of the object for every pair in every step).
    const std::vector<Component*>& ContactListeners() const { return _contactListeners; }
    /// Whether any of ContactListeners() overrides that hook (until a destroyed one leaves the list,
    /// its hooks still count: delivery passes over it all the same).
    bool HasContactHook(ContactHook hook) const { return _contactHooks & static_cast<std::uint8_t>(hook); }

    /// Internal: called when the parent changed, so active-in-hierarchy may differ.
    void OnHierarchyActivityMayHaveChanged(bool wasActiveInHierarchy);

private:
    friend class World;
    friend class Scene;
    friend class Component;

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        _transform.Walk([&](const Transform& t) {
            const SceneObject& o = t.Owner();
            if (!includeInactive && !o._activeInHierarchy) return WalkStep::SkipChildren;
            for (auto& c : o._components)
                if (!c->_destroyed)
                    if (auto* k = dynamic_cast<T*>(c.get())) out.push_back(k);
            return WalkStep::Into;
        });
    }
    void Attach(std::unique_ptr<Component> component, const TypeInfo* type);
    void RefreshActivity();
    /// Updates this object's own active-in-hierarchy flag and hooks; true when it changed.
    bool RefreshOwnActivity();

    World& _world;
    Scene* _scene;
    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _static = false;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroyPending = false;
    bool _destroyed = false;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<Component*> _contactListeners;  // those of _components that override a contact hook
    std::uint8_t _contactHooks = 0;             // the hooks they override, together
};

template <class T>
T* Component::GetComponent() const {
    return Owner().GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return Owner().GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return Owner().GetComponentInParent<T>();
}

}  // namespace engine
