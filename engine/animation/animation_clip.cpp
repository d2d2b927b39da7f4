#include "engine/animation/animation_clip.h"

#include <algorithm>

#include "engine/core/type_registry.h"

namespace engine::animation {
namespace {

bool ReadVector(const nlohmann::json& j, Vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!j[i].is_number()) return false;
        out[static_cast<int>(i)] = j[i].get<float>();
    }
    return true;
}

bool ReadRotation(const nlohmann::json& j, Quat& out) {
    Vec3 euler;
    if (ReadVector(j, euler)) {
        out = math::FromEuler(euler);
        return true;
    }
    if (!j.is_array() || j.size() != 4) return false;
    for (const auto& v : j)
        if (!v.is_number()) return false;
    Quat q(j[3].get<float>(), j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
    if (glm::length(q) < 1e-6f) return false;
    out = glm::normalize(q);
    return true;
}

/// [[time, value], ...] into a curve; on a fault, an error line and an empty curve.
template <class T, class ReadFn>
void ReadCurve(const nlohmann::json& j, KeyframeCurve<T>& curve, ReadFn read, const char* expected,
               const FieldContext& ctx) {
    if (!j.is_array() || j.empty()) return ctx.Error("expected an array of [time, value] keys");
    for (std::size_t i = 0; i < j.size(); ++i) {
        const auto& key = j[i];
        T value;
        if (!key.is_array() || key.size() != 2 || !key[0].is_number() || !read(key[1], value)) {
            curve = {};
            return ctx.At(i).Error(std::string("expected [time, ") + expected + "]");
        }
        float t = key[0].get<float>();
        if (!curve.times.empty() && t < curve.times.back()) {
            curve = {};
            return ctx.At(i).Error("keys must be in ascending time");
        }
        curve.times.push_back(t);
        curve.values.push_back(value);
    }
}

void ReadTrack(const std::string& path, const nlohmann::json& j, const FieldContext& ctx, AnimationClip& clip) {
    if (!j.is_object()) return ctx.Error("expected an object with \"position\", \"rotation\" or \"scale\"");
    ClipTrack track;
    track.path = path;
    track.jsonPath = ctx.path;
    for (const auto& [key, value] : j.items()) {
        if (key == "position")
            ReadCurve(value, track.position, ReadVector, "[x, y, z]", ctx.At(key));
        else if (key == "rotation")
            ReadCurve(value, track.rotation, ReadRotation, "Euler degrees [x, y, z] or quaternion [x, y, z, w]",
                      ctx.At(key));
        else if (key == "scale")
            ReadCurve(value, track.scale, ReadVector, "[x, y, z]", ctx.At(key));
        else
            ctx.At(key).Error("unknown member (expected \"position\", \"rotation\" or \"scale\")");
    }
    if (!track.position.Empty() || !track.rotation.Empty() || !track.scale.Empty())
        clip.tracks.push_back(std::move(track));
}

bool AnyTypeHasOperation(const std::string& name) {
    for (const TypeInfo* type : TypeRegistry::All())
        for (const auto& op : type->operations)
            if (op.name == name) return true;
    return false;
}

void ReadEvent(const nlohmann::json& j, const FieldContext& ctx, AnimationClip& clip) {
    if (!j.is_object() || !j.contains("time") || !j["time"].is_number() || !j.contains("operation") ||
        !j["operation"].is_string())
        return ctx.Error("an event needs a \"time\" and an \"operation\"");
    for (const auto& [key, value] : j.items())
        if (key != "time" && key != "operation" && key != "component" && key != "argument")
            ctx.At(key).Error("unknown member");
    ClipEvent e;
    e.time = j["time"].get<float>();
    e.operation = j["operation"].get<std::string>();
    e.file = clip.file;
    e.jsonPath = ctx.path;
    if (e.time < 0 || e.time > clip.length)
        return ctx.At("time").Error("outside the clip (0.." + std::to_string(clip.length) + ")");
    if (j.contains("argument")) e.argument = j["argument"];
    if (j.contains("component")) {
        const auto& c = j["component"];
        e.component = c.is_string() ? TypeRegistry::Find(c.get<std::string>()) : nullptr;
        if (!e.component) return ctx.At("component").Error("unknown component type " + c.dump());
        void* none = nullptr;
        if (!e.component->FindOperation(e.operation, none))
            return ctx.At("operation").Error(e.component->name + " has no operation '" + e.operation + "'");
    } else if (!AnyTypeHasOperation(e.operation)) {
        return ctx.At("operation").Error("no registered type has an operation '" + e.operation + "'");
    }
    clip.events.push_back(std::move(e));
}

}  // namespace

std::shared_ptr<const AnimationClip> AnimationClip::Parse(const std::string& file, const nlohmann::json& j) {
    FieldContext ctx;
    ctx.file = file;
    if (!j.is_object()) {
        ctx.Error("expected an object with \"length\"");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    clip->file = file;
    if (!j.contains("length") || !j["length"].is_number() || j["length"].get<float>() <= 0) {
        ctx.At("length").Error("expected a length in seconds above 0");
        return nullptr;
    }
    clip->length = j["length"].get<float>();
    for (const auto& [key, value] : j.items()) {
        if (key == "length") continue;
        if (key == "loop") {
            if (value.is_boolean())
                clip->loop = value.get<bool>();
            else
                ctx.At(key).Error("expected true or false");
        } else if (key == "tracks") {
            if (!value.is_object()) {
                ctx.At(key).Error("expected an object of child path -> track");
                continue;
            }
            for (const auto& [path, track] : value.items()) ReadTrack(path, track, ctx.At(key).At(path), *clip);
        } else if (key == "events") {
            if (!value.is_array()) {
                ctx.At(key).Error("expected an array of events");
                continue;
            }
            for (std::size_t i = 0; i < value.size(); ++i) ReadEvent(value[i], ctx.At(key).At(i), *clip);
        } else {
            ctx.At(key).Error("unknown member");
        }
    }
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    return clip;
}

}  // namespace engine::animation
