#include "engine/animation/animator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "engine/animation/animation_library.h"
#include "engine/animation/animator_pose.h"
#include "engine/animation/layer_playback.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

ENGINE_TYPE(engine::animation::Animator, "Animator") {
    using engine::animation::Animator;
    t.Field("controller", &Animator::controller);
    t.Field("speed", &Animator::speed);
}

namespace engine::animation {

/// Everything an animator keeps between frames.
struct AnimatorRuntime {
    bool loadTried = false;
    bool warnedNoController = false;
    std::shared_ptr<const AnimatorController> controller;
    std::vector<ParameterValue> params;
    std::vector<LayerPlayback> layers;
    std::vector<float> weights;
    AnimatorPose pose;
    std::vector<const ClipEvent*> events;  // passed this frame, fired after the pose is written
    int updateInterval = 1;
    int turn = 0;          // this animator's frame among every updateInterval frames
    float heldTime = 0;    // game time not yet played, while updates are skipped
};

namespace {

const char* KindName(ParameterKind kind) {
    switch (kind) {
        case ParameterKind::Float:
            return "float";
        case ParameterKind::Int:
            return "int";
        case ParameterKind::Bool:
            return "bool";
        case ParameterKind::Trigger:
            return "trigger";
    }
    return "?";
}

/// Names given to StringToHash, so a warning about an id can name its parameter.
std::unordered_map<int, std::string>& HashedNames() {
    static std::unordered_map<int, std::string> names;
    return names;
}

}  // namespace

Animator::Animator() : _runtime(std::make_unique<AnimatorRuntime>()) {}
Animator::~Animator() = default;

int Animator::StringToHash(std::string_view name) {
    // FNV-1a: the same in every run and on every machine, unlike std::hash.
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    const int id = static_cast<int>(h);
    HashedNames().try_emplace(id, name);
    return id;
}

bool Animator::EnsureLoaded() {
    AnimatorRuntime& r = *_runtime;
    if (r.controller) return true;
    if (r.loadTried) return false;
    if (controller.empty()) {
        // Fields may still be set from code after the component was added; try again later.
        return false;
    }
    r.loadTried = true;
    r.controller = GetWorld().Service<AnimationLibrary>().Controller(controller);
    if (!r.controller) return false;
    const AnimatorController& c = *r.controller;
    r.params.assign(c.parameters.size(), ParameterValue{});
    for (std::size_t i = 0; i < c.parameters.size(); ++i) {
        const ControllerParameter& p = c.parameters[i];
        r.params[i] = ParameterValue{p.defaultFloat, p.defaultInt, p.defaultBool};
    }
    r.layers.assign(c.layers.size(), LayerPlayback{});
    r.weights.resize(c.layers.size());
    for (std::size_t i = 0; i < c.layers.size(); ++i) {
        r.layers[i].Reset(c.layers[i]);
        r.weights[i] = c.layers[i].weight;
    }
    return true;
}

void Animator::OnCreated() {
    _runtime->turn = GetWorld().Service<AnimationLibrary>().NextTurn();
    EnsureLoaded();
}

void Animator::OnEnabled() {
    _runtime->pose.Invalidate();
    _runtime->heldTime = 0;  // a frozen animator resumes where it stopped
}

void Animator::SetUpdateInterval(int frames) { _runtime->updateInterval = std::max(1, frames); }

int Animator::UpdateInterval() const { return _runtime->updateInterval; }

void Animator::OnAfterFrame() {
    AnimatorRuntime& r = *_runtime;
    if (!EnsureLoaded()) {
        if (controller.empty() && !r.warnedNoController) {
            r.warnedNoController = true;
            Log::Warning(fmt::format("Animator on '{}' has no controller", Owner().Name()));
        }
        return;
    }
    const Time& time = GetWorld().GetTime();
    r.heldTime += time.DeltaTime();
    if (r.updateInterval > 1 && (time.FrameCount() + r.turn) % r.updateInterval != 0) return;
    const AnimatorController& c = *r.controller;
    if (!r.pose.Bound()) r.pose.Bind(Owner(), c);
    const float dt = r.heldTime * std::max(0.f, speed);
    r.heldTime = 0;
    r.events.clear();
    r.pose.Begin();
    for (std::size_t i = 0; i < c.layers.size(); ++i) {
        const float weight = i == 0 ? 1.f : r.weights[i];
        r.layers[i].Advance(c, c.layers[i], r.params, dt, weight > 0 ? &r.events : nullptr);
        if (weight > 0) r.pose.AddLayer(c, static_cast<int>(i), weight, r.layers[i].Clips(c, c.layers[i], r.params));
    }
    r.pose.Write(c);
    if (!r.events.empty()) FireEvents();
}

void Animator::FireEvents() {
    // An operation may disable or destroy this animator, or add components: work on a copy, by index.
    const std::vector<const ClipEvent*> events = _runtime->events;
    const std::shared_ptr<const AnimatorController> keep = _runtime->controller;
    Ref<Animator> self(this);
    for (const ClipEvent* e : events) {
        if (!self || IsDestroyed()) return;
        SceneObject& owner = Owner();
        bool called = false;
        for (std::size_t i = 0; i < owner.Components().size(); ++i) {
            Component* comp = owner.Components()[i].get();
            if (comp->IsDestroyed()) continue;
            const TypeInfo* type = e->component ? e->component : comp->Type();
            void* target = type ? TypeRegistry::AsType(*type, *comp) : nullptr;
            const OperationInfo* op = target ? type->FindOperation(e->operation, target) : nullptr;
            if (!op) continue;
            called = true;
            if (op->arity == 1 && e->argument.is_null()) {
                if (keep->FirstReport("argument:" + e->file + e->jsonPath + e->operation))
                    Log::Error(fmt::format("{}: {}: operation '{}' of {} needs an \"argument\"", e->file, e->jsonPath,
                                           e->operation, type->name));
                continue;
            }
            op->invoke(target, e->argument);
            if (!self) return;
        }
        if (!called && keep->FirstReport("receiver:" + e->file + e->jsonPath + e->operation))
            Log::Error(fmt::format("{}: {}: no component of '{}' has operation '{}'", e->file, e->jsonPath,
                                   owner.Name(), e->operation));
    }
}

int Animator::ParameterIndex(int id, ParameterKind kind, std::string_view name) {
    if (!EnsureLoaded()) return -1;
    const AnimatorController& c = *_runtime->controller;
    int index = c.FindParameter(id);
    if (index >= 0 && c.parameters[static_cast<std::size_t>(index)].kind == kind) return index;
    std::string label = name.empty() ? fmt::format("#{}", id) : fmt::format("'{}'", name);
    if (auto it = HashedNames().find(id); name.empty() && it != HashedNames().end()) label = "'" + it->second + "'";
    if (c.FirstReport(fmt::format("param:{}:{}", KindName(kind), id)))
        Log::Warning(
            fmt::format("{}: no {} parameter {} (set on '{}')", c.file, KindName(kind), label, Owner().Name()));
    return -1;
}

void Animator::SetFloat(int id, float v) {
    if (int i = ParameterIndex(id, ParameterKind::Float, {}); i >= 0)
        _runtime->params[static_cast<std::size_t>(i)].f = v;
}
void Animator::SetFloat(std::string_view name, float v) {
    if (int i = ParameterIndex(StringToHash(name), ParameterKind::Float, name); i >= 0)
        _runtime->params[static_cast<std::size_t>(i)].f = v;
}
void Animator::SetInteger(int id, int v) {
    if (int i = ParameterIndex(id, ParameterKind::Int, {}); i >= 0) _runtime->params[static_cast<std::size_t>(i)].i = v;
}
void Animator::SetInteger(std::string_view name, int v) {
    if (int i = ParameterIndex(StringToHash(name), ParameterKind::Int, name); i >= 0)
        _runtime->params[static_cast<std::size_t>(i)].i = v;
}
void Animator::SetBool(int id, bool v) {
    if (int i = ParameterIndex(id, ParameterKind::Bool, {}); i >= 0)
        _runtime->params[static_cast<std::size_t>(i)].b = v;
}
void Animator::SetBool(std::string_view name, bool v) {
    if (int i = ParameterIndex(StringToHash(name), ParameterKind::Bool, name); i >= 0)
        _runtime->params[static_cast<std::size_t>(i)].b = v;
}
void Animator::SetTrigger(int id) {
    if (int i = ParameterIndex(id, ParameterKind::Trigger, {}); i >= 0)
        _runtime->params[static_cast<std::size_t>(i)].b = true;
}
void Animator::SetTrigger(std::string_view name) {
    if (int i = ParameterIndex(StringToHash(name), ParameterKind::Trigger, name); i >= 0)
        _runtime->params[static_cast<std::size_t>(i)].b = true;
}
void Animator::ResetTrigger(int id) {
    if (int i = ParameterIndex(id, ParameterKind::Trigger, {}); i >= 0)
        _runtime->params[static_cast<std::size_t>(i)].b = false;
}

float Animator::GetFloat(int id) const {
    const AnimatorRuntime& r = *_runtime;
    int i = r.controller ? r.controller->FindParameter(id) : -1;
    return i >= 0 ? r.params[static_cast<std::size_t>(i)].f : 0.f;
}
int Animator::GetInteger(int id) const {
    const AnimatorRuntime& r = *_runtime;
    int i = r.controller ? r.controller->FindParameter(id) : -1;
    return i >= 0 ? r.params[static_cast<std::size_t>(i)].i : 0;
}
bool Animator::GetBool(int id) const {
    const AnimatorRuntime& r = *_runtime;
    int i = r.controller ? r.controller->FindParameter(id) : -1;
    return i >= 0 && r.params[static_cast<std::size_t>(i)].b;
}

void Animator::SetLayerWeight(int layerIndex, float weight) {
    if (!EnsureLoaded()) return;
    AnimatorRuntime& r = *_runtime;
    if (layerIndex < 0 || layerIndex >= static_cast<int>(r.weights.size())) {
        if (r.controller->FirstReport(fmt::format("layer:{}", layerIndex)))
            Log::Warning(fmt::format("{}: no layer {} (set on '{}')", r.controller->file, layerIndex, Owner().Name()));
        return;
    }
    r.weights[static_cast<std::size_t>(layerIndex)] = std::clamp(weight, 0.f, 1.f);
}

float Animator::GetLayerWeight(int layerIndex) const {
    const AnimatorRuntime& r = *_runtime;
    if (layerIndex < 0 || layerIndex >= static_cast<int>(r.weights.size())) return 0;
    return layerIndex == 0 ? 1.f : r.weights[static_cast<std::size_t>(layerIndex)];
}

std::string Animator::CurrentStateName(int layerIndex) const {
    const AnimatorRuntime& r = *_runtime;
    if (!r.controller || layerIndex < 0 || layerIndex >= static_cast<int>(r.layers.size())) return {};
    int state = r.layers[static_cast<std::size_t>(layerIndex)].State();
    return state < 0 ? std::string()
                     : r.controller->layers[static_cast<std::size_t>(layerIndex)]
                           .states[static_cast<std::size_t>(state)]
                           .name;
}

}  // namespace engine::animation
