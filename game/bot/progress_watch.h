#pragma once

namespace Vortanix::Bot {

/// Tells when the hunt for the last few enemies has stalled, the way a player notices that nothing has
/// happened for a while: no kill, no damage dealt, the target no nearer than it has been, or the target
/// sitting under or against the car without taking damage. A stalled car drives off and comes back.
class ProgressWatch {
public:
    /// What the player sees at one look.
    struct Sight {
        int alive = 0;               ///< enemies still standing
        float enemyHealth = 0;       ///< their health summed (it drops when the car hurts one)
        float targetDistance = 0;    ///< world units on the ground to the nearest of them
        bool targetOnCar = false;    ///< that one is under or against the car
    };
    struct Limits {
        int fewEnemies = 3;           ///< the watch looks only while no more than this many are left
        float stallSeconds = 8;       ///< seconds without progress that count as stalled
        float onCarSeconds = 2;       ///< seconds the target may sit on the car unhurt
        float closerDistance = 2;     ///< world units nearer than the nearest so far that count as progress
        float damage = 0.5f;          ///< health the enemies must lose to count as hurt
    };

    explicit ProgressWatch(Limits limits) : _limits(limits) {}

    /// Takes one look at `now` (seconds); true when the car has stalled. The watch then starts afresh,
    /// as it does after `Restart` and while more than `fewEnemies` are left.
    bool Stalled(double now, const Sight& sight);
    /// Forgets what it has seen; the next look starts a new watch (after a getaway, a new level).
    void Restart() { _watching = false; }

private:
    void Begin(double now, const Sight& sight);

    Limits _limits;
    bool _watching = false;
    double _progressAt = 0;  // last look with progress
    double _onCarSince = -1; // the target has sat on the car unhurt since then, -1 while it does not
    int _alive = 0;
    float _health = 0;
    float _nearest = 0;
};

}  // namespace Vortanix::Bot
