#pragma once
#include <string>

#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "tests/support/test_world.h"

namespace uitest {

/// A world with an overlay canvas on a screen of the given size (the reference is 1080 x 1920).
struct UiFixture {
    explicit UiFixture(engine::Vec2 screen = {1080, 1920});

    /// A child element with a RectTransform.
    engine::ui::RectTransform& Element(const std::string& name, engine::SceneObject* parent, engine::Vec2 anchorMin,
                                       engine::Vec2 anchorMax, engine::Vec2 pivot, engine::Vec2 position,
                                       engine::Vec2 size);

    vxtest::TestWorld tw;
    engine::input::InputSystem& input;
    engine::SceneObject& canvasObject;
    engine::ui::Canvas& canvas;
    engine::ui::UiSystem& ui;
};

}  // namespace uitest
