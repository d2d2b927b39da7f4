#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math.h"

namespace engine::render {

class Texture;

/// What kind of value a shader property holds.
enum class PropertyType { Float, Int, Vector, Color, Texture };

/// Blend factors of "_SrcBlend" / "_DstBlend", in the usual numbering.
enum class BlendFactor {
    Zero = 0, One = 1, DstColor = 2, SrcColor = 3, OneMinusDstColor = 4, SrcAlpha = 5, OneMinusSrcColor = 6,
    DstAlpha = 7, OneMinusDstAlpha = 8, SrcAlphaSaturate = 9, OneMinusSrcAlpha = 10
};

/// What a material draws with, read out of its named properties in one go: a back end reads this
/// every frame for every batch, where the lookups by name would cost more than the drawing.
struct MaterialDrawState {
    std::shared_ptr<Texture> baseMap;  ///< never null
    Vec4 baseColor{1};
    Vec4 emission{0, 0, 0, 1};
    Vec4 outlineColor{0, 0, 0, 1};
    float outlineWidth = 0;
    float cutoff = 0.5f;
    BlendFactor srcBlend = BlendFactor::One, dstBlend = BlendFactor::Zero;  ///< as drawn (see `blending`)
    bool blendedFactors = false;  ///< IsBlended()
    bool blending = false;        ///< drawn with blending: blended factors or the "_ALPHABLEND_ON" keyword
    bool alphaTest = false, premultiply = false, zWrite = true;
};

/// Named shader properties, keywords and a render queue for the one lit shader ("Lit"), or the
/// particle shader ("Particles"). Properties the shader does not declare are refused with a warning
/// naming them. Materials are shared by the renderers that use them; MeshRenderer::GetMaterial()
/// makes a renderer its own copy.
///
/// Lit properties: _BaseColor (colour, white), _BaseMap (texture, white), _EmissionColor (colour,
/// black), _OutlineColor (colour, black), _OutlineWidth (float, screen pixels at 1920 rows; 0 = none),
/// _Cutoff (float 0.5, with "_ALPHATEST_ON"), _SrcBlend / _DstBlend (int, One / Zero), _ZWrite (int, 1).
/// Keywords: "_ALPHATEST_ON", "_ALPHABLEND_ON", "_ALPHAPREMULTIPLY_ON".
struct ShaderProperty;

class Material {
public:
    using Value = std::variant<float, int, Vec4, Color, std::shared_ptr<Texture>>;

    explicit Material(std::string name = "Material", std::string shader = "Lit");

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Shader() const { return _shader; }

    /// A copy of every property, keyword and the queue; named "<name> (Instance)".
    std::shared_ptr<Material> Clone() const;

    bool HasProperty(std::string_view name) const;
    /// Setters warn and ignore unknown names (see the class comment). Floats and ints convert.
    void SetFloat(std::string_view name, float value);
    void SetInt(std::string_view name, int value);
    void SetVector(std::string_view name, Vec4 value);
    void SetColor(std::string_view name, Color value);
    /// Null texture: white.
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
    float GetFloat(std::string_view name) const;
    int GetInt(std::string_view name) const;
    Vec4 GetVector(std::string_view name) const;
    Color GetColor(std::string_view name) const;
    /// Never null: white when unset.
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;

    /// Shortcuts for _BaseColor.
    Color GetBaseColor() const { return GetColor("_BaseColor"); }
    void SetBaseColor(Color c) { SetColor("_BaseColor", c); }

    void EnableKeyword(const std::string& keyword);
    void DisableKeyword(const std::string& keyword);
    bool IsKeywordEnabled(const std::string& keyword) const;
    const std::set<std::string>& Keywords() const { return _keywords; }

    /// -1: the shader's default (2000 for Lit, 3000 for Particles).
    int renderQueue = -1;
    int RenderQueue() const;
    /// Whether the material draws with blending (anything but One / Zero).
    bool IsBlended() const;

    /// Applies a JSON object of properties: numbers, [r, g, b(, a)] / "#RRGGBB(AA)" colours, [x, y, z, w]
    /// vectors and texture paths (resolved by `loadTexture`). Faults are warnings naming `where`.
    void ApplyJson(const nlohmann::json& properties, const std::string& where,
                   const std::function<std::shared_ptr<Texture>(const std::string&)>& loadTexture);

    /// Grows with every change, so a back end can cache what it derived from the material.
    std::uint64_t Version() const { return _version; }

    /// The values drawn with, read again only after a change.
    const MaterialDrawState& DrawState() const;

private:
    /// The shader's property of that name and its place in `_values`; -1 after a warning when the shader
    /// has none of that name or it is not of a kind `wanted` converts to.
    int Check(std::string_view name, PropertyType wanted) const;
    int IndexOf(std::string_view name) const;
    std::string _name;
    std::string _shader;
    const std::vector<ShaderProperty>* _properties = nullptr;  ///< the shader's, never null
    /// One per shader property, in the shader's order, starting at its default. Flashes set colours many
    /// times a frame, so a value is found by its place rather than by name in a map.
    std::vector<Value> _values;
    std::set<std::string> _keywords;
    std::uint64_t _version = 1;
    bool _particles = false;
    mutable MaterialDrawState _drawState;
    mutable std::uint64_t _drawStateVersion = 0;  ///< the version _drawState was read at (0: never)
};

/// A property a shader declares: its type and default.
struct ShaderProperty {
    std::string name;
    PropertyType type;
    Material::Value defaultValue;
};
/// The properties of a shader by name ("Lit", "Particles"); null for unknown shaders.
const std::vector<ShaderProperty>* ShaderProperties(const std::string& shader);

/// Reads a material file: {"name": ..., "shader": "Lit", "renderQueue": -1, "keywords": [...],
/// "properties": {...}}. Faults are warnings naming the file; a missing file answers null after an error.
std::shared_ptr<Material> LoadMaterialFile(const std::string& fullPath,
                                           const std::function<std::shared_ptr<Texture>(const std::string&)>& loadTexture);

}  // namespace engine::render
