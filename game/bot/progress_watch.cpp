#include "game/bot/progress_watch.h"

#include <algorithm>

namespace Vortanix::Bot {

void ProgressWatch::Begin(double now, const Sight& sight) {
    _watching = true;
    _progressAt = now;
    _onCarSince = sight.targetOnCar ? now : -1;
    _alive = sight.alive;
    _health = sight.enemyHealth;
    _nearest = sight.targetDistance;
}

bool ProgressWatch::Stalled(double now, const Sight& sight) {
    if (sight.alive <= 0 || sight.alive > _limits.fewEnemies) {
        _watching = false;
        return false;
    }
    if (!_watching) {
        Begin(now, sight);
        return false;
    }
    const bool killed = sight.alive < _alive;
    // A new enemy (the next wave's first) is a new hunt, not progress on this one.
    if (killed || sight.alive > _alive || sight.enemyHealth < _health - _limits.damage) {
        Begin(now, sight);
        return false;
    }
    // Regeneration raises the mark; a slow burn counts once it adds up.
    _health = std::max(_health, sight.enemyHealth);
    if (sight.targetOnCar) {
        // Nearness means nothing while the target sits on the car: only hurting it counts.
        if (_onCarSince < 0) _onCarSince = now;
    } else {
        _onCarSince = -1;
        if (sight.targetDistance < _nearest - _limits.closerDistance) {
            _nearest = sight.targetDistance;
            _progressAt = now;
        }
    }
    const bool stalled = now - _progressAt >= _limits.stallSeconds ||
                         (_onCarSince >= 0 && now - _onCarSince >= _limits.onCarSeconds);
    if (stalled) _watching = false;
    return stalled;
}

}  // namespace Vortanix::Bot
