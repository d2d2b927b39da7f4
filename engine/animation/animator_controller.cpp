/*
 * Turns controller JSON into an AnimatorController whose parts refer to one another by index
 * instead of by name. Parse creates one ControllerReader and runs it in a fixed order: parameters,
 * then layers, then masks, because conditions and blends look up parameters, and masks need the
 * complete bone list. While layers are read, clips are loaded through the supplied loader and
 * their track paths are gathered into one bone list shared by the layers. Helpers report a fault
 * through FieldContext and then fall back or drop the faulty part, so one mistake does not end the
 * parse.
 */
#include "engine/animation/animator_controller.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>

#include "engine/animation/animator.h"
#include "engine/core/type_registry.h"

namespace engine::animation {
namespace {

/// Builds one controller: keeps the lookups that only parsing needs.
class ControllerReader {
public:
    // Both arguments are kept as references, so the controller and the loader must outlive the
    // reader. Parse keeps it on the stack for a single controller.
    ControllerReader(AnimatorController& c, const AnimatorController::ClipLoader& loadClip)
        : _c(c), _loadClip(loadClip) {}

    void ReadParameters(const nlohmann::json& j, const FieldContext& ctx);
    void ReadLayer(const nlohmann::json& j, const FieldContext& ctx);
    /// After every layer: which bones each mask covers (clips of later layers add bones too).
    void ResolveMasks();

private:
    // Gives the index into the controller's clips, or -1 when the value is not a string or the
    // clip fails to load.
    int ClipIndex(const nlohmann::json& j, const FieldContext& ctx);
    int BoneIndex(const std::string& path, const std::string& file, const std::string& jsonPath);
    bool ReadState(const nlohmann::json& j, const FieldContext& ctx, ControllerState& state);
    void ReadBlend(const nlohmann::json& j, const FieldContext& ctx, ControllerState& state);
    bool ReadTransition(const nlohmann::json& j, const FieldContext& ctx, const ControllerLayer& layer,
                        ControllerTransition& t);
    bool ReadCondition(const nlohmann::json& j, const FieldContext& ctx, TransitionCondition& cond);
    void ReadMask(const nlohmann::json& j, const FieldContext& ctx, std::vector<std::string>& out);

    AnimatorController& _c;
    const AnimatorController::ClipLoader& _loadClip;
    // Asset path to index in clips. A failed load is stored as -1, so later uses of that path
    // neither load nor report it again.
    std::unordered_map<std::string, int> _clipByPath;
    // Child path to index in bones. Clips and masks share it, so a path named by both is one bone.
    std::unordered_map<std::string, int> _boneByPath;
    std::vector<std::pair<std::size_t, std::vector<std::string>>> _maskPaths;  // layer index, paths
};

/// An error line for every member of `j` that is not one of `known` (a typo would go unnoticed).
void CheckMembers(const nlohmann::json& j, std::initializer_list<const char*> known, const FieldContext& ctx) {
    // Callers have already checked that j is an object. Unknown members are only reported; reading
    // of the known ones goes on.
    for (const auto& item : j.items()) {
        const std::string& key = item.key();  // a plain name: clang 14 cannot capture a structured binding
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; }))
            ctx.At(key).Error("unknown member");
    }
}

// A missing key gives the fallback silently, while a value of the wrong type gives it after an
// error. Ranges are left to the caller, which clamps the result.
float NumberOr(const nlohmann::json& j, const char* key, float fallback, const FieldContext& ctx) {
    if (!j.contains(key)) return fallback;
    if (j[key].is_number()) return j[key].get<float>();
    ctx.At(key).Error("expected a number");
    return fallback;
}

std::string TextOr(const nlohmann::json& j, const char* key, std::string fallback, const FieldContext& ctx) {
    if (!j.contains(key)) return fallback;
    if (j[key].is_string()) return j[key].get<std::string>();
    ctx.At(key).Error("expected a text");
    return fallback;
}

