#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace engine::animation {

struct AnimatorRuntime;
enum class ParameterKind;

/// An animation state machine on one object. It runs a controller file (see animator_controller.h
/// for the format, animation_clip.h for clips): named parameters, layers of states that play clips or
/// 1-D blends of clips, and transitions between states on parameter conditions, cross-fading over
/// their blend time. Every frame, after every component's OnFrame (so parameters set this frame count
/// this frame), it advances its layers, writes the local position / rotation / scale of the child
/// objects the clips name by path (only the values that changed), then fires the clip events that
/// playback passed: a registered operation called on the components of the animator's object, once
/// per pass over the event's time (also when one frame steps over it, or over the loop's end). Events
/// of a layer fire only while its weight is above 0.
/// Disabled, the pose freezes; enabled again, it resumes where it stopped. Root motion is not
/// extracted: a clip that moves the object itself ("" path) simply moves it.
/// Parameter ids are StringToHash(name): compute them once and pass ids each frame.
class Animator : public Component {
public:
    // --- scene fields ----------------------------------------------------------------------------
    std::string controller;  ///< asset path of the controller JSON ("animation/person.controller.json")
    float speed = 1;         ///< playback speed multiplier of every layer [Limits: >= 0]

    Animator();
    ~Animator() override;

    /// Stable id of a parameter name (the same in every run and on every machine).
    static int StringToHash(std::string_view name);

    // --- parameters ------------------------------------------------------------------------------
    /// Setting a parameter the controller does not declare (or of another kind) logs one warning per
    /// name and changes nothing.
    void SetFloat(int id, float v);
    void SetFloat(std::string_view name, float v);
    void SetInteger(int id, int v);
    void SetInteger(std::string_view name, int v);
    void SetBool(int id, bool v);
    void SetBool(std::string_view name, bool v);
    /// A trigger stays set until a transition consumes it (or ResetTrigger).
    void SetTrigger(int id);
    void SetTrigger(std::string_view name);
    void ResetTrigger(int id);
    /// Current values; 0 / false for unknown ids.
    float GetFloat(int id) const;
    int GetInteger(int id) const;
    bool GetBool(int id) const;

    // --- layers ----------------------------------------------------------------------------------
    /// [Limits: 0..1] Weight of a layer over the layers below it (layer 0 is always fully applied).
    void SetLayerWeight(int layerIndex, float weight);
    float GetLayerWeight(int layerIndex) const;
    /// Name of the state a layer is in (the destination while a transition blends); "" when none.
    std::string CurrentStateName(int layerIndex = 0) const;

    // --- update rate ------------------------------------------------------------------------------
    /// [Limits: >= 1] Frames between two updates. Above 1 the animator advances only every that many
    /// frames, by all the game time since its last update, and holds its pose in between; clip events
    /// passed meanwhile fire at that update. Meant for characters far from the camera. Animators with
    /// the same interval take turns (each has its own starting frame), so their work spreads evenly
    /// over the frames. 1 (the default) updates every frame.
    void SetUpdateInterval(int frames);
    int UpdateInterval() const;

    // --- hooks -----------------------------------------------------------------------------------
    void OnCreated() override;
    void OnEnabled() override;
    void OnAfterFrame() override;

private:
    /// Loads the controller when not loaded yet; false when there is none.
    bool EnsureLoaded();
    /// Index of a parameter of that kind, or -1 after a warning (once per controller and name).
    int ParameterIndex(int id, ParameterKind kind, std::string_view name);
    void FireEvents();

    std::unique_ptr<AnimatorRuntime> _runtime;
};

}  // namespace engine::animation
