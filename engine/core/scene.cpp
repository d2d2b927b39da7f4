#include "engine/core/scene.h"

#include "engine/core/scene_object.h"

namespace engine {

Scene::~Scene() = default;

std::vector<SceneObject*> Scene::RootObjects() const {
    std::vector<SceneObject*> out;
    for (auto& o : _objects)
        if (o && !o->IsDestroyed() && !o->GetTransform().Parent()) out.push_back(o.get());
    return out;
}

std::vector<SceneObject*> Scene::Objects() const {
    std::vector<SceneObject*> out;
    for (auto& o : _objects)
        if (o && !o->IsDestroyed()) out.push_back(o.get());
    return out;
}

std::size_t Scene::ObjectCount() const {
    std::size_t n = 0;
    for (auto& o : _objects) n += (o && !o->IsDestroyed()) ? 1 : 0;
    return n;
}

SceneObject* Scene::Find(const std::string& name) const {
    for (auto& o : _objects)
        if (o && !o->IsDestroyed() && o->Name() == name) return o.get();
    return nullptr;
}

}  // namespace engine
