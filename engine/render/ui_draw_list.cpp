#include "engine/render/ui_draw_list.h"

#include "engine/render/texture.h"

namespace engine::render {

void UiDrawList::Clear() {
    for (auto& c : commands) {
        c.vertices.clear();
        _spare.push_back(std::move(c.vertices));
    }
    commands.clear();
}

void UiDrawList::Add(const std::shared_ptr<Texture>& texture, const UiVertex* vertices, std::size_t count,
                     bool alphaTexture) {
    if (!vertices || count == 0) return;
    // Merging keeps the draw count down: text and images on a shared atlas become one draw.
    if (commands.empty() || commands.back().texture != texture || commands.back().alphaTexture != alphaTexture) {
        commands.push_back({texture, {}, alphaTexture});
        if (!_spare.empty()) {
            commands.back().vertices = std::move(_spare.back());
            _spare.pop_back();
        }
    }
    auto& v = commands.back().vertices;
    v.insert(v.end(), vertices, vertices + count);
}

}  // namespace engine::render
