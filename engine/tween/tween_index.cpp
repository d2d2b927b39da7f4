#include "engine/tween/tween_index.h"

#include <algorithm>

#include "engine/tween/tween_core.h"

namespace engine::tween::detail {

namespace {
// Lists left empty stay for the next tween of the same id or target (a unit flashing hit after hit,
// a bar punched again) instead of being freed and made again; past this many they are swept.
constexpr std::size_t kEmptyListsKept = 1024;

template <class Map, class Key>
void Insert(Map& map, std::size_t& emptyLists, const Key& key, TweenCore& core) {
    auto [it, made] = map.try_emplace(key);
    std::vector<TweenCore*>& list = it->second;
    if (!made && list.empty()) --emptyLists;
    // Ids and targets are mostly set right after creation, so this is nearly always the end.
    auto byCreation = [](TweenCore* a, TweenCore* b) { return a->Serial() < b->Serial(); };
    list.insert(std::upper_bound(list.begin(), list.end(), &core, byCreation), &core);
}

template <class Map, class Key>
void Erase(Map& map, std::size_t& emptyLists, const Key& key, TweenCore& core) {
    auto it = map.find(key);
    if (it == map.end()) return;
    std::vector<TweenCore*>& list = it->second;
    const std::size_t before = list.size();
    std::erase(list, &core);
    if (before == 0 || !list.empty()) return;
    if (++emptyLists <= kEmptyListsKept) return;
    std::erase_if(map, [](const auto& entry) { return entry.second.empty(); });
    emptyLists = 0;
}

template <class Map, class Key>
const std::vector<TweenCore*>* Find(const Map& map, const Key& key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}
}  // namespace

void TweenIndex::Add(TweenCore& core) {
    AddId(core);
    AddTarget(core);
}

void TweenIndex::Remove(TweenCore& core) {
    RemoveId(core);
    RemoveTarget(core);
}

void TweenIndex::AddId(TweenCore& core) {
    if (!core.Id().IsNone()) Insert(_byId, _emptyIdLists, core.Id(), core);
}

void TweenIndex::RemoveId(TweenCore& core) {
    if (!core.Id().IsNone()) Erase(_byId, _emptyIdLists, core.Id(), core);
}

void TweenIndex::AddTarget(TweenCore& core) {
    if (const Object* key = core.TargetKey()) Insert(_byTarget, _emptyTargetLists, key, core);
}

void TweenIndex::RemoveTarget(TweenCore& core) {
    if (const Object* key = core.TargetKey()) Erase(_byTarget, _emptyTargetLists, key, core);
}

const std::vector<TweenCore*>* TweenIndex::WithId(const TweenId& id) const {
    return id.IsNone() ? nullptr : Find(_byId, id);
}

const std::vector<TweenCore*>* TweenIndex::WithTarget(const Object& target) const { return Find(_byTarget, &target); }

}  // namespace engine::tween::detail
