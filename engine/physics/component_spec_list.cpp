#include "engine/physics/component_spec_list.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

namespace engine::physics {

void ComponentSpecList::ReadJson(const nlohmann::json& j, const FieldContext& ctx) {
    values = nlohmann::json::array();
    if (!j.is_array()) {
        ctx.Error("expected an array of components");
        return;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        const auto& entry = j[i];
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            ctx.At(i).Error("expected a component: an object with a \"type\"");
            continue;
        }
        values.push_back(entry);
    }
}

void ComponentSpecList::AddTo(SceneObject& object, const std::string& where) const {
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto& entry = values[i];
        FieldContext ctx;
        ctx.file = where;
        ctx.path = "[" + std::to_string(i) + "]";
        const std::string name = entry.value("type", "");
        const TypeInfo* type = TypeRegistry::Find(name);
        if (!type || !type->createComponent) {
            ctx.Error("unknown component type \"" + name + "\"");
            continue;
        }
        Component* c = object.AddComponent(*type);
        nlohmann::json fields = entry;
        fields.erase("type");
        if (fields.contains("enabled")) {
            c->SetEnabled(fields["enabled"].is_boolean() ? fields["enabled"].get<bool>() : true);
            fields.erase("enabled");
        }
        TypeRegistry::ReadFields(*type, TypeRegistry::AsType(*type, *c), fields, ctx);
    }
}

}  // namespace engine::physics
