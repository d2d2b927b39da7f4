#include "engine/render/material.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace engine::render {

namespace {

const std::vector<ShaderProperty> kLit = {
    {"_BaseColor", PropertyType::Color, Color::White()},
    {"_BaseMap", PropertyType::Texture, std::shared_ptr<Texture>()},
    {"_EmissionColor", PropertyType::Color, Color::Black()},
    {"_OutlineColor", PropertyType::Color, Color::Black()},
    {"_OutlineWidth", PropertyType::Float, 0.f},
    {"_Cutoff", PropertyType::Float, 0.5f},
    {"_SrcBlend", PropertyType::Int, 1},
    {"_DstBlend", PropertyType::Int, 0},
    {"_ZWrite", PropertyType::Int, 1},
};
const std::vector<ShaderProperty> kParticles = {
    {"_BaseColor", PropertyType::Color, Color::White()},
    {"_BaseMap", PropertyType::Texture, std::shared_ptr<Texture>()},
    {"_SrcBlend", PropertyType::Int, 5},
    {"_DstBlend", PropertyType::Int, 10},
    {"_ZWrite", PropertyType::Int, 0},
};

bool ParseHex(const std::string& s, Color& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        char* end = nullptr;
        std::string byte = s.substr(i + 1, 2);
        long v = std::strtol(byte.c_str(), &end, 16);
        if (!end || *end) return false;
        c[i / 2] = static_cast<float>(v) / 255.f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

bool ReadNumbers(const nlohmann::json& j, float* out, std::size_t minCount, std::size_t maxCount) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) return false;
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

}  // namespace

const std::vector<ShaderProperty>* ShaderProperties(const std::string& shader) {
    if (shader == "Lit") return &kLit;
    if (shader == "Particles") return &kParticles;
    return nullptr;
}

Material::Material(std::string name, std::string shader) : _name(std::move(name)), _shader(std::move(shader)) {
    if (!ShaderProperties(_shader)) {
        Log::Warning("Material \"" + _name + "\": unknown shader \"" + _shader + "\"; using Lit");
        _shader = "Lit";
    }
    _particles = _shader == "Particles";
    _properties = ShaderProperties(_shader);
    _values.reserve(_properties->size());
    for (const ShaderProperty& p : *_properties) _values.push_back(p.defaultValue);
}

std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(*this);
    copy->_name = _name + " (Instance)";
    copy->_version = 1;
    copy->_drawStateVersion = 0;  // the original's cache may be older than its values
    return copy;
}

int Material::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < _properties->size(); ++i)
        if ((*_properties)[i].name == name) return static_cast<int>(i);
    return -1;
}

int Material::Check(std::string_view name, PropertyType wanted) const {
    const int index = IndexOf(name);
    if (index < 0) {
        Log::Warning("Material \"" + _name + "\": unknown shader property \"" + std::string(name) + "\" (ignored)");
        return -1;
    }
    const PropertyType type = (*_properties)[index].type;
    bool numeric = (wanted == PropertyType::Float || wanted == PropertyType::Int) &&
                   (type == PropertyType::Float || type == PropertyType::Int);
    bool vectorish = (wanted == PropertyType::Vector || wanted == PropertyType::Color) &&
                     (type == PropertyType::Vector || type == PropertyType::Color);
    if (type != wanted && !numeric && !vectorish) {
        Log::Warning("Material \"" + _name + "\": shader property \"" + std::string(name) +
                     "\" has another type (ignored)");
        return -1;
    }
    return index;
}

bool Material::HasProperty(std::string_view name) const { return IndexOf(name) >= 0; }

