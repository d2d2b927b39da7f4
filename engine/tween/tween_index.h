#pragma once
// Internal: the manager's look-up of its tweens by id and by target, so that Kill, Complete and
// IsTweening reach only the tweens they name rather than walking every running tween. Each list
// keeps creation order, the order in which the manager runs callbacks.
#include <unordered_map>
#include <vector>

#include "engine/tween/tween_id.h"

namespace engine {
class Object;
}

namespace engine::tween::detail {

class TweenCore;

class TweenIndex {
public:
    /// Lists `core` under its id and its target, those it has.
    void Add(TweenCore& core);
    /// Takes `core` out of the lists of its present id and target.
    void Remove(TweenCore& core);
    /// The same for the id alone or the target alone, for a change of one of them.
    void AddId(TweenCore& core);
    void RemoveId(TweenCore& core);
    void AddTarget(TweenCore& core);
    void RemoveTarget(TweenCore& core);
    /// The tweens listed under this id, or under this target object, in creation order; null or empty
    /// when none.
    /// They are candidates (a target listed by address may be gone and its address used again):
    /// callers check each one.
    const std::vector<TweenCore*>* WithId(const TweenId& id) const;
    const std::vector<TweenCore*>* WithTarget(const Object& target) const;

private:
    struct IdHash {
        std::size_t operator()(const TweenId& id) const { return id.Hash(); }
    };
    std::unordered_map<TweenId, std::vector<TweenCore*>, IdHash> _byId;
    std::unordered_map<const Object*, std::vector<TweenCore*>> _byTarget;
    // Lists left empty and kept for reuse, in each map.
    std::size_t _emptyIdLists = 0;
    std::size_t _emptyTargetLists = 0;
};

}  // namespace engine::tween::detail
