#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject;
class World;

/// A loaded scene: its objects in creation order. Created and unloaded through the World (the scene
/// manager loads them from files).
class Scene {
public:
    Scene(World& world, std::string name, int buildIndex) : _world(world), _name(std::move(name)), _buildIndex(buildIndex) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    /// Index in the project's build list; -1 for scenes made in code and for the persistent scene.
    int BuildIndex() const { return _buildIndex; }
    const std::string& Path() const { return _path; }
    void SetPath(std::string p) { _path = std::move(p); }
    bool IsLoaded() const { return _loaded; }

    /// Objects without a parent, in creation order.
    std::vector<SceneObject*> RootObjects() const;
    /// Every live object, in creation order.
    std::vector<SceneObject*> Objects() const;
    std::size_t ObjectCount() const;
    /// First object with that name, searched in creation order; null when absent.
    SceneObject* Find(const std::string& name) const;

private:
    friend class World;
    friend class SceneObject;

    World& _world;
    std::string _name;
    int _buildIndex;
    std::string _path;
    bool _loaded = true;
    std::vector<std::unique_ptr<SceneObject>> _objects;  // slots emptied on destruction, compacted later
};

}  // namespace engine
