#pragma once
// Scene and template files: object trees in JSON.
//
// A scene file (assets/scenes/<name>.json):
//   {"name": "main", "objects": [<object>, ...]}
// A template file (assets/templates/<name>.json) is one root <object>.
//
// <object>:
//   {"id": 1,                        local id, unique in the file; other objects' fields refer to it
//    "name": "Car", "tag": "Player", "layer": "Default" (a name of project.json or a number 0..31),
//    "active": true, "static": false,
//    "position": [0, 0, 0], "rotation": [0, 90, 0] (Euler degrees, or a quaternion [x, y, z, w]),
//    "scale": [1, 1, 1],             all local to the parent
//    "components": [{"type": "Vortanix.Gun", "enabled": true, "<field>": <value>, ...}, ...],
//    "children": [<object>, ...]}
// Every member is optional (defaults: name "Object", tag "Untagged", layer 0, active, not static,
// at the origin, unrotated, scale 1). Component fields are read by the type registry: a reference
// field (Ref<SceneObject> or Ref<SomeComponent>) holds the local id of an object of the same file
// (for a component reference, that object's component of the field's type); data assets and
// templates are paths under assets/.
//
// A template placed inside a scene or another template:
//   {"id": 9, "template": "templates/enemy.json", "name": ..., "tag": ..., "layer": ..., "active": ...,
//    "static": ..., "position": ..., "rotation": ..., "scale": ..., "components": [...], "children": [...]}
// copies the template's tree; the members given override the copy's root, extra components and children
// are added to it. The template's own ids stay private to the copy; "id" names the copy's root.
//
// A fault (unknown component type or field, bad value, reference to nothing, broken or missing file,
// objects nested deeper than ObjectTree::kMaxDepth) is an error line "<file>: <json path>: <what>"
// and the rest of the file still loads.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"

namespace engine {

class Scene;
class SceneObject;
class Transform;
class World;
struct FieldInfo;
struct TypeInfo;

/// A scene or template file read once and prepared for fast copying: component types and fields are
/// looked up already, values point into the parsed JSON the tree keeps alive.
struct ObjectTree {
    struct Field {
        const FieldInfo* info = nullptr;
        int baseDepth = 0;  ///< how many toBase steps from the component's type to the declaring type
        const nlohmann::json* value = nullptr;
        std::string path;   ///< JSON path, for error lines
    };
    struct ComponentSpec {
        const TypeInfo* type = nullptr;
        bool enabled = true;
        int scope = 0;  ///< id scope its references resolve in
        int file = 0;   ///< index into files
        std::vector<Field> fields;
    };
    struct Node {
        int parent = -1;  ///< index of the parent node; -1 for a root
        std::string name = "Object";
        std::string tag = "Untagged";
        int layer = 0;
        bool active = true;
        bool isStatic = false;
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1};
        int firstComponent = 0;
        int componentCount = 0;
        int depth = 0;  ///< objects above it in the tree (0 for a root)
    };

    /// Objects nest at most this many levels (a root is level 1), templates placed inside templates
    /// count too. Deeper content is an error line naming the file and path and is left out, so no walk
    /// over loaded content can run away with the stack or memory.
    static constexpr int kMaxDepth = 256;

    std::string name;                 ///< the scene's "name" (file stem when absent)
    std::vector<std::string> files;   ///< files the nodes came from (the tree's own first)
    std::vector<Node> nodes;          ///< pre-order: a parent before its children
    std::vector<ComponentSpec> components;
    /// Per id scope (the file itself, each placed template): local id -> node index.
    std::vector<std::unordered_map<long long, int>> scopes;
    std::vector<std::shared_ptr<const nlohmann::json>> sources;  ///< keeps the values alive

    /// The largest node depth (0 for a tree of roots only).
    int Depth() const;

    /// Makes the objects in `scene` (the active one when null) or under `parent`, sets every field and
    /// closes the creation batch, so OnCreated runs once the whole tree exists. When `position` is
    /// given, each root is placed there in world space with `rotation`. Returns the roots.
    std::vector<SceneObject*> Build(World& world, Scene* scene, Transform* parent, const Vec3* position = nullptr,
                                    const Quat* rotation = nullptr) const;
};

}  // namespace engine
