#pragma once

namespace Vortanix::Audio {

/// The rising pitch of quick successive pick-ups: each one within `chainSeconds` of the last plays
/// `step` higher than it, up to `maxPitch`; a pause starts again at 1.
class CoinChain {
public:
    CoinChain(float chainSeconds, float step, float maxPitch)
        : _chainSeconds(chainSeconds), _step(step), _maxPitch(maxPitch) {}

    /// Pitch of a pick-up at `now` (seconds, any steady clock).
    float Next(double now);

private:
    float _chainSeconds;
    float _step;
    float _maxPitch;
    int _length = 0;
    double _last = -1e9;
};

}  // namespace Vortanix::Audio