void Material::SetFloat(std::string_view name, float value) {
    const int i = Check(name, PropertyType::Float);
    if (i < 0) return;
    if ((*_properties)[i].type == PropertyType::Int)
        _values[i] = static_cast<int>(std::lround(value));
    else
        _values[i] = value;
    ++_version;
}
void Material::SetInt(std::string_view name, int value) {
    const int i = Check(name, PropertyType::Int);
    if (i < 0) return;
    if ((*_properties)[i].type == PropertyType::Float)
        _values[i] = static_cast<float>(value);
    else
        _values[i] = value;
    ++_version;
}
void Material::SetVector(std::string_view name, Vec4 value) {
    const int i = Check(name, PropertyType::Vector);
    if (i < 0) return;
    if ((*_properties)[i].type == PropertyType::Color)
        _values[i] = Color::FromVec4(value);
    else
        _values[i] = value;
    ++_version;
}
void Material::SetColor(std::string_view name, Color value) {
    const int i = Check(name, PropertyType::Color);
    if (i < 0) return;
    if ((*_properties)[i].type == PropertyType::Vector)
        _values[i] = value.ToVec4();
    else
        _values[i] = value;
    ++_version;
}
void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    const int i = Check(name, PropertyType::Texture);
    if (i < 0) return;
    _values[i] = std::move(texture);
    ++_version;
}

namespace {
/// An unknown name reads as 0 of every kind, as it always has.
template <class F>
auto ValueOf(const std::vector<Material::Value>& values, int index, F&& convert) {
    static const Material::Value kUnknown(0.f);
    return convert(index >= 0 ? values[index] : kUnknown);  // both by reference: no copy of the value
}
}  // namespace

float Material::GetFloat(std::string_view name) const {
    return ValueOf(_values, IndexOf(name), [](const Value& v) {
        if (auto* f = std::get_if<float>(&v)) return *f;
        if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
        return 0.f;
    });
}
int Material::GetInt(std::string_view name) const {
    return ValueOf(_values, IndexOf(name), [](const Value& v) {
        if (auto* i = std::get_if<int>(&v)) return *i;
        if (auto* f = std::get_if<float>(&v)) return static_cast<int>(std::lround(*f));
        return 0;
    });
}
Vec4 Material::GetVector(std::string_view name) const {
    return ValueOf(_values, IndexOf(name), [](const Value& v) {
        if (auto* c = std::get_if<Color>(&v)) return c->ToVec4();
        if (auto* x = std::get_if<Vec4>(&v)) return *x;
        return Vec4(0);
    });
}
Color Material::GetColor(std::string_view name) const { return Color::FromVec4(GetVector(name)); }
std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    auto t = ValueOf(_values, IndexOf(name), [](const Value& v) {
        auto* p = std::get_if<std::shared_ptr<Texture>>(&v);
        return p ? *p : std::shared_ptr<Texture>();
    });
    return t ? t : Texture::White();
}

void Material::EnableKeyword(const std::string& keyword) {
    if (_keywords.insert(keyword).second) ++_version;
}
void Material::DisableKeyword(const std::string& keyword) {
    if (_keywords.erase(keyword)) ++_version;
}
bool Material::IsKeywordEnabled(const std::string& keyword) const { return _keywords.count(keyword) != 0; }

int Material::RenderQueue() const {
    if (renderQueue >= 0) return renderQueue;
    return _particles ? 3000 : 2000;
}

const MaterialDrawState& Material::DrawState() const {
    if (_drawStateVersion == _version) return _drawState;
    MaterialDrawState& d = _drawState;
    d.baseMap = GetTexture("_BaseMap");
    d.baseColor = GetVector("_BaseColor");
    d.emission = GetVector("_EmissionColor");
    d.outlineColor = GetVector("_OutlineColor");
    d.outlineWidth = GetFloat("_OutlineWidth");
    d.cutoff = GetFloat("_Cutoff");
    d.blendedFactors = IsBlended();
    d.blending = d.blendedFactors || IsKeywordEnabled("_ALPHABLEND_ON");
    int src = GetInt("_SrcBlend"), dst = GetInt("_DstBlend");
    if (d.blending && src == 1 && dst == 0) {  // blend keyword without factors: plain alpha blending
        src = static_cast<int>(BlendFactor::SrcAlpha);
        dst = static_cast<int>(BlendFactor::OneMinusSrcAlpha);
    }
    d.srcBlend = static_cast<BlendFactor>(src);
    d.dstBlend = static_cast<BlendFactor>(dst);
    d.alphaTest = IsKeywordEnabled("_ALPHATEST_ON");
    d.premultiply = IsKeywordEnabled("_ALPHAPREMULTIPLY_ON");
    d.zWrite = GetInt("_ZWrite") != 0;
    _drawStateVersion = _version;
    return d;
}

