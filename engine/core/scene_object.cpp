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
    if (c.ListensToContacts()) {
        _contactListeners.push_back(&c);
        _contactHooks |= c._contactHooks;
    }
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

bool SceneObject::RefreshOwnActivity() {
    const Transform* parent = _transform.Parent();
    bool now = _activeSelf && !_destroyed && (!parent || parent->Owner().ActiveInHierarchy());
    if (now == _activeInHierarchy) return false;
    _activeInHierarchy = now;
    if (!now)
        for (std::size_t i = 0; i < _components.size(); ++i) _world.StopRoutinesOf(*_components[i]);
    for (std::size_t i = 0; i < _components.size(); ++i) _world.UpdateActivity(*_components[i]);
    return true;
}

void SceneObject::RefreshActivity() {
    if (!RefreshOwnActivity()) return;
    // Children follow, depth first, without recursion. Hooks may change the hierarchy, so each object's
    // children are read after its own hooks ran, and the list read then is the one walked.
    struct Level {
        std::vector<Transform*> children;
        std::size_t next = 0;
    };
    std::vector<Level> stack;
    stack.push_back({_transform.Children()});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.children.size()) {
            stack.pop_back();
            continue;
        }
        SceneObject& child = level.children[level.next++]->Owner();
        if (child.RefreshOwnActivity() && child._transform.ChildCount() > 0) stack.push_back({child._transform.Children()});
    }
}

}  // namespace engine
