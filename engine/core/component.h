#pragma once
#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class SceneObject;
class Transform;
class World;
struct TypeInfo;

namespace physics {
class Collider;
struct Collision;
}  // namespace physics

/// Base of everything attached to a scene object. The world calls the hooks below; all are empty by
/// default. Hooks run on the main thread in a stable order (the order components became active).
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject& Owner() const { return *_owner; }
    Transform& GetTransform() const;
    World& GetWorld() const;

    bool Enabled() const { return _enabled; }
    /// Enabling an inactive component of an active object raises OnEnabled; disabling raises OnDisabled.
    void SetEnabled(bool enabled);
    /// Enabled and the object is active in the hierarchy.
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return _destroyed; }

    /// The registered type of this component, when it has one.
    const TypeInfo* Type() const { return _type; }

    /// Starts a routine owned by this component; it runs at once up to its first wait. On an inactive
    /// object nothing starts and a warning is logged.
    RoutineHandle StartRoutine(Routine routine);
    /// Ends every routine of this component.
    void StopAllRoutines();

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // --- hooks -----------------------------------------------------------------------------------
    /// Once, when the object (and the rest of its scene or template) exists and fields are set, or on the
    /// object's first activation when it starts inactive.
    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    /// Once, before the first OnFrame and the first OnPhysicsStep.
    virtual void OnFirstFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnFrame() {}
    /// Every frame after every component's OnFrame.
    virtual void OnAfterFrame() {}
    virtual void OnDestroyed() {}
    virtual void OnTriggerEnter(physics::Collider& other) {}
    virtual void OnTriggerStay(physics::Collider& other) {}
    virtual void OnTriggerExit(physics::Collider& other) {}
    virtual void OnCollisionEnter(const physics::Collision& collision) {}
    virtual void OnCollisionStay(const physics::Collision& collision) {}
    virtual void OnCollisionExit(const physics::Collision& collision) {}

private:
    friend class SceneObject;
    friend class World;

    SceneObject* _owner = nullptr;
    const TypeInfo* _type = nullptr;
    bool _enabled = true;
    bool _created = false;
    bool _live = false;  // OnEnabled ran and it is in the world's hook list
    bool _firstFrameDone = false;
    bool _firstFramePending = false;
    bool _destroyPending = false;
    bool _destroyed = false;
    int _liveIndex = -1;
};

}  // namespace engine
