#pragma once
// Reading and writing field values as JSON. Supported: bool, numbers, enums (as numbers), text,
// Vec2/3/4, Quat (three Euler degrees or x, y, z, w), Color ([r, g, b(, a)] or "#RRGGBB(AA)"),
// std::vector and std::array of supported values, Ref<T> (a local id in the same file), shared
// pointers to data assets (a path), TemplateRef (a path), SceneEvent, and registered record types
// (a JSON object of their fields). A number that does not fit its field (out of range, or not whole
// for an integer) is an error line and the field keeps its value.
#include <array>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/asset_refs.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace engine {

struct FieldContext;

template <class V>
void ReadValue(const nlohmann::json& j, V& out, const FieldContext& ctx);
template <class V>
nlohmann::json WriteValue(const V& v);

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStdArray : std::false_type {};
template <class T, std::size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

/// Types with their own JSON form (SceneEvent) derive from this.
struct CustomJsonField {};

/// A JSON integer (or a whole float) within [min, max] into `out`; anything else is an error line that
/// names the value and the range, and `out` is left as it was.
bool ReadSignedInteger(const nlohmann::json& j, long long min, long long max, long long& out, const FieldContext& ctx);
bool ReadUnsignedInteger(const nlohmann::json& j, unsigned long long max, unsigned long long& out,
                         const FieldContext& ctx);
/// A JSON number that fits a float; an error line otherwise.
bool ReadFloat(const nlohmann::json& j, float& out, const FieldContext& ctx);

template <class I>
bool ReadInteger(const nlohmann::json& j, I& out, const FieldContext& ctx) {
    using Limits = std::numeric_limits<I>;
    if constexpr (std::is_signed_v<I>) {
        long long v = 0;
        if (!ReadSignedInteger(j, Limits::min(), Limits::max(), v, ctx)) return false;
        out = static_cast<I>(v);
    } else {
        unsigned long long v = 0;
        if (!ReadUnsignedInteger(j, Limits::max(), v, ctx)) return false;
        out = static_cast<I>(v);
    }
    return true;
}

bool ReadFloatArray(const nlohmann::json& j, float* out, int minCount, int maxCount, const FieldContext& ctx);
bool ReadColor(const nlohmann::json& j, Color& out, const FieldContext& ctx);
void ReadRecord(std::type_index type, void* self, const nlohmann::json& j, const FieldContext& ctx);
nlohmann::json WriteRecord(std::type_index type, const void* self);
Object* ResolveObject(const nlohmann::json& j, const FieldContext& ctx);
std::shared_ptr<const void> LoadAsset(const nlohmann::json& j, std::type_index type, const FieldContext& ctx);
void FieldError(const FieldContext& ctx, const std::string& message);
const FieldContext& ChildContext(const FieldContext& ctx, std::size_t index, FieldContext& storage);
/// FieldContext, named through the value type so that a local of it inside the templates below is
/// only made at instantiation, where the type is complete (clang checks non-dependent locals early).
template <class V>
struct ContextFor {
    using type = FieldContext;
};
}  // namespace detail

