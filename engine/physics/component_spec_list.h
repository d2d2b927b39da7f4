#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/field_codec.h"

namespace engine {
class SceneObject;
}

namespace engine::physics {

/// Components written as a scene file writes them ([{"type": "MeshRenderer", "mesh": "capsule"}, ...]),
/// kept as JSON and added to objects made at run time, so a component that makes objects can give
/// them parts of modules it does not depend on (a rope's links their looks).
struct ComponentSpecList : engine::detail::CustomJsonField {
    nlohmann::json values = nlohmann::json::array();

    /// Keeps the array; an entry that is not an object with a text "type" is an error naming it.
    void ReadJson(const nlohmann::json& j, const FieldContext& ctx);
    nlohmann::json WriteJson() const { return values; }
    bool Empty() const { return values.empty(); }

    /// Adds every listed component to `object` (best made inactive, so their OnCreated sees the
    /// fields) and reads their fields. Unknown types and bad fields are errors naming `where` and the
    /// entry; the other entries are still added.
    void AddTo(SceneObject& object, const std::string& where) const;
};

}  // namespace engine::physics
