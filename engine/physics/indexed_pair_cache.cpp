#include "engine/physics/indexed_pair_cache.h"

#include <algorithm>

namespace engine::physics {

btBroadphasePair* IndexedPairCache::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
    const int before = getNumOverlappingPairs();
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
    // The broadphase adds pairs it already holds every step; only a new one grows the cache.
    if (pair && getNumOverlappingPairs() > before) {
        _partners[proxy0].push_back(proxy1);
        _partners[proxy1].push_back(proxy0);
    }
    return pair;
}

void* IndexedPairCache::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                             btDispatcher* dispatcher) {
    const int before = getNumOverlappingPairs();
    void* userData = btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
    if (getNumOverlappingPairs() < before) {
        Unlink(proxy0, proxy1);
        Unlink(proxy1, proxy0);
    }
    return userData;
}

void IndexedPairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto it = _partners.find(proxy);
    if (it == _partners.end()) return;
    const std::vector<btBroadphaseProxy*> partners = it->second;  // emptied as the pairs go
    for (btBroadphaseProxy* partner : partners) removeOverlappingPair(proxy, partner, dispatcher);
}

void IndexedPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto it = _partners.find(proxy);
    if (it == _partners.end()) return;
    for (btBroadphaseProxy* partner : it->second)
        if (btBroadphasePair* pair = findPair(proxy, partner)) cleanOverlappingPair(*pair, dispatcher);
}

void IndexedPairCache::Unlink(btBroadphaseProxy* from, btBroadphaseProxy* partner) {
    auto it = _partners.find(from);
    if (it == _partners.end()) return;
    std::vector<btBroadphaseProxy*>& list = it->second;
    auto at = std::find(list.begin(), list.end(), partner);
    if (at != list.end()) {
        *at = list.back();
        list.pop_back();
    }
    if (list.empty()) _partners.erase(it);
}

}  // namespace engine::physics
