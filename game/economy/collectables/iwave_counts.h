#pragma once

namespace Vortanix {

/// The wave spawner's counts that result screens count up to; the wave spawner implements it, and a
/// count-up of these kinds shows nothing in a scene without one.
class IWaveCounts {
public:
    virtual ~IWaveCounts() = default;
    /// Enemies killed in this session.
    virtual int TotalDeadCount() const = 0;
    /// The stored index of the next wave to play.
    virtual int WaveIndex() const = 0;
};

}  // namespace Vortanix