bool Material::IsBlended() const { return !(GetInt("_SrcBlend") == 1 && GetInt("_DstBlend") == 0); }

void Material::ApplyJson(const nlohmann::json& properties, const std::string& where,
                         const std::function<std::shared_ptr<Texture>(const std::string&)>& loadTexture) {
    if (!properties.is_object()) {
        if (!properties.is_null()) Log::Warning(where + ": material properties must be a JSON object");
        return;
    }
    for (auto& [name, value] : properties.items()) {
        const int index = IndexOf(name);
        if (index < 0) {
            Log::Warning(where + ": unknown shader property \"" + name + "\" (ignored)");
            continue;
        }
        bool ok = true;
        const ShaderProperty* p = &(*_properties)[index];
        switch (p->type) {
            case PropertyType::Float:
            case PropertyType::Int:
                ok = value.is_number();
                if (ok) SetFloat(name, value.get<float>());
                break;
            case PropertyType::Color:
            case PropertyType::Vector: {
                float c[4] = {1, 1, 1, 1};
                Color hex;
                if (value.is_string() && ParseHex(value.get<std::string>(), hex))
                    SetColor(name, hex);
                else if ((ok = ReadNumbers(value, c, p->type == PropertyType::Color ? 3 : 4, 4)))
                    SetVector(name, {c[0], c[1], c[2], c[3]});
                else
                    ok = false;
                break;
            }
            case PropertyType::Texture:
                ok = value.is_string() || value.is_null();
                if (value.is_string() && loadTexture)
                    SetTexture(name, loadTexture(value.get<std::string>()));
                else if (value.is_null())
                    SetTexture(name, nullptr);
                break;
        }
        if (!ok) Log::Warning(where + ": shader property \"" + name + "\" has a value of the wrong kind (ignored)");
    }
}

std::shared_ptr<Material> LoadMaterialFile(const std::string& fullPath,
                                           const std::function<std::shared_ptr<Texture>(const std::string&)>& loadTexture) {
    std::ifstream in(fullPath);
    if (!in) {
        Log::Error("Material file \"" + fullPath + "\" not found");
        return nullptr;
    }
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("Material file \"" + fullPath + "\" is not a JSON object");
        return nullptr;
    }
    // A member of the wrong kind is reported and left at its default, like a bad shader property.
    auto text = [&](const char* key, std::string fallback) {
        if (!j.contains(key)) return fallback;
        if (j[key].is_string()) return j[key].get<std::string>();
        Log::Warning("Material file \"" + fullPath + "\": \"" + key + "\" is not a text (ignored)");
        return fallback;
    };
    std::string name = text("name", std::string());
    if (name.empty()) {
        auto slash = fullPath.find_last_of('/');
        name = fullPath.substr(slash == std::string::npos ? 0 : slash + 1);
        if (auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    }
    auto m = std::make_shared<Material>(name, text("shader", "Lit"));
    if (j.contains("renderQueue") && j["renderQueue"].is_number_integer()) m->renderQueue = j["renderQueue"].get<int>();
    if (j.contains("keywords") && j["keywords"].is_array())
        for (auto& k : j["keywords"])
            if (k.is_string()) m->EnableKeyword(k.get<std::string>());
    if (j.contains("properties")) m->ApplyJson(j["properties"], fullPath, loadTexture);
    return m;
}

}  // namespace engine::render
