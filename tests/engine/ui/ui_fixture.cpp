#include "tests/engine/ui/ui_fixture.h"

namespace uitest {

UiFixture::UiFixture(engine::Vec2 screen)
    : input(tw.world.Service<engine::input::InputSystem>()),
      canvasObject(tw.Create("Canvas")),
      canvas(*canvasObject.AddComponent<engine::ui::Canvas>()),
      ui(tw.world.Service<engine::ui::UiSystem>()) {
    input.SetScreenSize(screen);
}

engine::ui::RectTransform& UiFixture::Element(const std::string& name, engine::SceneObject* parent,
                                              engine::Vec2 anchorMin, engine::Vec2 anchorMax, engine::Vec2 pivot,
                                              engine::Vec2 position, engine::Vec2 size) {
    auto& o = tw.Create(name, parent ? parent : &canvasObject);
    auto* rt = o.AddComponent<engine::ui::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return *rt;
}

}  // namespace uitest
