#pragma once
#include <unordered_map>
#include <vector>

#include <btBulletCollisionCommon.h>

namespace engine::physics {

/// Bullet's hashed pair cache that also keeps each proxy's partners, so that a proxy leaving the
/// broadphase removes its own pairs rather than walking every pair of the world, which the stock cache
/// does each time. Pooled objects (bullets above all) leave and rejoin the world many times a frame.
/// Internal to the physics module.
class IndexedPairCache : public btHashedOverlappingPairCache {
public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
    void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1, btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

private:
    void Unlink(btBroadphaseProxy* from, btBroadphaseProxy* partner);

    std::unordered_map<const btBroadphaseProxy*, std::vector<btBroadphaseProxy*>> _partners;
};

}  // namespace engine::physics