void ControllerReader::ReadParameters(const nlohmann::json& j, const FieldContext& ctx) {
    // Error is returned from a void function: it reports and leaves in one statement. The same
    // form is used in ReadBlend, ReadMask and ReadLayer.
    if (!j.is_array()) return ctx.Error("expected an array of parameters");
    for (std::size_t i = 0; i < j.size(); ++i) {
        const auto& p = j[i];
        FieldContext at = ctx.At(i);
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) {
            at.Error("a parameter needs a \"name\"");
            continue;
        }
        CheckMembers(p, {"name", "type", "default"}, at);
        ControllerParameter param;
        param.name = p["name"].get<std::string>();
        param.id = Animator::StringToHash(param.name);
        std::string type = TextOr(p, "type", "float", at);
        if (type == "float")
            param.kind = ParameterKind::Float;
        else if (type == "int")
            param.kind = ParameterKind::Int;
        else if (type == "bool")
            param.kind = ParameterKind::Bool;
        else if (type == "trigger")
            param.kind = ParameterKind::Trigger;
        else {
            // The parameter is dropped, so conditions and blends that name it will fail their own
            // lookup and report it there.
            at.At("type").Error("expected \"float\", \"int\", \"bool\" or \"trigger\"");
            continue;
        }
        // Ids must be unique because FindParameter stops at the first match. The first declaration
        // wins, and two different names that hash to the same id clash here too.
        if (_c.FindParameter(param.id) >= 0) {
            at.At("name").Error("a parameter named '" + param.name + "' (or one of the same id) is declared already");
            continue;
        }
        if (p.contains("default")) {
            const auto& d = p["default"];
            // An int default must be written as an integer and survive narrowing: 3000000000 reads
            // back as -1294967296 as an int, the two reads differ, and it is refused. A refused
            // default leaves the parameter in place with 0 or false.
            const bool ok = param.kind == ParameterKind::Float ? d.is_number()
                            : param.kind == ParameterKind::Int
                                ? (d.is_number_integer() && d.get<long long>() == d.get<int>())
                                : d.is_boolean();
            if (!ok)
                at.At("default").Error("does not fit the parameter's type");
            else if (param.kind == ParameterKind::Float)
                param.defaultFloat = d.get<float>();
            else if (param.kind == ParameterKind::Int)
                param.defaultInt = d.get<int>();
            else if (param.kind == ParameterKind::Bool)
                param.defaultBool = d.get<bool>();
        }
        _c.parameters.push_back(std::move(param));
    }
}

int ControllerReader::BoneIndex(const std::string& path, const std::string& file, const std::string& jsonPath) {
    // The size before the push is the index the new bone will get: with three bones, a new path
    // maps to 3. For a known path emplace changes nothing, so file and jsonPath keep pointing at
    // the place that named it first.
    auto [it, added] = _boneByPath.emplace(path, static_cast<int>(_c.bones.size()));
    if (added) _c.bones.push_back(ControllerBone{path, 0, file, jsonPath});
    return it->second;
}

int ControllerReader::ClipIndex(const nlohmann::json& j, const FieldContext& ctx) {
    if (!j.is_string()) {
        ctx.Error("expected the asset path of a clip");
        return -1;
    }
    const std::string path = j.get<std::string>();
    // A hit may be -1 from an earlier failure; it is passed on without a second error line.
    if (auto it = _clipByPath.find(path); it != _clipByPath.end()) return it->second;
    auto clip = _loadClip(path);
    if (!clip) {
        ctx.Error("clip '" + path + "' could not be loaded");
        _clipByPath[path] = -1;
        return -1;
    }
    ControllerClip use;
    use.clip = clip;
    // trackBone stays parallel to clip->tracks: entry k is the bone of track k. Channel bits are
    // OR-ed in, so a bone whose position is animated by one clip and rotation by another ends with
    // 1 | 2 = 3.
    for (const ClipTrack& track : clip->tracks) {
        int bone = BoneIndex(track.path, clip->file, track.jsonPath);
        auto& channels = _c.bones[static_cast<std::size_t>(bone)].channels;
        if (!track.position.Empty()) channels |= kPosition;
        if (!track.rotation.Empty()) channels |= kRotation;
        if (!track.scale.Empty()) channels |= kScale;
        use.trackBone.push_back(bone);
    }
    int index = static_cast<int>(_c.clips.size());
    _c.clips.push_back(std::move(use));
    _clipByPath[path] = index;
    return index;
}

