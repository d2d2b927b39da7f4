#include "engine/scene/object_tree_cache.h"

#include <algorithm>
#include <climits>
#include <filesystem>

#include <fmt/format.h>

#include "engine/assets/asset_database.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace engine {

/// Turns the JSON of one file into an ObjectTree; placed templates are copied in from the cache.
class ObjectTreeReader {
public:
    ObjectTreeReader(ObjectTreeCache& cache, ObjectTree& tree) : _cache(cache), _tree(tree) {}

    /// Reads one object of the file (a root of it, or the root of a template file) and everything below.
    /// Walked with a list of pending objects rather than recursion: content decides how deep it goes.
    void ReadObject(const nlohmann::json& j, const std::string& path, int parent, int scope, int file) {
        struct Pending {
            const nlohmann::json* j;
            std::string path;
            int parent;
        };
        std::vector<Pending> pending;
        pending.push_back({&j, path, parent});
        while (!pending.empty()) {
            Pending p = std::move(pending.back());
            pending.pop_back();
            const int index = ReadNode(*p.j, p.path, p.parent, scope, file);
            if (index < 0 || !p.j->contains("children")) continue;
            const nlohmann::json& list = (*p.j)["children"];
            if (!list.is_array()) {
                Error(file, p.path + "/children", "expected an array of objects");
                continue;
            }
            // Pushed last first, so children are read in order, each one's subtree before the next.
            for (std::size_t i = list.size(); i-- > 0;)
                pending.push_back({&list[i], fmt::format("{}/children/{}", p.path, i), index});
        }
    }

private:
    void Error(int file, const std::string& path, const std::string& what) const {
        Log::Error(fmt::format("{}: {}: {}", _tree.files[file], path.empty() ? "/" : path, what));
    }

    int DepthUnder(int parent) const { return parent >= 0 ? _tree.nodes[parent].depth + 1 : 0; }

    // One object without its children; answers its node index, or -1 when it is left out.
    int ReadNode(const nlohmann::json& j, const std::string& path, int parent, int scope, int file) {
        if (!j.is_object()) {
            Error(file, path, "expected an object");
            return -1;
        }
        const int depth = DepthUnder(parent);
        if (depth >= ObjectTree::kMaxDepth) {
            Error(file, path,
                  fmt::format("objects nest deeper than {} levels; this one and its children are left out",
                              ObjectTree::kMaxDepth));
            return -1;
        }
        if (j.contains("template")) return ReadPlacedTemplate(j, path, parent, scope, file);
        const int index = static_cast<int>(_tree.nodes.size());
        _tree.nodes.emplace_back();
        _tree.nodes[index].parent = parent;
        _tree.nodes[index].depth = depth;
        if (j.contains("id")) RegisterId(j["id"], path + "/id", index, scope, file);
        ReadProperties(j, path, index, file, false);
        ReadComponents(j, path, index, scope, file);
        return index;
    }

