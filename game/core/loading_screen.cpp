#include "game/core/loading_screen.h"

#include "engine/core/type_registry.h"
#include "engine/ui/graphic.h"

namespace UI {

void LoadingScreen::OnFirstFrame() {
    _graphics.clear();
    for (engine::ui::Graphic* g : Owner().GetComponentsInChildren<engine::ui::Graphic>(true)) _graphics.emplace_back(g);
    SetAlpha(1);
}

void LoadingScreen::SetAlpha(float a) {
    for (auto& g : _graphics)
        if (g) g->SetAlpha(a);
}

void LoadingScreen::FadeIn() {
    SetAlpha(0);
    _fadedIn = false;
}

void LoadingScreen::FadeOut() {
    SetAlpha(1);
    _fadedIn = true;
}

}  // namespace UI

ENGINE_TYPE(UI::LoadingScreen, "UI.LoadingScreen") {
    t.Field("fadeDuration", &UI::LoadingScreen::fadeDuration);
    t.Operation("FadeIn", &UI::LoadingScreen::FadeIn).Operation("FadeOut", &UI::LoadingScreen::FadeOut);
    t.Operation("SetAlpha", &UI::LoadingScreen::SetAlpha);
}