// On a bad header or an unknown parameter the state keeps blendParameter -1 and an empty blend,
// which makes it an empty state.
void ControllerReader::ReadBlend(const nlohmann::json& j, const FieldContext& ctx, ControllerState& state) {
    if (!j.is_object() || !j.contains("parameter") || !j["parameter"].is_string() || !j.contains("motions") ||
        !j["motions"].is_array())
        return ctx.Error("a blend needs a \"parameter\" and an array of \"motions\"");
    const std::string name = j["parameter"].get<std::string>();
    int p = _c.FindParameter(Animator::StringToHash(name));
    if (p < 0 || _c.parameters[static_cast<std::size_t>(p)].kind != ParameterKind::Float)
        return ctx.At("parameter").Error("unknown float parameter '" + name + "'");
    CheckMembers(j, {"parameter", "motions"}, ctx);
    // Set before the motions are read, so it can be valid while blend is empty, when no motion was
    // usable.
    state.blendParameter = p;
    const auto& motions = j["motions"];
    for (std::size_t i = 0; i < motions.size(); ++i) {
        FieldContext at = ctx.At("motions").At(i);
        const auto& m = motions[i];
        if (!m.is_object() || !m.contains("clip") || !m.contains("threshold") || !m["threshold"].is_number()) {
            at.Error("a motion needs a \"clip\" and a \"threshold\"");
            continue;
        }
        CheckMembers(m, {"clip", "threshold"}, at);
        int clip = ClipIndex(m["clip"], at.At("clip"));
        if (clip >= 0) state.blend.push_back({clip, m["threshold"].get<float>()});
    }
    // Gives the ascending order that BlendMotion lists promise, whatever the file order: 4, 0, 2
    // becomes 0, 2, 4. The stable sort keeps motions of equal threshold in file order.
    std::stable_sort(state.blend.begin(), state.blend.end(),
                     [](const BlendMotion& a, const BlendMotion& b) { return a.threshold < b.threshold; });
}

// Fills everything except the transitions, which ReadLayer adds later. A failed clip or blend
// still returns true, so transitions leading to this state keep their target.
bool ControllerReader::ReadState(const nlohmann::json& j, const FieldContext& ctx, ControllerState& state) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
        ctx.Error("a state needs a \"name\"");
        return false;
    }
    CheckMembers(j, {"name", "speed", "clip", "blend", "transitions"}, ctx);
    state.name = j["name"].get<std::string>();
    // A negative speed becomes 0 without an error line, so playback never runs backwards through
    // this field.
    state.speed = std::max(0.f, NumberOr(j, "speed", 1, ctx));
    if (j.contains("clip") && j.contains("blend"))
        ctx.Error("a state has a \"clip\" or a \"blend\", not both; using the clip");
    // When both are present the blend is not read at all, so its clips are neither loaded nor
    // added to the bones.
    if (j.contains("clip"))
        state.clip = ClipIndex(j["clip"], ctx.At("clip"));
    else if (j.contains("blend"))
        ReadBlend(j["blend"], ctx.At("blend"), state);
    return true;
}

// Writes to cond before it is fully checked, so its contents count only when the result is true.
bool ControllerReader::ReadCondition(const nlohmann::json& j, const FieldContext& ctx, TransitionCondition& cond) {
    if (!j.is_object() || !j.contains("parameter") || !j["parameter"].is_string()) {
        ctx.Error("a condition needs a \"parameter\"");
        return false;
    }
    CheckMembers(j, {"parameter", "mode", "value"}, ctx);
    const std::string name = j["parameter"].get<std::string>();
    cond.parameter = _c.FindParameter(Animator::StringToHash(name));
    if (cond.parameter < 0) {
        ctx.At("parameter").Error("unknown parameter '" + name + "'");
        return false;
    }
    const ParameterKind kind = _c.parameters[static_cast<std::size_t>(cond.parameter)].kind;
    // A bool or trigger condition may leave out its mode and gets "true" or "set". A mode that is
    // not a string is treated like a missing one.
    const std::string fallback = kind == ParameterKind::Trigger ? "set" : kind == ParameterKind::Bool ? "true" : "";
    const std::string mode = j.contains("mode") && j["mode"].is_string() ? j["mode"].get<std::string>() : fallback;
    struct Allowed {
        const char* name;
        ConditionMode mode;
        bool numeric, forFloat, forInt;
    };
    // The last three columns say whether the mode needs a value and whether it suits a float or an
    // int. Equality is closed to floats; bool and trigger modes are matched by kind in the loop
    // below.
    static const Allowed kModes[] = {{"greater", ConditionMode::Greater, true, true, true},
                                     {"less", ConditionMode::Less, true, true, true},
                                     {"equals", ConditionMode::Equals, true, false, true},
                                     {"notEquals", ConditionMode::NotEquals, true, false, true},
                                     {"true", ConditionMode::True, false, false, false},
                                     {"false", ConditionMode::False, false, false, false},
                                     {"set", ConditionMode::TriggerSet, false, false, false}};
    for (const Allowed& a : kModes) {
        if (mode != a.name) continue;
        bool fits = kind == ParameterKind::Float  ? a.forFloat
                    : kind == ParameterKind::Int  ? a.forInt
                    : kind == ParameterKind::Bool ? (a.mode == ConditionMode::True || a.mode == ConditionMode::False)
                                                  : a.mode == ConditionMode::TriggerSet;
        // Mode names are unique in the table, so no later row could match. Example: "equals" on a
        // float finds its row, forFloat is false, and the break leads to the error after the loop.
        if (!fits) break;
        if (a.numeric && !(j.contains("value") && j["value"].is_number())) {
            ctx.At("value").Error("expected a number");
            return false;
        }
        cond.mode = a.mode;
        cond.value = a.numeric ? j["value"].get<float>() : 0.f;
        return true;
    }
    ctx.At("mode").Error("mode '" + mode + "' does not fit parameter '" + name + "'");
    return false;
}