template <class V>
void ReadValue(const nlohmann::json& j, V& out, const FieldContext& ctx) {
    using namespace detail;
    if constexpr (std::is_same_v<V, bool>) {
        if (j.is_boolean())
            out = j.get<bool>();
        else if (j.is_number())
            out = j.get<double>() != 0;
        else
            FieldError(ctx, "expected a boolean");
    } else if constexpr (std::is_enum_v<V>) {
        std::underlying_type_t<V> v{};
        if (!j.is_number_integer())
            FieldError(ctx, "expected an integer (enumeration value)");
        else if (ReadInteger(j, v, ctx))
            out = static_cast<V>(v);
    } else if constexpr (std::is_integral_v<V>) {
        if (j.is_number())
            ReadInteger(j, out, ctx);
        else
            FieldError(ctx, "expected a number");
    } else if constexpr (std::is_same_v<V, float>) {
        if (j.is_number())
            ReadFloat(j, out, ctx);
        else
            FieldError(ctx, "expected a number");
    } else if constexpr (std::is_floating_point_v<V>) {
        if (j.is_number())
            out = static_cast<V>(j.get<double>());
        else
            FieldError(ctx, "expected a number");
    } else if constexpr (std::is_same_v<V, std::string>) {
        if (j.is_string())
            out = j.get<std::string>();
        else
            FieldError(ctx, "expected a text");
    } else if constexpr (std::is_same_v<V, Vec2>) {
        ReadFloatArray(j, &out.x, 2, 2, ctx);
    } else if constexpr (std::is_same_v<V, Vec3>) {
        ReadFloatArray(j, &out.x, 3, 3, ctx);
    } else if constexpr (std::is_same_v<V, Vec4>) {
        ReadFloatArray(j, &out.x, 4, 4, ctx);
    } else if constexpr (std::is_same_v<V, Quat>) {
        float v[4] = {0, 0, 0, 1};
        if (j.is_array() && j.size() == 3) {
            if (ReadFloatArray(j, v, 3, 3, ctx)) out = math::FromEuler({v[0], v[1], v[2]});
        } else if (ReadFloatArray(j, v, 4, 4, ctx)) {
            out = glm::normalize(Quat(v[3], v[0], v[1], v[2]));
        }
    } else if constexpr (std::is_same_v<V, Color>) {
        ReadColor(j, out, ctx);
    } else if constexpr (std::is_same_v<V, TemplateRef>) {
        if (j.is_null())
            out.path.clear();
        else if (j.is_string())
            out.path = j.get<std::string>();
        else
            FieldError(ctx, "expected a template path");
    } else if constexpr (IsVector<V>::value) {
        if (!j.is_array()) {
            FieldError(ctx, "expected an array");
            return;
        }
        out.clear();
        out.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            typename ContextFor<V>::type storage;
            if constexpr (std::is_same_v<typename V::value_type, bool>) {
                bool b = false;
                ReadValue(j[i], b, ChildContext(ctx, i, storage));
                out[i] = b;
            } else {
                ReadValue(j[i], out[i], ChildContext(ctx, i, storage));
            }
        }
    } else if constexpr (IsStdArray<V>::value) {
        if (!j.is_array()) {
            FieldError(ctx, "expected an array");
            return;
        }
        for (std::size_t i = 0; i < out.size() && i < j.size(); ++i) {
            typename ContextFor<V>::type storage;
            ReadValue(j[i], out[i], ChildContext(ctx, i, storage));
        }
    } else if constexpr (IsRef<V>::value) {
        using T = std::remove_cv_t<std::remove_reference_t<decltype(*out.Get())>>;
        out.Reset();
        if (j.is_null()) return;
        Object* o = ResolveObject(j, ctx);
        if (!o) return;
        if constexpr (std::is_same_v<T, SceneObject>) {
            out.Reset(dynamic_cast<SceneObject*>(o));
        } else {
            if (auto* so = dynamic_cast<SceneObject*>(o))
                out.Reset(so->GetComponent<T>());
            else
                out.Reset(dynamic_cast<T*>(o));
            if (!out) FieldError(ctx, "the referenced object has no component of the field's type");
        }
    } else if constexpr (IsSharedPtr<V>::value) {
        using T = std::remove_cv_t<typename V::element_type>;
        out.reset();
        if (j.is_null()) return;
        auto asset = LoadAsset(j, std::type_index(typeid(T)), ctx);
        out = std::const_pointer_cast<T>(std::static_pointer_cast<const T>(asset));
    } else if constexpr (std::is_base_of_v<CustomJsonField, V>) {
        out.ReadJson(j, ctx);
    } else {
        ReadRecord(std::type_index(typeid(V)), &out, j, ctx);
    }
}

template <class V>
nlohmann::json WriteValue(const V& v) {
    using namespace detail;
    if constexpr (std::is_same_v<V, bool> || std::is_integral_v<V> || std::is_floating_point_v<V> ||
                  std::is_same_v<V, std::string>) {
        return v;
    } else if constexpr (std::is_enum_v<V>) {
        return static_cast<long long>(v);
    } else if constexpr (std::is_same_v<V, Vec2>) {
        return {v.x, v.y};
    } else if constexpr (std::is_same_v<V, Vec3>) {
        return {v.x, v.y, v.z};
    } else if constexpr (std::is_same_v<V, Vec4>) {
        return {v.x, v.y, v.z, v.w};
    } else if constexpr (std::is_same_v<V, Quat>) {
        return {v.x, v.y, v.z, v.w};
    } else if constexpr (std::is_same_v<V, Color>) {
        return {v.r, v.g, v.b, v.a};
    } else if constexpr (std::is_same_v<V, TemplateRef>) {
        return v.path.empty() ? nlohmann::json() : nlohmann::json(v.path);
    } else if constexpr (IsVector<V>::value || IsStdArray<V>::value) {
        nlohmann::json a = nlohmann::json::array();
        for (const auto& e : v) a.push_back(WriteValue<std::decay_t<decltype(e)>>(e));
        return a;
    } else if constexpr (IsRef<V>::value || IsSharedPtr<V>::value) {
        return nlohmann::json();  // references are written by the tools that know the file's ids
    } else if constexpr (std::is_base_of_v<CustomJsonField, V>) {
        return v.WriteJson();
    } else {
        return WriteRecord(std::type_index(typeid(V)), &v);
    }
}

}  // namespace engine
