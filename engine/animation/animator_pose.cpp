#include "engine/animation/animator_pose.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine::animation {
namespace {

/// Weighted sums of one bone's sampled channels within one layer.
struct BoneSum {
    Vec3 position{0};
    Vec4 rotation{0};  // x, y, z, w, each sample turned to the bind rotation's side
    Vec3 scale{0};
    float positionWeight = 0, rotationWeight = 0, scaleWeight = 0;
};

// Scratch shared by every animator: no allocation per frame once the largest controller was seen.
std::vector<BoneSum> gSums;
std::vector<BonePose> gMix;

Vec4 AsVec4(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Quat AsQuat(const Vec4& v) {
    const float len = glm::length(v);
    return len > 1e-6f ? Quat(v.w / len, v.x / len, v.y / len, v.z / len) : Quat(1, 0, 0, 0);
}

Quat Nlerp(const Quat& a, const Quat& b, float t) {
    const Quat c = glm::dot(a, b) < 0 ? -b : b;
    return AsQuat(AsVec4(a) + (AsVec4(c) - AsVec4(a)) * t);
}

}  // namespace

void AnimatorPose::SumClip(const AnimatorController& c, const ControllerLayer& layer, const ActiveClip& active) const {
    const ControllerClip& use = c.clips[static_cast<std::size_t>(active.clip)];
    const auto& tracks = use.clip->tracks;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const int b = use.trackBone[i];
        if (!layer.Moves(b)) continue;
        const ClipTrack& track = tracks[i];
        BoneSum& sum = gSums[static_cast<std::size_t>(b)];
        const float w = active.weight;
        if (!track.position.Empty()) {
            sum.position += track.position.Sample(active.time) * w;
            sum.positionWeight += w;
        }
        if (!track.rotation.Empty()) {
            Quat q = track.rotation.Sample(active.time);
            // Summed on the side of the bind rotation, so opposite signs of one rotation do not cancel.
            if (glm::dot(q, _bones[static_cast<std::size_t>(b)].bind.rotation) < 0) q = -q;
            sum.rotation += AsVec4(q) * w;
            sum.rotationWeight += w;
        }
        if (!track.scale.Empty()) {
            sum.scale += track.scale.Sample(active.time) * w;
            sum.scaleWeight += w;
        }
    }
}

void AnimatorPose::Bind(SceneObject& owner, const AnimatorController& c) {
    _bones.assign(c.bones.size(), Bone{});
    Transform& root = owner.GetTransform();
    for (std::size_t i = 0; i < c.bones.size(); ++i) {
        const ControllerBone& cb = c.bones[i];
        Transform* t = cb.path.empty() ? &root : root.Find(cb.path);
        if (!t) {
            if (c.FirstReport("bone:" + cb.path))
                Log::Error(fmt::format("{}: {}: no child object '{}' below '{}'", cb.file, cb.jsonPath, cb.path,
                                       owner.Name()));
            continue;
        }
        Bone& bone = _bones[i];
        bone.object.Reset(&t->Owner());
        bone.bind = BonePose{t->LocalPosition(), t->LocalRotation(), t->LocalScale()};
        bone.written = bone.bind;
    }
    _bound = true;
}

void AnimatorPose::Begin() {
    gMix.resize(_bones.size());
    gSums.resize(_bones.size());
    for (std::size_t i = 0; i < _bones.size(); ++i) gMix[i] = _bones[i].bind;
}

void AnimatorPose::AddLayer(const AnimatorController& c, int layerIndex, float weight, const ActiveClips& clips) {
    const ControllerLayer& layer = c.layers[static_cast<std::size_t>(layerIndex)];
    const std::size_t n = _bones.size();
    for (std::size_t i = 0; i < n; ++i) gSums[i] = BoneSum{};
    for (int k = 0; k < clips.count; ++k) SumClip(c, layer, clips.items[k]);

    for (std::size_t i = 0; i < n; ++i) {
        const int b = static_cast<int>(i);
        if (!layer.Moves(b)) continue;
        const BoneSum& s = gSums[i];
        BonePose& mix = gMix[i];
        const BonePose& bind = _bones[i].bind;
        if (layerIndex == 0) {
            // The weights of a layer's clips sum to 1; what clips leave out comes from the bind pose.
            mix.position = s.position + bind.position * std::max(0.f, 1 - s.positionWeight);
            mix.scale = s.scale + bind.scale * std::max(0.f, 1 - s.scaleWeight);
            mix.rotation = AsQuat(s.rotation + AsVec4(bind.rotation) * std::max(0.f, 1 - s.rotationWeight));
            continue;
        }
        if (s.positionWeight > 0)
            mix.position += (s.position / s.positionWeight - mix.position) * (weight * std::min(1.f, s.positionWeight));
        if (s.scaleWeight > 0)
            mix.scale += (s.scale / s.scaleWeight - mix.scale) * (weight * std::min(1.f, s.scaleWeight));
        if (s.rotationWeight > 0)
            mix.rotation = Nlerp(mix.rotation, AsQuat(s.rotation), weight * std::min(1.f, s.rotationWeight));
    }
}

void AnimatorPose::Write(const AnimatorController& c) {
    for (std::size_t i = 0; i < _bones.size(); ++i) {
        Bone& bone = _bones[i];
        SceneObject* o = bone.object.Get();
        if (!o) continue;
        const std::uint8_t channels = c.bones[i].channels;
        const BonePose& mix = gMix[i];
        Transform& t = o->GetTransform();
        if ((channels & kPosition) && (_rewrite || mix.position != bone.written.position))
            t.SetLocalPosition(bone.written.position = mix.position);
        if ((channels & kRotation) && (_rewrite || mix.rotation != bone.written.rotation))
            t.SetLocalRotation(bone.written.rotation = mix.rotation);
        if ((channels & kScale) && (_rewrite || mix.scale != bone.written.scale))
            t.SetLocalScale(bone.written.scale = mix.scale);
    }
    _rewrite = false;
}

}  // namespace engine::animation
