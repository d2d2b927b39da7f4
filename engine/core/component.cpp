/*
 * Passes a component's requests on to its owner object and the owner's world, keeping only the
 * enabled flag's change here.
 */
#include "engine/core/component.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return _owner->GetTransform(); }
World& Component::GetWorld() const { return _owner->GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled || _destroyed) return;
    _enabled = enabled;
    // Without an owner only the flag changes, since there is no world to tell yet.
    if (_owner) _owner->GetWorld().UpdateActivity(*this);
}

bool Component::IsActiveAndEnabled() const { return _live; }

RoutineHandle Component::StartRoutine(Routine routine) { return GetWorld().StartRoutine(*this, std::move(routine)); }

void Component::StopAllRoutines() { GetWorld().StopRoutinesOf(*this); }

}  // namespace engine
