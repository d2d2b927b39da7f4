#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/object_tree.h"

namespace engine {

class AssetDatabase;
class World;

/// Prepared scene and template files by path, each read once. One per world:
/// World::Service<ObjectTreeCache>(). A file the asset database has forgotten (Clear) is read again.
class ObjectTreeCache {
public:
    explicit ObjectTreeCache(World& world);

    /// A template file (one root object); null after an error line when missing or broken.
    std::shared_ptr<const ObjectTree> Template(const std::string& path);
    /// A scene file ({"name", "objects"}); null after an error line when missing or broken.
    std::shared_ptr<const ObjectTree> SceneTree(const std::string& path);

private:
    struct Entry {
        std::shared_ptr<const nlohmann::json> source;
        std::shared_ptr<const ObjectTree> tree;
    };
    std::shared_ptr<const ObjectTree> Get(const std::string& path, bool scene);
    World& _world;
    AssetDatabase& _assets;
    std::unordered_map<std::string, Entry> _entries;
    std::vector<std::string> _preparing;  // template files being read (cycle guard)
    std::size_t _nestingRefusals = 0;     // files refused for nesting too deep, ever

    friend class ObjectTreeReader;
};

}  // namespace engine
