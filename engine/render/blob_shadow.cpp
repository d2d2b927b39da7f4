/*
 * Lists a shadow in the world's RenderScene while it is enabled and registers its three settings
 * as named fields.
 */
#include "engine/render/blob_shadow.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/render_scene.h"

namespace engine::render {

void BlobShadow::OnEnabled() {
    // The flag keeps a repeated enable from adding this pointer to the list a second time.
    if (!_registered) RenderScene::Add(GetWorld().Service<RenderScene>().shadows, this);
    _registered = true;
}

void BlobShadow::OnDisabled() {
    if (_registered) RenderScene::Remove(GetWorld().Service<RenderScene>().shadows, this);
    _registered = false;
}

}  // namespace engine::render

ENGINE_TYPE(engine::render::BlobShadow, "BlobShadow") {
    using engine::render::BlobShadow;
    t.Field("radius", &BlobShadow::radius);
    t.Field("opacity", &BlobShadow::opacity);
    t.Field("groundHeight", &BlobShadow::groundHeight);
}
