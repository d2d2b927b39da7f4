#include "engine/core/scene_object.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace engine {

SceneObject::SceneObject(World& world, Scene& scene, std::string name)
    : _world(world), _scene(&scene), _name(std::move(name)), _transform(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::Attach(std::unique_ptr<Component> component, const TypeInfo* type) {
    Component& c = *component;
    c._owner = this;
    c._type = type ? type : TypeRegistry::Find(std::type_index(typeid(c)));
    _components.push_back(std::move(component));
    _world.UpdateActivity(c);
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
    if (!type.createComponent) return nullptr;
    auto c = type.createComponent();
    Component* raw = c.get();
    Attach(std::move(c), &type);
    return raw;
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active || _destroyed) return;
    _activeSelf = active;
    RefreshActivity();
}

void SceneObject::OnHierarchyActivityMayHaveChanged(bool) {
    if (_destroyed) return;
    Transform* parent = _transform.Parent();
    if (parent && &parent->Owner().GetScene() != _scene) _world.AdoptIntoScene(*this, parent->Owner().GetScene());
    RefreshActivity();
}

void SceneObject::RefreshActivity() {
    const Transform* parent = _transform.Parent();
    bool now = _activeSelf && !_destroyed && (!parent || parent->Owner().ActiveInHierarchy());
    if (now == _activeInHierarchy) return;
    _activeInHierarchy = now;
    if (!now)
        for (std::size_t i = 0; i < _components.size(); ++i) _world.StopRoutinesOf(*_components[i]);
    for (std::size_t i = 0; i < _components.size(); ++i) _world.UpdateActivity(*_components[i]);
    std::vector<Transform*> children = _transform.Children();
    for (Transform* child : children) child->Owner().RefreshActivity();
}

}  // namespace engine
