#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator_controller.h"

namespace engine {
class AssetDatabase;
class World;
}  // namespace engine

namespace engine::animation {

/// The world's parsed controllers and clips, by asset path: each file is read (through the asset
/// database, so paths are resolved and checked like every asset) and parsed once, and every animator
/// of that controller shares the result. A file that fails is reported once and answers null from
/// then on. One per world: World::Service<AnimationLibrary>().
class AnimationLibrary {
public:
    explicit AnimationLibrary(World& world);

    /// Null (after an error line) when the file is missing or not a controller.
    std::shared_ptr<const AnimatorController> Controller(const std::string& path);
    /// Null (after an error line) when the file is missing or not a clip.
    std::shared_ptr<const AnimationClip> Clip(const std::string& path);
    /// A fresh number for each call (0, 1, 2, ...): animators that update only every few frames take
    /// their turns by it, so their work spreads evenly over the frames, the same in every run.
    int NextTurn() { return _turns++; }

private:
    AssetDatabase& _assets;
    std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> _controllers;
    std::unordered_map<std::string, std::shared_ptr<const AnimationClip>> _clips;
    int _turns = 0;
};

}  // namespace engine::animation
