#include "engine/animation/animation_library.h"

#include "engine/assets/asset_database.h"
#include "engine/core/world.h"

namespace engine::animation {

AnimationLibrary::AnimationLibrary(World& world) : _assets(world.Service<AssetDatabase>()) {}

std::shared_ptr<const AnimatorController> AnimationLibrary::Controller(const std::string& path) {
    if (auto it = _controllers.find(path); it != _controllers.end()) return it->second;
    std::shared_ptr<const AnimatorController> controller;
    if (auto json = _assets.Json(path))
        controller = AnimatorController::Parse(path, *json, [this](const std::string& clip) { return Clip(clip); });
    _controllers[path] = controller;
    return controller;
}

std::shared_ptr<const AnimationClip> AnimationLibrary::Clip(const std::string& path) {
    if (auto it = _clips.find(path); it != _clips.end()) return it->second;
    std::shared_ptr<const AnimationClip> clip;
    if (auto json = _assets.Json(path)) clip = AnimationClip::Parse(path, *json);
    _clips[path] = clip;
    return clip;
}

}  // namespace engine::animation
