#include "engine/render/directional_light.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/render_scene.h"

namespace engine::render {

void DirectionalLight::OnEnabled() {
    if (!_registered) RenderScene::Add(GetWorld().Service<RenderScene>().lights, this);
    _registered = true;
}

void DirectionalLight::OnDisabled() {
    if (_registered) RenderScene::Remove(GetWorld().Service<RenderScene>().lights, this);
    _registered = false;
}

}  // namespace engine::render

ENGINE_TYPE(engine::render::DirectionalLight, "DirectionalLight") {
    using engine::render::DirectionalLight;
    t.Field("color", &DirectionalLight::color);
    t.Field("intensity", &DirectionalLight::intensity);
    t.Field("skyAmbient", &DirectionalLight::skyAmbient);
    t.Field("groundAmbient", &DirectionalLight::groundAmbient);
}
