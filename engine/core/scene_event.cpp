#include "engine/core/scene_event.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

namespace engine::detail {
namespace {

// Content can wire events into a loop (A's call raises B, B's raises A). Nested calls are counted so
// such a loop ends with an error line instead of running the stack out.
constexpr int kMaxNestedCalls = 256;
thread_local int g_nestedCalls = 0;

struct NestedCall {
    NestedCall() { ++g_nestedCalls; }
    ~NestedCall() { --g_nestedCalls; }
    NestedCall(const NestedCall&) = delete;
    NestedCall& operator=(const NestedCall&) = delete;
};

void RunSceneCall(const SceneCall& call, const nlohmann::json* passed);

}  // namespace

void InvokeSceneCall(const SceneCall& call, const nlohmann::json* passed) {
    if (g_nestedCalls >= kMaxNestedCalls) {
        Log::Error(fmt::format("Scene event: calls nest more than {} deep (events that raise each other?); '{}' is "
                               "skipped",
                               kMaxNestedCalls, call.operation));
        return;
    }
    NestedCall nested;
    RunSceneCall(call, passed);
}

namespace {

void RunSceneCall(const SceneCall& call, const nlohmann::json* passed) {
    SceneObject* target = call.target.Get();
    if (!target) {
        Log::Error("Scene event call '" + call.operation + "' has no target object");
        return;
    }
    const nlohmann::json& argument = (call.passArgument && passed) ? *passed : call.argument;
    if (call.component == "SceneObject") {
        if (call.operation == "SetActive")
            target->SetActive(argument.is_boolean() ? argument.get<bool>() : true);
        else
            Log::Error("Scene event: SceneObject has no operation '" + call.operation + "'");
        return;
    }
    const TypeInfo* type = TypeRegistry::Find(call.component);
    if (!type) {
        Log::Error("Scene event: unknown component type '" + call.component + "'");
        return;
    }
    for (auto& c : target->Components()) {
        if (c->IsDestroyed()) continue;
        void* self = TypeRegistry::AsType(*type, *c);
        if (!self) continue;
        const OperationInfo* op = type->FindOperation(call.operation, self);
        if (!op) {
            Log::Error("Scene event: " + type->name + " has no operation '" + call.operation + "'");
            return;
        }
        op->invoke(self, argument);
        return;
    }
    Log::Error("Scene event: '" + target->Name() + "' has no " + type->name);
}

}  // namespace

namespace {

// A call of an operation that does not exist is a content fault: reported where the file names it,
// at load, as well as each time the call runs.
void CheckOperation(const SceneCall& call, const FieldContext& c) {
    if (call.component == "SceneObject") {
        if (call.operation != "SetActive") c.At("operation").Error("SceneObject has no operation '" + call.operation + "'");
        return;
    }
    const TypeInfo* type = TypeRegistry::Find(call.component);
    if (!type) {
        c.At("component").Error("unknown component type '" + call.component + "'");
        return;
    }
    for (const TypeInfo* t = type; t; t = t->Base())
        for (const OperationInfo& o : t->operations)
            if (o.name == call.operation) return;
    c.At("operation").Error(type->name + " has no operation '" + call.operation + "'");
}

}  // namespace

void ReadSceneCalls(const nlohmann::json& j, std::vector<SceneCall>& out, const FieldContext& ctx) {
    out.clear();
    if (j.is_null()) return;
    if (!j.is_array()) {
        ctx.Error("expected an array of calls");
        return;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        FieldContext c = ctx.At(i);
        const nlohmann::json& e = j[i];
        if (!e.is_object() || !e.contains("operation") || !e["operation"].is_string()) {
            c.Error("a call needs an \"operation\"");
            continue;
        }
        SceneCall call;
        if (e.contains("target")) ReadValue(e["target"], call.target, c.At("target"));
        // Members of the wrong kind are errors of their own; the call keeps its defaults for them.
        call.component = "SceneObject";
        if (e.contains("component")) ReadValue(e["component"], call.component, c.At("component"));
        call.operation = e["operation"].get<std::string>();
        CheckOperation(call, c);
        if (e.contains("argument")) call.argument = e["argument"];
        if (e.contains("passArgument")) ReadValue(e["passArgument"], call.passArgument, c.At("passArgument"));
        out.push_back(std::move(call));
    }
}

nlohmann::json WriteSceneCalls(const std::vector<SceneCall>& calls) {
    nlohmann::json a = nlohmann::json::array();
    for (const SceneCall& c : calls) {
        nlohmann::json e = {{"component", c.component}, {"operation", c.operation}, {"passArgument", c.passArgument}};
        if (!c.argument.is_null()) e["argument"] = c.argument;
        a.push_back(e);
    }
    return a;
}

}  // namespace engine::detail