// Needs the layer's complete state list, since the target is stored as an index into it. If two
// states share a name, the first one is the target.
bool ControllerReader::ReadTransition(const nlohmann::json& j, const FieldContext& ctx, const ControllerLayer& layer,
                                      ControllerTransition& t) {
    if (!j.is_object() || !j.contains("to") || !j["to"].is_string()) {
        ctx.Error("a transition needs a \"to\" state");
        return false;
    }
    CheckMembers(j, {"to", "duration", "exitTime", "conditions"}, ctx);
    const std::string to = j["to"].get<std::string>();
    auto it =
        std::find_if(layer.states.begin(), layer.states.end(), [&](const ControllerState& s) { return s.name == to; });
    if (it == layer.states.end()) {
        ctx.At("to").Error("unknown state '" + to + "'");
        return false;
    }
    t.to = static_cast<int>(it - layer.states.begin());
    t.duration = std::max(0.f, NumberOr(j, "duration", 0, ctx));
    // -1 is reserved for "no exit time", so a written negative value is raised to 0 and still
    // counts as one: -0.5 becomes 0.
    t.exitTime = j.contains("exitTime") ? std::max(0.f, NumberOr(j, "exitTime", 0, ctx)) : -1.f;
    if (j.contains("conditions")) {
        const auto& conds = j["conditions"];
        if (!conds.is_array()) {
            ctx.At("conditions").Error("expected an array of conditions");
            return false;
        }
        for (std::size_t i = 0; i < conds.size(); ++i) {
            TransitionCondition cond;
            // A transition missing one of its conditions would fire when it should not: drop it whole.
            if (!ReadCondition(conds[i], ctx.At("conditions").At(i), cond)) return false;
            t.conditions.push_back(cond);
        }
    }
    // An empty conditions array counts as none. With no exit time either, nothing would hold the
    // transition back.
    if (t.conditions.empty() && t.exitTime < 0) {
        ctx.Error("a transition needs conditions or an exit time");
        return false;
    }
    return true;
}

void ControllerReader::ReadMask(const nlohmann::json& j, const FieldContext& ctx, std::vector<std::string>& out) {
    if (!j.is_array()) return ctx.Error("expected an array of child paths");
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_string()) {
            ctx.At(i).Error("expected a child path");
            continue;
        }
        out.push_back(j[i].get<std::string>());
        BoneIndex(out.back(), _c.file, ctx.At(i).path);  // so a path the object lacks is reported
    }
}

// The character after the prefix must be a slash, so whole path parts are compared: "Body/ArmR"
// covers "Body/ArmR/Hand" but not "Body/ArmRight". An empty mask path covers every bone.
bool Covers(const std::string& maskPath, const std::string& bone) {
    if (maskPath.empty() || bone == maskPath) return true;
    return bone.size() > maskPath.size() && bone.compare(0, maskPath.size(), maskPath) == 0 &&
           bone[maskPath.size()] == '/';
}

