#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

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

/// The per-step hooks the world keeps a call list for (bits of a mask).
enum class StepHook : std::uint8_t { PhysicsStep = 1, Frame = 2, AfterFrame = 4 };
inline constexpr std::uint8_t kAllStepHooks = 7;

/// The trigger and collision hooks (bits of a mask), so contact delivery can pass over a component
/// that leaves the one at hand at its empty default.
enum class ContactHook : std::uint8_t {
    TriggerEnter = 1,
    TriggerStay = 2,
    TriggerExit = 4,
    CollisionEnter = 8,
    CollisionStay = 16,
    CollisionExit = 32,
};
inline constexpr std::uint8_t kAllContactHooks = 63;

/// Base of everything attached to a scene object. The world calls the hooks below; all are empty by
/// default. Hooks run on the main thread in a stable order (the order components became active).
/// OnPhysicsStep, OnFrame and OnAfterFrame reach only the components whose class overrides them (see
/// MakeComponent), so a crowd of components that need none of them costs nothing per step.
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

    /// Whether the world calls this component's `hook` each step (its class overrides it).
    bool HasStepHook(StepHook hook) const { return _stepHooks & static_cast<std::uint8_t>(hook); }
    /// Whether its class overrides any trigger or collision hook, so contact delivery can pass over
    /// the (many) components that would only run the empty defaults.
    bool ListensToContacts() const { return _contactHooks != 0; }
    /// Whether its class overrides that contact hook.
    bool HasContactHook(ContactHook hook) const { return _contactHooks & static_cast<std::uint8_t>(hook); }

private:
    friend class SceneObject;
    friend class World;
    template <class T, class... A>
    friend std::unique_ptr<T> MakeComponent(A&&... args);

    SceneObject* _owner = nullptr;
    std::uint8_t _stepHooks = kAllStepHooks;  // made some other way than MakeComponent: called on all
    std::uint8_t _contactHooks = kAllContactHooks;  // likewise
    int _stepHookIndex[3] = {-1, -1, -1};     // place in each of the world's hook lists
    const TypeInfo* _type = nullptr;
    bool _enabled = true;
    bool _created = false;
    bool _live = false;  // OnEnabled ran and it is in the world's hook lists it takes
    bool _firstFrameDone = false;
    bool _firstFramePending = false;
    bool _destroyPending = false;
    bool _destroyed = false;
};

namespace detail {

/// True unless `&T::hook` names Component's own empty hook. A hook that is not public in T (an override
/// under private:) cannot be named here, and counts as overridden.
#define ENGINE_OVERRIDES_HOOK(hook)                                                                   \
    template <class T>                                                                                \
    constexpr bool Overrides##hook() {                                                                \
        if constexpr (requires { &T::hook; })                                                         \
            return !std::is_same_v<decltype(&T::hook), void (Component::*)()>;                        \
        else                                                                                          \
            return true;                                                                              \
    }
ENGINE_OVERRIDES_HOOK(OnPhysicsStep)
ENGINE_OVERRIDES_HOOK(OnFrame)
ENGINE_OVERRIDES_HOOK(OnAfterFrame)
#undef ENGINE_OVERRIDES_HOOK

/// Same test for a contact hook, which takes the other side as `Arg`.
#define ENGINE_OVERRIDES_CONTACT_HOOK(hook, Arg)                                                      \
    template <class T>                                                                                \
    constexpr bool Overrides##hook() {                                                                \
        if constexpr (requires { &T::hook; })                                                         \
            return !std::is_same_v<decltype(&T::hook), void (Component::*)(Arg)>;                     \
        else                                                                                          \
            return true;                                                                              \
    }
ENGINE_OVERRIDES_CONTACT_HOOK(OnTriggerEnter, physics::Collider&)
ENGINE_OVERRIDES_CONTACT_HOOK(OnTriggerStay, physics::Collider&)
ENGINE_OVERRIDES_CONTACT_HOOK(OnTriggerExit, physics::Collider&)
ENGINE_OVERRIDES_CONTACT_HOOK(OnCollisionEnter, const physics::Collision&)
ENGINE_OVERRIDES_CONTACT_HOOK(OnCollisionStay, const physics::Collision&)
ENGINE_OVERRIDES_CONTACT_HOOK(OnCollisionExit, const physics::Collision&)
#undef ENGINE_OVERRIDES_CONTACT_HOOK

template <class T>
constexpr std::uint8_t ContactHooksOf() {
    auto bit = [](bool overrides, ContactHook hook) { return overrides ? static_cast<std::uint8_t>(hook) : 0; };
    return bit(OverridesOnTriggerEnter<T>(), ContactHook::TriggerEnter) |
           bit(OverridesOnTriggerStay<T>(), ContactHook::TriggerStay) |
           bit(OverridesOnTriggerExit<T>(), ContactHook::TriggerExit) |
           bit(OverridesOnCollisionEnter<T>(), ContactHook::CollisionEnter) |
           bit(OverridesOnCollisionStay<T>(), ContactHook::CollisionStay) |
           bit(OverridesOnCollisionExit<T>(), ContactHook::CollisionExit);
}

template <class T>
constexpr std::uint8_t StepHooksOf() {
    return (OverridesOnPhysicsStep<T>() ? static_cast<std::uint8_t>(StepHook::PhysicsStep) : 0) |
           (OverridesOnFrame<T>() ? static_cast<std::uint8_t>(StepHook::Frame) : 0) |
           (OverridesOnAfterFrame<T>() ? static_cast<std::uint8_t>(StepHook::AfterFrame) : 0);
}

}  // namespace detail

/// Makes a component of exactly type T (not yet attached), noting which per-step and contact hooks T
/// overrides. SceneObject::AddComponent and the type registry make components this way.
template <class T, class... A>
std::unique_ptr<T> MakeComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    c->_stepHooks = detail::StepHooksOf<T>();
    c->_contactHooks = detail::ContactHooksOf<T>();
    return c;
}

}  // namespace engine
