#include "engine/tween/tween_index.h"

#include <algorithm>

#include "engine/tween/tween_core.h"

namespace engine::tween::detail {

namespace {
template <class Map, class Key>
void Insert(Map& map, const Key& key, TweenCore& core) {
    std::vector<TweenCore*>& list = map[key];
    // Ids and targets are mostly set right after creation, so this is nearly always the end.
    auto byCreation = [](TweenCore* a, TweenCore* b) { return a->Serial() < b->Serial(); };
    list.insert(std::upper_bound(list.begin(), list.end(), &core, byCreation), &core);
}

template <class Map, class Key>
void Erase(Map& map, const Key& key, TweenCore& core) {
    auto it = map.find(key);
    if (it == map.end()) return;
    std::erase(it->second, &core);
    if (it->second.empty()) map.erase(it);
}

template <class Map, class Key>
const std::vector<TweenCore*>* Find(const Map& map, const Key& key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}
}  // namespace

void TweenIndex::Add(TweenCore& core) {
    if (!core.Id().IsNone()) Insert(_byId, core.Id(), core);
    if (const Object* key = core.TargetKey()) Insert(_byTarget, key, core);
}

void TweenIndex::Remove(TweenCore& core) {
    if (!core.Id().IsNone()) Erase(_byId, core.Id(), core);
    if (const Object* key = core.TargetKey()) Erase(_byTarget, key, core);
}

const std::vector<TweenCore*>* TweenIndex::WithId(const TweenId& id) const {
    return id.IsNone() ? nullptr : Find(_byId, id);
}

const std::vector<TweenCore*>* TweenIndex::WithTarget(const Object& target) const { return Find(_byTarget, &target); }

}  // namespace engine::tween::detail
