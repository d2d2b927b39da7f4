#pragma once
// Animator-controller files: the state machine an Animator runs (assets/animation/<name>.controller.json
// by convention).
//
//   {"parameters": [
//      {"name": "_speed", "type": "float", "default": 0},      "float", "int", "bool" or "trigger";
//      {"name": "_strike", "type": "bool"}, ...],               "default" optional (0 / false)
//    "layers": [                                                layer 0 first; later layers go on top
//      {"name": "Base",
//       "weight": 1,                 0..1, default 1 (layer 0 always counts fully)
//       "mask": ["Body/ArmR"],       optional: the child paths this layer moves (each with everything
//                                    below it); without a mask the layer moves every bone of its clips
//       "defaultState": "Move",      optional: the first state when absent
//       "states": [
//         {"name": "Move",
//          "speed": 1,               optional playback speed of the state
//          "clip": "animation/walk.clip.json",                  a clip, or
//          "blend": {"parameter": "_speed",                     a 1-D blend of clips by a float parameter
//                    "motions": [{"clip": "animation/idle.clip.json", "threshold": 0},
//                                {"clip": "animation/run.clip.json", "threshold": 4}]},
//                                    (neither: an empty state that moves nothing)
//          "transitions": [
//            {"to": "Strike",
//             "duration": 0.15,      seconds of cross-fade (0: a cut)
//             "exitTime": 0.9,       optional, in loops of the state: only when playback passes it
//                                    (below 1, on every loop); without it, as soon as the conditions hold
//             "conditions": [        all must hold; a transition needs conditions or an exit time
//               {"parameter": "_speed", "mode": "greater", "value": 0.1},   float: "greater", "less"
//               {"parameter": "_mode", "mode": "equals", "value": 2},       int: "equals", "notEquals",
//                                                                           "greater", "less"
//               {"parameter": "_strike", "mode": "true"},                   bool: "true" (default), "false"
//               {"parameter": "_hit"}]}]},                                  trigger: set (consumed by
//         ...]},                                                            the transition it starts)
//      ...]}
//
// A transition starts from the state a layer is in; while it cross-fades, no other transition of
// that layer starts. Clip paths are asset paths. A fault (unknown parameter, state or clip, a bad
// value) is an error line "<file>: <json path>: <what>"; the faulty part is skipped and the rest of
// the controller still runs. A child path that the animator's object lacks is reported once, when
// an animator first runs the controller.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/animation/animation_clip.h"

namespace engine::animation {

enum class ParameterKind { Float, Int, Bool, Trigger };

struct ControllerParameter {
    std::string name;
    int id = 0;  ///< Animator::StringToHash(name)
    ParameterKind kind = ParameterKind::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionMode { Greater, Less, Equals, NotEquals, True, False, TriggerSet };

struct TransitionCondition {
    int parameter = 0;  ///< index into parameters
    ConditionMode mode = ConditionMode::True;
    float value = 0;
};

struct ControllerTransition {
    int to = 0;  ///< state index in the layer
    float duration = 0;
    float exitTime = -1;  ///< < 0: none
    std::vector<TransitionCondition> conditions;
};

struct BlendMotion {
    int clip = 0;  ///< index into the controller's clips
    float threshold = 0;
};

struct ControllerState {
    std::string name;
    float speed = 1;
    int clip = -1;                   ///< a single clip, or -1
    int blendParameter = -1;         ///< index of the float parameter of a blend, or -1
    std::vector<BlendMotion> blend;  ///< ascending threshold
    std::vector<ControllerTransition> transitions;
};

struct ControllerLayer {
    std::string name;
    float weight = 1;
    std::vector<std::uint8_t> inMask;  ///< per bone: the layer may move it (empty: every bone)
    std::vector<ControllerState> states;
    int defaultState = 0;

    bool Moves(int bone) const { return inMask.empty() || inMask[static_cast<std::size_t>(bone)]; }
};

/// Channel bits of ControllerBone::channels.
enum Channel : std::uint8_t { kPosition = 1, kRotation = 2, kScale = 4 };

/// A child path that some clip or mask of the controller names.
struct ControllerBone {
    std::string path;
    std::uint8_t channels = 0;  ///< channels some clip animates (only those are ever written)
    std::string file;           ///< where the path is first named, for error lines
    std::string jsonPath;
};

/// A clip as the controller uses it: the bone index of each of its tracks.
struct ControllerClip {
    std::shared_ptr<const AnimationClip> clip;
    std::vector<int> trackBone;
};

/// One parsed controller with its clips, shared read-only by every animator that runs it.
class AnimatorController {
public:
    using ClipLoader = std::function<std::shared_ptr<const AnimationClip>(const std::string& path)>;

    std::string file;
    std::vector<ControllerParameter> parameters;
    std::vector<ControllerBone> bones;
    std::vector<ControllerClip> clips;
    std::vector<ControllerLayer> layers;

    /// Parses a controller, loading its clips through `loadClip` (null when a clip fails). Faults are
    /// error lines naming `file` and the JSON path. Null when the file is not an object.
    static std::shared_ptr<const AnimatorController> Parse(const std::string& file, const nlohmann::json& j,
                                                           const ClipLoader& loadClip);

    /// Index of the parameter with this id, or -1.
    int FindParameter(int id) const;
    /// True the first time a key is given: lets a warning or error be logged once for all animators.
    bool FirstReport(const std::string& key) const { return _reported.insert(key).second; }

private:
    mutable std::unordered_set<std::string> _reported;
};

}  // namespace engine::animation