    void RegisterId(const nlohmann::json& id, const std::string& path, int node, int scope, int file) {
        if (!id.is_number_integer()) return Error(file, path, "expected an integer id");
        if (id.is_number_unsigned() && id.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX))
            return Error(file, path, fmt::format("id {} is too large", id.get<unsigned long long>()));
        auto [it, fresh] = _tree.scopes[scope].emplace(id.get<long long>(), node);
        if (!fresh) Error(file, path, fmt::format("id {} is used twice in this file", id.get<long long>()));
    }

    void ReadProperties(const nlohmann::json& j, const std::string& path, int index, int file, bool placed) {
        FieldContext ctx;
        ctx.file = _tree.files[file];
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const nlohmann::json& v = it.value();
            const std::string at = path + "/" + key;
            FieldContext vctx = ctx;
            vctx.path = at;
            ObjectTree::Node& n = _tree.nodes[index];
            if (key == "id" || key == "components" || key == "children" || (placed && key == "template")) continue;
            if (key == "name") {
                ReadValue(v, n.name, vctx);
            } else if (key == "tag") {
                ReadValue(v, n.tag, vctx);
                if (v.is_string() && !Layers::HasTag(n.tag)) Error(file, at, "unknown tag '" + n.tag + "'");
            } else if (key == "layer") {
                ReadLayer(v, n, file, at);
            } else if (key == "active") {
                ReadValue(v, n.active, vctx);
            } else if (key == "static") {
                ReadValue(v, n.isStatic, vctx);
            } else if (key == "position") {
                ReadValue(v, n.position, vctx);
            } else if (key == "rotation") {
                ReadValue(v, n.rotation, vctx);
            } else if (key == "scale") {
                ReadValue(v, n.scale, vctx);
            } else {
                Error(file, at, "unknown member '" + key + "' of an object");
            }
        }
    }

    void ReadLayer(const nlohmann::json& v, ObjectTree::Node& n, int file, const std::string& at) {
        if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() < Layers::Count) {
            n.layer = static_cast<int>(v.get<long long>());
        } else if (v.is_string()) {
            int layer = Layers::NameToLayer(v.get<std::string>());
            if (layer < 0)
                Error(file, at, "unknown layer '" + v.get<std::string>() + "'");
            else
                n.layer = layer;
        } else {
            Error(file, at, "expected a layer name or number 0..31");
        }
    }

    void ReadComponents(const nlohmann::json& j, const std::string& path, int index, int scope, int file) {
        if (!j.contains("components")) return;
        const nlohmann::json& list = j["components"];
        const std::string at = path + "/components";
        if (!list.is_array()) return Error(file, at, "expected an array of components");
        // Components of one node stay together in the flat list: placed templates append theirs later.
        ObjectTree::Node& n = _tree.nodes[index];
        std::vector<ObjectTree::ComponentSpec> specs;
        for (std::size_t i = 0; i < list.size(); ++i) ReadComponent(list[i], fmt::format("{}/{}", at, i), scope, file, specs);
        InsertComponents(index, n, specs);
    }

    void InsertComponents(int index, ObjectTree::Node& n, std::vector<ObjectTree::ComponentSpec>& specs) {
        if (specs.empty()) return;
        if (n.componentCount == 0) n.firstComponent = static_cast<int>(_tree.components.size());
        const int at = n.firstComponent + n.componentCount;
        const bool atEnd = at == static_cast<int>(_tree.components.size());
        _tree.components.insert(_tree.components.begin() + at, specs.begin(), specs.end());
        n.componentCount += static_cast<int>(specs.size());
        if (atEnd) return;  // the usual case: nothing after it to move along
        for (std::size_t k = 0; k < _tree.nodes.size(); ++k)
            if (static_cast<int>(k) != index && _tree.nodes[k].componentCount > 0 && _tree.nodes[k].firstComponent >= at)
                _tree.nodes[k].firstComponent += static_cast<int>(specs.size());
    }

    void ReadComponent(const nlohmann::json& c, const std::string& at, int scope, int file,
                       std::vector<ObjectTree::ComponentSpec>& out) {
        if (!c.is_object()) return Error(file, at, "expected a component object");
        if (!c.contains("type") || !c["type"].is_string()) return Error(file, at + "/type", "expected a component type name");
        const std::string typeName = c["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) return Error(file, at + "/type", "unknown component type '" + typeName + "'");
        if (!type->createComponent)
            return Error(file, at + "/type", "'" + typeName + "' is not a component type that can be made");
        ObjectTree::ComponentSpec spec;
        spec.type = type;
        spec.scope = scope;
        spec.file = file;
        for (auto it = c.begin(); it != c.end(); ++it) {
            const std::string fat = at + "/" + it.key();
            if (it.key() == "type") continue;
            if (it.key() == "enabled") {
                if (it.value().is_boolean())
                    spec.enabled = it.value().get<bool>();
                else
                    Error(file, fat, "expected a boolean");
                continue;
            }
            ObjectTree::Field f;
            if (!FindField(*type, it.key(), f)) {
                Error(file, fat, "unknown field '" + it.key() + "' of " + type->name);
                continue;
            }
            f.value = &it.value();
            f.path = fat;
            spec.fields.push_back(std::move(f));
        }
        out.push_back(std::move(spec));
    }

    static bool FindField(const TypeInfo& type, const std::string& name, ObjectTree::Field& out) {
        int depth = 0;
        for (const TypeInfo* t = &type; t; t = t->Base(), ++depth) {
            for (const FieldInfo& f : t->fields) {
                if (f.name == name) {
                    out.info = &f;
                    out.baseDepth = depth;
                    return true;
                }
            }
        }
        return false;
    }

    // A placed template: a copy of its tree with the placement's overrides; answers the copy's root.
    int ReadPlacedTemplate(const nlohmann::json& j, const std::string& path, int parent, int scope, int file) {
        const nlohmann::json& ref = j["template"];
        if (!ref.is_string()) {
            Error(file, path + "/template", "expected a template path");
            return -1;
        }
        const std::string templPath = ref.get<std::string>();
        auto templ = _cache.Template(templPath);
        if (!templ || templ->nodes.empty()) {
            Error(file, path + "/template", "template '" + templPath + "' could not be placed");
            return -1;
        }
        if (DepthUnder(parent) + templ->Depth() >= ObjectTree::kMaxDepth) {
            Error(file, path + "/template",
                  fmt::format("template '{}' placed here would nest objects deeper than {} levels; it is left out",
                              templPath, ObjectTree::kMaxDepth));
            return -1;
        }
        const int root = CopyIn(*templ, parent);
        if (j.contains("id")) RegisterId(j["id"], path + "/id", root, scope, file);
        ReadProperties(j, path, root, file, true);
        ReadComponents(j, path, root, scope, file);
        return root;
    }

    // Appends a prepared tree (one root) under `parent`; answers the index of the copied root.
    int CopyIn(const ObjectTree& t, int parent) {
        const int nodeBase = static_cast<int>(_tree.nodes.size());
        const int compBase = static_cast<int>(_tree.components.size());
        const int scopeBase = static_cast<int>(_tree.scopes.size());
        const int fileBase = static_cast<int>(_tree.files.size());
        _tree.files.insert(_tree.files.end(), t.files.begin(), t.files.end());
        _tree.sources.insert(_tree.sources.end(), t.sources.begin(), t.sources.end());
        for (const auto& s : t.scopes) {
            std::unordered_map<long long, int> ids;
            for (const auto& [id, node] : s) ids.emplace(id, node + nodeBase);
            _tree.scopes.push_back(std::move(ids));
        }
        const int depthBase = DepthUnder(parent);
        for (ObjectTree::Node n : t.nodes) {
            n.parent = n.parent < 0 ? parent : n.parent + nodeBase;
            n.depth += depthBase;
            n.firstComponent += compBase;
            _tree.nodes.push_back(std::move(n));
        }
        for (ObjectTree::ComponentSpec c : t.components) {
            c.scope += scopeBase;
            c.file += fileBase;
            _tree.components.push_back(std::move(c));
        }
        return nodeBase;
    }

    ObjectTreeCache& _cache;
    ObjectTree& _tree;
};

