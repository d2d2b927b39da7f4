#include "engine/scene/object_tree.h"

#include <algorithm>
#include <exception>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace engine {

int ObjectTree::Depth() const {
    int deepest = 0;
    for (const Node& n : nodes) deepest = std::max(deepest, n.depth);
    return deepest;
}

std::vector<SceneObject*> ObjectTree::Build(World& world, Scene* scene, Transform* parent, const Vec3* position,
                                            const Quat* rotation) const {
    std::vector<SceneObject*> roots;
    std::vector<SceneObject*> made(nodes.size(), nullptr);
    std::vector<engine::Component*> made_components(components.size(), nullptr);
    AssetDatabase& assets = world.Service<AssetDatabase>();
    try {
        World::CreationBatch batch(world);
        // Pass 1: every object and component exists before any field is read, so references resolve.
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const Node& n = nodes[i];
            Transform* under = n.parent >= 0 ? &made[n.parent]->GetTransform() : parent;
            SceneObject& o = world.CreateObject(n.name, under, under ? nullptr : scene);
            made[i] = &o;
            o.SetTag(n.tag);
            o.SetLayer(n.layer);
            o.SetStatic(n.isStatic);
            Transform& t = o.GetTransform();
            t.SetLocalPosition(n.position);
            t.SetLocalRotation(n.rotation);
            t.SetLocalScale(n.scale);
            if (n.parent < 0) {
                if (position) t.SetPositionAndRotation(*position, rotation ? *rotation : Quat(1, 0, 0, 0));
                roots.push_back(&o);
            }
            if (!n.active) o.SetActive(false);
            for (int c = n.firstComponent; c < n.firstComponent + n.componentCount; ++c) {
                const ComponentSpec& spec = components[c];
                engine::Component* k = o.AddComponent(*spec.type);
                made_components[c] = k;
                if (k && !spec.enabled) k->SetEnabled(false);
            }
        }
        // Pass 2: fields. The batch is still open, so no hook has seen a half-read tree.
        int scope = 0;
        FieldContext ctx;
        ctx.loadAsset = [&assets](const std::string& p, std::type_index type) { return assets.LoadAny(p, type); };
        ctx.resolveObject = [&](long long id) -> Object* {
            const auto& ids = scopes[scope];
            auto it = ids.find(id);
            return it == ids.end() ? nullptr : made[it->second];
        };
        int file = -1;
        for (std::size_t c = 0; c < components.size(); ++c) {
            const ComponentSpec& spec = components[c];
            engine::Component* k = made_components[c];
            if (!k || spec.fields.empty()) continue;
            void* self = TypeRegistry::AsType(*spec.type, *k);
            if (!self) continue;
            scope = spec.scope;
            if (spec.file != file) {
                file = spec.file;
                ctx.file = files[file];
            }
            for (const Field& f : spec.fields) {
                void* target = self;
                const TypeInfo* t = spec.type;
                for (int d = 0; d < f.baseDepth; ++d) {
                    target = t->toBase(target);
                    t = t->Base();
                }
                ctx.path = f.path;
                f.info->limits.Check(*f.value, ctx);
                f.info->read(target, *f.value, ctx);
            }
        }
    } catch (const std::exception& e) {
        // A component's own code threw while the tree was made; what exists stays, the frame goes on.
        Log::Error((files.empty() ? std::string("<tree>") : files[0]) + ": /: " + e.what());
    }
    return roots;
}

}  // namespace engine
