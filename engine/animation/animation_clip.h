#pragma once
// Clip files: transform keyframe tracks in JSON (assets/animation/<name>.clip.json by convention).
//
//   {"length": 1.0,                  seconds [Limits: > 0]
//    "loop": true,                   wraps at the end (default false: holds the last pose)
//    "tracks": {
//      "Body/ArmR": {                path of a child object below the animator's object ("" is the object)
//        "position": [[0, [0, 1, 0]], [0.5, [0, 1.1, 0]]],        [time, [x, y, z]] local position
//        "rotation": [[0, [0, 0, 0]], [0.5, [-60, 0, 0]]],        [time, Euler degrees [x, y, z]] or
//                                                                 [time, quaternion [x, y, z, w]]
//        "scale":    [[0, [1, 1, 1]]]},                           [time, [x, y, z]] local scale
//      ...},
//    "events": [
//      {"time": 0.4,                 seconds into the clip [Limits: 0..length]
//       "operation": "DamagePlayer", a registered operation
//       "component": "HumanAI",      optional: only components of that registered type
//       "argument": 5}]}             optional: passed to an operation that takes one
//
// Every member but "length" is optional; a track gives any of its three channels, keys in ascending
// time. Values between keys are interpolated. On layer 0, a channel that one clip of a blend leaves
// out (and another animates) blends toward the pose the object had when the animator first ran; on
// later layers it keeps what the layers below set. Channels no clip of a controller animates are
// never written, so code may move those freely (the object itself, say).
// A fault (bad value, keys out of order, an event time outside the clip, an operation no registered
// type has) is an error line "<file>: <json path>: <what>"; the faulty track or event is skipped and
// the rest of the clip still plays.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/animation/keyframe_curve.h"
#include "engine/core/math.h"

namespace engine {
struct TypeInfo;
}

namespace engine::animation {

/// The keyframes of one child object.
struct ClipTrack {
    std::string path;      ///< below the animator's object; "" is the object itself
    std::string jsonPath;  ///< where the track is in its file, for error lines
    KeyframeCurve<Vec3> position;
    KeyframeCurve<Quat> rotation;
    KeyframeCurve<Vec3> scale;
};

/// A named operation called on the components of the animator's object when playback passes `time`.
struct ClipEvent {
    float time = 0;
    std::string operation;
    const TypeInfo* component = nullptr;  ///< null: any component that has the operation
    nlohmann::json argument;              ///< null: none
    std::string file;                     ///< the clip file and the event's place in it, for error lines
    std::string jsonPath;
};

/// One parsed clip file, shared read-only by every animator that plays it.
struct AnimationClip {
    std::string file;
    float length = 1;
    bool loop = false;
    std::vector<ClipTrack> tracks;
    std::vector<ClipEvent> events;  ///< ascending time

    /// Parses a clip; faults are error lines naming `file` and the JSON path. Null when the clip cannot
    /// play at all (not an object, or no valid length).
    static std::shared_ptr<const AnimationClip> Parse(const std::string& file, const nlohmann::json& j);
};

}  // namespace engine::animation