void ControllerReader::ReadLayer(const nlohmann::json& j, const FieldContext& ctx) {
    if (!j.is_object()) return ctx.Error("expected a layer object");
    CheckMembers(j, {"name", "weight", "mask", "defaultState", "states"}, ctx);
    ControllerLayer layer;
    // The layer is appended at the end of this method, so the current size is its own index: the
    // first unnamed layer is "Layer 0".
    layer.name = TextOr(j, "name", "Layer " + std::to_string(_c.layers.size()), ctx);
    layer.weight = std::clamp(NumberOr(j, "weight", 1, ctx), 0.f, 1.f);
    const nlohmann::json empty = nlohmann::json::array();
    // Binds to the JSON without copying, which keeps the element pointers gathered below valid for
    // the second pass.
    const auto& states = j.contains("states") ? j["states"] : empty;
    if (!states.is_array()) ctx.At("states").Error("expected an array of states");
    // States first, transitions after, so a transition may lead to a state declared below it.
    std::vector<std::pair<const nlohmann::json*, FieldContext>> read;
    for (std::size_t i = 0; states.is_array() && i < states.size(); ++i) {
        ControllerState state;
        FieldContext at = ctx.At("states").At(i);
        if (!ReadState(states[i], at, state)) continue;
        // Both lists grow together, so read[s] belongs to layer.states[s] even when a malformed
        // state in between was skipped. The file index i may differ from s.
        layer.states.push_back(std::move(state));
        read.emplace_back(&states[i], at);
    }
    for (std::size_t s = 0; s < read.size(); ++s) {
        const nlohmann::json& sj = *read[s].first;
        if (!sj.contains("transitions")) continue;
        const auto& ts = sj["transitions"];
        FieldContext at = read[s].second.At("transitions");
        if (!ts.is_array()) {
            at.Error("expected an array of transitions");
            continue;
        }
        for (std::size_t i = 0; i < ts.size(); ++i) {
            ControllerTransition t;
            if (ReadTransition(ts[i], at.At(i), layer, t)) layer.states[s].transitions.push_back(std::move(t));
        }
    }
    // The layer is still added below, so defaultState 0 is not a valid index when states is empty.
    if (layer.states.empty()) ctx.At("states").Error("a layer needs at least one state");
    if (j.contains("defaultState")) {
        const auto& d = j["defaultState"];
        // The type is tested first because get<std::string>() throws on a non-string value. Such a
        // value simply matches no state.
        auto it = std::find_if(layer.states.begin(), layer.states.end(), [&](const ControllerState& s) {
            return d.is_string() && s.name == d.get<std::string>();
        });
        if (it == layer.states.end())
            ctx.At("defaultState").Error("unknown state " + d.dump() + "; using the first");
        else
            layer.defaultState = static_cast<int>(it - layer.states.begin());
    }
    if (j.contains("mask")) {
        std::vector<std::string> paths;
        ReadMask(j["mask"], ctx.At("mask"), paths);
        // Recorded even when paths is empty: that yields an all-zero inMask and a layer that moves
        // nothing, whereas a layer without a mask keeps inMask empty and moves every bone.
        _maskPaths.emplace_back(_c.layers.size(), std::move(paths));
    }
    _c.layers.push_back(std::move(layer));
}

// Must run once no more bones can be added: Moves indexes inMask by bone without a bounds check,
// so a non-empty inMask needs one entry per bone.
void ControllerReader::ResolveMasks() {
    for (auto& [layer, paths] : _maskPaths) {
        auto& inMask = _c.layers[layer].inMask;
        inMask.assign(_c.bones.size(), 0);
        for (std::size_t b = 0; b < _c.bones.size(); ++b)
            for (const std::string& p : paths)
                if (Covers(p, _c.bones[b].path)) inMask[b] = 1;
    }
}

}  // namespace

// Faults below the top level leave a usable but partial controller, so a non-null result may hold
// no layers. It is handed out as const once filled.
std::shared_ptr<const AnimatorController> AnimatorController::Parse(const std::string& file, const nlohmann::json& j,
                                                                    const ClipLoader& loadClip) {
    FieldContext ctx;
    ctx.file = file;
    if (!j.is_object()) {
        ctx.Error("expected an object with \"layers\"");
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    c->file = file;
    ControllerReader reader(*c, loadClip);
    if (j.contains("parameters")) reader.ReadParameters(j["parameters"], ctx.At("parameters"));
    if (!j.contains("layers") || !j["layers"].is_array()) {
        ctx.At("layers").Error("expected an array of layers");
    } else {
        for (std::size_t i = 0; i < j["layers"].size(); ++i) reader.ReadLayer(j["layers"][i], ctx.At("layers").At(i));
    }
    reader.ResolveMasks();
    CheckMembers(j, {"parameters", "layers"}, ctx);
    return c;
}

// A linear search in declaration order. ReadParameters also uses it while the list is growing, so
// it sees only the parameters accepted so far.
int AnimatorController::FindParameter(int id) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].id == id) return static_cast<int>(i);
    return -1;
}

}  // namespace engine::animation
