#pragma once
#include <string>
#include <typeinfo>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace Helpers {

/// Base of every manager: one registered instance per type, found by Instance / Request / ForceRequest.
/// A component registers itself at creation; a second live one of the same type removes itself at once
/// (its object stays). The registered instance is a Ref, so a destroyed manager reads as none.
template <class T>
class Singleton : public engine::Component {
public:
    /// The registered instance; when none, searches the loaded scenes for the first active T and
    /// registers it (none when the search finds nothing; the next call searches again).
    static T* Instance() {
        if (!_instance)
            if (engine::World* w = engine::World::Current()) _instance.Reset(w->FindFirst<T>());
        return _instance.Get();
    }

    /// The registered instance without searching; a warning when there is none.
    static T* Request() {
        if (!_instance) engine::Log::Warning("There is no instance of " + SimpleName() + " in the scene");
        return _instance.Get();
    }

    /// The registered instance, made on a new object named with the type's full name when there is none.
    static T* ForceRequest() {
        if (!_instance) {
            engine::World* w = engine::World::Current();
            if (!w) return nullptr;
            engine::SceneObject& o = w->CreateObject(FullName());
            T* made = o.AddComponent<T>();
            if (!_instance) _instance.Reset(made);  // its OnCreated normally registered it already
        }
        return _instance.Get();
    }

    /// Registered without searching, and without the warning of Request.
    static bool Exists() { return static_cast<bool>(_instance); }

    static std::string FullName() {
        const engine::TypeInfo* info = engine::TypeRegistry::Find<T>();
        return info ? info->name : typeid(T).name();
    }
    static std::string SimpleName() {
        const engine::TypeInfo* info = engine::TypeRegistry::Find<T>();
        return info ? info->simpleName : typeid(T).name();
    }

    /// Runs the registration; subclasses that override it call it first and stop when it answers false.
    void OnCreated() override { RegisterInstance(); }

protected:
    /// Registers this component, or removes it at once when another live instance is registered.
    /// False when it was removed.
    bool RegisterInstance() {
        T* self = static_cast<T*>(this);
        if (!_instance) {
            _instance.Reset(self);
            return true;
        }
        if (_instance.Get() == self) return true;
        GetWorld().DestroyNow(*this);
        return false;
    }

private:
    static inline engine::Ref<T> _instance;
};

}  // namespace Helpers
