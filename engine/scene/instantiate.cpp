#include "engine/scene/instantiate.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/scene/object_tree_cache.h"

namespace engine {
namespace {

SceneObject* Copy(World& world, const TemplateRef& templ, const Vec3* position, const Quat* rotation, Transform* parent) {
    if (templ.Empty()) {
        Log::Error("Instantiate: the template reference is empty");
        return nullptr;
    }
    // A missing or broken file was reported when it was first read; it answers null from then on.
    auto tree = world.Service<ObjectTreeCache>().Template(templ.path);
    if (!tree) return nullptr;
    auto roots = tree->Build(world, nullptr, parent, position, rotation);
    return roots.empty() ? nullptr : roots.front();
}

// The live tree, parents before children, with each object's parent index; any depth, no recursion.
void CollectTree(SceneObject& root, std::vector<SceneObject*>& objects, std::vector<int>& parents) {
    std::vector<std::pair<SceneObject*, int>> pending{{&root, -1}};
    while (!pending.empty()) {
        auto [o, parent] = pending.back();
        pending.pop_back();
        const int index = static_cast<int>(objects.size());
        objects.push_back(o);
        parents.push_back(parent);
        const auto& children = o->GetTransform().Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (!(*it)->Owner().IsDestroyed()) pending.emplace_back(&(*it)->Owner(), index);
    }
}

}  // namespace

SceneObject* Instantiate(World& world, const TemplateRef& templ, Vec3 position, Quat rotation, Transform* parent) {
    return Copy(world, templ, &position, &rotation, parent);
}

SceneObject* Instantiate(World& world, const TemplateRef& templ, Transform* parent) {
    return Copy(world, templ, nullptr, nullptr, parent);
}

SceneObject* Clone(World& world, SceneObject& original, Vec3 position, Quat rotation, Transform* parent) {
    if (original.IsDestroyed()) {
        Log::Error("Clone: the original '" + original.Name() + "' is destroyed");
        return nullptr;
    }
    std::vector<SceneObject*> source;
    std::vector<int> parents;
    CollectTree(original, source, parents);
    std::vector<SceneObject*> made(source.size(), nullptr);
    std::vector<std::pair<Component*, Component*>> pairs;  // original, copy
    try {
        World::CreationBatch batch(world);
        for (std::size_t i = 0; i < source.size(); ++i) {
            SceneObject& from = *source[i];
            Transform* under = parents[i] >= 0 ? &made[parents[i]]->GetTransform() : parent;
            SceneObject& o = world.CreateObject(from.Name(), under, under ? nullptr : &from.GetScene());
            made[i] = &o;
            o.SetTag(from.Tag());
            o.SetLayer(from.Layer());
            o.SetStatic(from.IsStatic());
            Transform& t = o.GetTransform();
            t.SetLocalPosition(from.GetTransform().LocalPosition());
            t.SetLocalRotation(from.GetTransform().LocalRotation());
            t.SetLocalScale(from.GetTransform().LocalScale());
            if (i == 0) t.SetPositionAndRotation(position, rotation);
            if (!from.ActiveSelf()) o.SetActive(false);
            for (const auto& c : from.Components()) {
                if (c->IsDestroyed()) continue;
                const TypeInfo* type = c->Type();
                if (!type || !type->createComponent) {
                    Log::Warning("Clone: a component of '" + from.Name() + "' has no registered type and is left out");
                    continue;
                }
                Component* k = o.AddComponent(*type);
                if (!k) continue;
                if (!c->Enabled()) k->SetEnabled(false);
                pairs.emplace_back(c.get(), k);
            }
        }
        FieldContext ctx;
        ctx.file = "clone of " + original.Name();
        for (auto& [from, to] : pairs) {
            const TypeInfo& type = *from->Type();
            void* src = TypeRegistry::AsType(type, *from);
            void* dst = TypeRegistry::AsType(type, *to);
            if (!src || !dst) continue;
            nlohmann::json fields = TypeRegistry::WriteFields(type, src);
            // Values the registry cannot write (references, data assets) come out null; reading null
            // would clear what the copy's constructor set, so those members keep their defaults.
            for (auto it = fields.begin(); it != fields.end();)
                it = it.value().is_null() ? fields.erase(it) : std::next(it);
            TypeRegistry::ReadFields(type, dst, fields, ctx);
        }
    } catch (const std::exception& e) {
        Log::Error("Clone of '" + original.Name() + "': " + e.what());
    }
    return made.empty() ? nullptr : made.front();
}

}  // namespace engine
