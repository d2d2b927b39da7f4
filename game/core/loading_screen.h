#pragma once
#include <vector>

#include "engine/core/ref.h"
#include "game/core/singleton.h"

namespace engine::ui {
class Graphic;
}

namespace UI {

/// The loading overlay: every graphic under it, fully opaque once it first becomes active.
class LoadingScreen : public Helpers::Singleton<LoadingScreen> {
public:
    float fadeDuration = 0.5f;

    /// Alpha of every collected graphic, colours kept.
    void SetAlpha(float a);
    /// Shows the game beneath (alpha 0).
    void FadeIn();
    /// Covers it (alpha 1).
    void FadeOut();
    bool FadedIn() const { return _fadedIn; }

    void OnFirstFrame() override;

private:
    std::vector<engine::Ref<engine::ui::Graphic>> _graphics;
    bool _fadedIn = true;
};

}  // namespace UI