ObjectTreeCache::ObjectTreeCache(World& world) : _world(world), _assets(world.Service<AssetDatabase>()) {}

std::shared_ptr<const ObjectTree> ObjectTreeCache::Template(const std::string& path) { return Get(path, false); }
std::shared_ptr<const ObjectTree> ObjectTreeCache::SceneTree(const std::string& path) { return Get(path, true); }

std::shared_ptr<const ObjectTree> ObjectTreeCache::Get(const std::string& path, bool scene) {
    auto json = _assets.Json(path);
    auto it = _entries.find(path);
    if (it != _entries.end() && it->second.source == json) return it->second.tree;
    if (!json) {
        _entries[path] = {nullptr, nullptr};
        return nullptr;
    }
    if (std::find(_preparing.begin(), _preparing.end(), path) != _preparing.end()) {
        Log::Error(fmt::format("{}: /: the template places itself", path));
        return nullptr;
    }
    // Each file read here may place another; a chain of them is content, so it is bounded too.
    if (_preparing.size() >= static_cast<std::size_t>(ObjectTree::kMaxDepth)) {
        Log::Error(fmt::format("{}: /: templates are placed inside one another more than {} deep", path,
                               ObjectTree::kMaxDepth));
        ++_nestingRefusals;
        return nullptr;
    }
    const std::size_t refusalsBefore = _nestingRefusals;
    _preparing.push_back(path);
    auto tree = std::make_shared<ObjectTree>();
    tree->files.push_back(path);
    tree->sources.push_back(json);
    tree->scopes.emplace_back();
    tree->name = std::filesystem::path(path).stem().string();
    ObjectTreeReader reader(*this, *tree);
    const nlohmann::json& root = *json;
    bool ok = true;
    if (scene) {
        if (!root.is_object()) {
            Log::Error(fmt::format("{}: /: expected a scene object {{\"name\", \"objects\"}}", path));
            ok = false;
        } else {
            if (root.contains("name")) {
                if (root["name"].is_string())
                    tree->name = root["name"].get<std::string>();
                else
                    Log::Error(fmt::format("{}: /name: expected a text", path));
            }
            if (root.contains("objects") && !root["objects"].is_array()) {
                Log::Error(fmt::format("{}: /objects: expected an array of objects", path));
            } else if (root.contains("objects")) {
                const auto& objects = root["objects"];
                for (std::size_t i = 0; i < objects.size(); ++i)
                    reader.ReadObject(objects[i], fmt::format("/objects/{}", i), -1, 0, 0);
            }
        }
    } else {
        reader.ReadObject(root, "", -1, 0, 0);
        if (tree->nodes.empty()) ok = false;
    }
    _preparing.pop_back();
    std::shared_ptr<const ObjectTree> result = ok ? std::shared_ptr<const ObjectTree>(tree) : nullptr;
    // A file cut short by the nesting bound was read too deep in someone else's chain: read on its own
    // it may be fine, so only the outermost file (whose chain it is) keeps that result.
    if (_nestingRefusals == refusalsBefore || _preparing.empty()) _entries[path] = {json, result};
    return result;
}

}  // namespace engine
