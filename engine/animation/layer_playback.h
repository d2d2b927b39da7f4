#pragma once
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/animation/parameter_value.h"

namespace engine::animation {

/// A clip a layer plays this frame: its weight within the layer and where it is.
struct ActiveClip {
    int clip = 0;      ///< index into the controller's clips
    float weight = 0;  ///< the weights of a layer's active clips sum to 1
    float time = 0;    ///< seconds into the clip, wrapped (looping) or held at the end
};

/// The up-to-four clips of one layer: two states while cross-fading, two clips of a 1-D blend each.
struct ActiveClips {
    ActiveClip items[4];
    int count = 0;
};

/// Where one layer of one animator is: its state, the time in it, and the cross-fade from the state
/// before. Time in a state is counted in loops of it ("normalised"), so the clips of a blend stay in
/// step whatever their lengths.
class LayerPlayback {
public:
    /// Back to the layer's default state at its start.
    void Reset(const ControllerLayer& layer);

    int State() const { return _current.state; }
    bool Fading() const { return _fading; }

    /// Moves `dt` seconds on: state times, the cross-fade, then the first transition of the current
    /// state whose conditions hold (its triggers are consumed). When `events` is given, the events of
    /// every clip with weight that playback passed are appended (an event once per pass of its time).
    void Advance(const AnimatorController& c, const ControllerLayer& layer, std::vector<ParameterValue>& params,
                 float dt, std::vector<const ClipEvent*>* events);

    /// The clips to sample now and their weights.
    ActiveClips Clips(const AnimatorController& c, const ControllerLayer& layer,
                      const std::vector<ParameterValue>& params) const;

private:
    struct Playhead {
        int state = -1;
        double time = 0;    ///< loops of the state since it started
        bool fresh = true;  ///< not advanced yet: its start time still counts as passed
    };

    static double StateLength(const AnimatorController& c, const ControllerState& s,
                              const std::vector<ParameterValue>& params);
    static void AddClips(const AnimatorController& c, const ControllerState& s,
                         const std::vector<ParameterValue>& params, double time, float weight, ActiveClips& out);

    Playhead _current;
    Playhead _previous;  ///< the state faded out of, while _fading
    bool _fading = false;
    float _fadeElapsed = 0;
    float _fadeDuration = 0;
};

/// How many of the times `at`, `at + period`, `at + 2 period`, ... (only `at` when period <= 0) lie in
/// (from, to], or in [from, to] when `includeFrom`.
int TimesPassed(double from, double to, double at, double period, bool includeFrom);

}  // namespace engine::animation
