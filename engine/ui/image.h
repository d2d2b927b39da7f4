#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/graphic.h"

namespace engine::render {
class Texture;
}

namespace engine::ui {

enum class ImageType {
    Simple = 0,  ///< the sprite stretched over the rectangle
    Filled = 1,  ///< only `fillAmount` of it, cut by `fillMethod` from `fillOrigin`
    Sliced = 2,  ///< corners kept at their size (the built-in "round" sprite); others draw as Simple
};

enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };

/// Fill origins: Horizontal 0 = left, 1 = right; Vertical 0 = bottom, 1 = top;
/// Radial360 0 = bottom, 1 = right, 2 = top, 3 = left.
enum FillOrigin : int { Left = 0, Right = 1, Bottom = 0, Top = 1 };
enum RadialOrigin : int { RadialBottom = 0, RadialRight = 1, RadialTop = 2, RadialLeft = 3 };


/// Triangles (three vertices each) covering `amount` (0..1) of `rect`: a strip for Horizontal and
/// Vertical; for Radial360 the sector swept from `origin` by amount x 360 degrees (clockwise or not),
/// measured in the rectangle's normalised space so a non-square image fills like a square one.
/// UVs map the rectangle onto 0..1.
std::vector<LocalVertex> FillGeometry(const Rect& rect, FillMethod method, int origin, float amount, bool clockwise);
/// The same, appended to `out`.
void AppendFillGeometry(std::vector<LocalVertex>& out, const Rect& rect, FillMethod method, int origin, float amount,
                        bool clockwise);

/// An image: a sprite (a PNG path under assets/, or a built-in sprite drawn in code: "white",
/// "round" (rounded square), "circle"; empty draws white), tinted by `color`. A missing file draws
/// the magenta fallback after a warning naming it.
class Image : public Graphic {
public:
    std::string sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool preserveAspect = false;

    float FillAmount() const { return fillAmount; }
    /// [Limits: clamped to 0..1]
    void SetFillAmount(float amount);
    /// Changes the sprite (path or built-in name); "" shows white.
    void SetSprite(const std::string& pathOrName);
    /// Draws a texture made in code instead of a sprite file (null: back to `sprite`).
    void SetTexture(std::shared_ptr<render::Texture> texture);

    void Draw(DrawContext& ctx, const ElementGeometry& geometry, float alpha) override;

private:
    std::shared_ptr<render::Texture> _texture;
    bool _codeTexture = false;
    std::string _resolvedSprite;
    bool _resolved = false;
};

}  // namespace engine::ui
