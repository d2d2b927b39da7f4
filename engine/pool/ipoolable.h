#pragma once

namespace engine::pool {

/// Implemented by components that want to hear when the ObjectPool hands their object out and takes
/// it back. Both run on every such component of the object and of its children (inactive ones too),
/// in hierarchy order: the object's own components first, then each child's, depth first.
class IPoolable {
public:
    virtual ~IPoolable() = default;
    /// After the object has been placed and activated (OnCreated / OnEnabled have run).
    virtual void OnSpawned() {}
    /// Before the object is deactivated and put away.
    virtual void OnDespawned() {}
};

}  // namespace engine::pool
