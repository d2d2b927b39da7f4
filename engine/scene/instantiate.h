#pragma once
#include "engine/core/asset_refs.h"
#include "engine/core/math.h"

namespace engine {

class SceneObject;
class Transform;
class World;

/// Makes a copy of a template (assets/templates/...json) in the active scene (or under `parent`), with
/// every field set and references inside the copy pointing into the copy. Its OnCreated hooks run once
/// the whole copy exists. Null after an error line when the template is missing or broken.
SceneObject* Instantiate(World& world, const TemplateRef& templ, Vec3 position, Quat rotation, Transform* parent = nullptr);
/// The same at the template's own position and rotation (local to `parent` when given).
SceneObject* Instantiate(World& world, const TemplateRef& templ, Transform* parent = nullptr);
/// A copy of a live object tree (fields copied through the type registry, internal references remapped).
SceneObject* Clone(World& world, SceneObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);

}  // namespace engine
