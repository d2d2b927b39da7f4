#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/log.h"

namespace engine {

class Component;
class Object;

/// Payload of an event as name lookup sees it.
enum class PayloadKind { None = 0, Int = 1, Float = 2, Bool = 3, Text = 4, Other = 5 };

/// How field values that point elsewhere are resolved while reading a file.
struct FieldContext {
    /// Local id inside the file -> object (null when the id is unknown).
    std::function<Object*(long long id)> resolveObject;
    /// Path of a data asset (or other loadable asset) -> the shared, read-only asset; null when it fails.
    std::function<std::shared_ptr<const void>(const std::string& path, std::type_index type)> loadAsset;
    /// For error lines: the file being read and the JSON path of the value at hand.
    std::string file;
    std::string path;
    /// Logs an error naming the file and the JSON path: "<file>: <path>: <message>".
    void Error(const std::string& message) const;
    /// Same context, one level deeper in the JSON path.
    FieldContext At(const std::string& key) const;
    FieldContext At(std::size_t index) const;
};

/// The numbers a field accepts; a value outside is an error line naming the file and path (the value
/// is still read: the component's own code keeps it safe). Arrays of numbers are checked element-wise.
struct FieldLimits {
    std::optional<double> least;
    bool leastExclusive = false;
    std::optional<double> most;
    /// Logs and answers false when `value` holds a number outside the limits.
    bool Check(const nlohmann::json& value, const FieldContext& ctx) const;
};

struct FieldInfo {
    std::string name;
    FieldLimits limits;
    std::function<void(void* self, const nlohmann::json& value, const FieldContext& ctx)> read;
    std::function<nlohmann::json(const void* self)> write;
};

struct EventInfo {
    std::string name;
    PayloadKind kind = PayloadKind::None;
    /// Connects a listener that receives the payload as JSON (null for none and for other kinds).
    std::function<Connection(void* self, std::function<void(const nlohmann::json&)> listener)> connect;
    /// The Event<...> member itself; cast it to the type its kind says (Event<>, Event<int>, ...).
    std::function<void*(void* self)> member;
};

struct OperationInfo {
    std::string name;
    int arity = 0;  // 0 or 1
    PayloadKind argumentKind = PayloadKind::None;
    std::function<void(void* self, const nlohmann::json& argument)> invoke;
};

/// What the registry knows of one type: components, data assets and plain records alike.
struct TypeInfo {
    std::string name;        ///< full name with namespace, dots between ("Managers.CoreManager")
    std::string simpleName;  ///< the part after the last dot
    std::type_index type = std::type_index(typeid(void));
    std::optional<std::type_index> baseType;
    std::function<void*(void* self)> toBase;                     ///< T* -> Base*
    std::function<void*(Component* c)> fromComponent;           ///< Component* -> T* (null if not a T)
    std::function<std::unique_ptr<Component>()> createComponent;  ///< null: not a component or abstract
    std::function<std::shared_ptr<void>()> createRecord;          ///< null: not a record
    std::vector<FieldInfo> fields;
    std::vector<EventInfo> events;
    std::vector<OperationInfo> operations;

    const TypeInfo* Base() const;
    /// This type or one of its bases is `other`.
    bool IsA(const TypeInfo& other) const;
    /// Field by name on this type or a base; `self` is moved to the type that declares it.
    const FieldInfo* FindField(const std::string& field, void*& self) const;
    /// Events of the bases first, then this type's, each in declaration order, with the pointer each needs.
    std::vector<std::pair<const EventInfo*, void*>> AllEvents(void* self) const;
    const OperationInfo* FindOperation(const std::string& op, void*& self) const;
    /// Every field name of this type and its bases.
    std::vector<const FieldInfo*> AllFields() const;
};

template <class T>
class TypeBuilder;

/// The one registry of component, data-asset and record types: fields, events and operations by name.
/// Scene and template loading, scene-authored events and named game events all use it.
class TypeRegistry {
public:
    template <class T>
    static bool Register(std::string name, void (*describe)(TypeBuilder<T>&));

    /// By full name or, when unique enough, simple name; null when unknown.
    static const TypeInfo* Find(const std::string& name);
    static const TypeInfo* Find(std::type_index type);
    template <class T>
    static const TypeInfo* Find() {
        return Find(std::type_index(typeid(T)));
    }
    static std::vector<const TypeInfo*> All();

    /// Reads the members of a JSON object into fields; unknown members are errors (logged, skipped).
    static void ReadFields(const TypeInfo& type, void* self, const nlohmann::json& object, const FieldContext& ctx);
    /// Writes every field of the object.
    static nlohmann::json WriteFields(const TypeInfo& type, const void* self);
    /// The component seen as the given registered type (null when it is not one).
    static void* AsType(const TypeInfo& type, Component& component);

private:
    static void Add(std::unique_ptr<TypeInfo> info);
};

}  // namespace engine

#include "engine/core/field_codec.h"

namespace engine {

namespace detail {
template <class... Args>
constexpr PayloadKind KindOf() {
    if constexpr (sizeof...(Args) == 0) {
        return PayloadKind::None;
    } else if constexpr (sizeof...(Args) == 1) {
        using A = std::decay_t<std::tuple_element_t<0, std::tuple<Args...>>>;
        if constexpr (std::is_same_v<A, bool>)
            return PayloadKind::Bool;
        else if constexpr (std::is_integral_v<A> || std::is_enum_v<A>)
            return PayloadKind::Int;
        else if constexpr (std::is_floating_point_v<A>)
            return PayloadKind::Float;
        else if constexpr (std::is_same_v<A, std::string>)
            return PayloadKind::Text;
        else
            return PayloadKind::Other;
    } else {
        return PayloadKind::Other;
    }
}
}  // namespace detail

/// Describes a type to the registry, inside ENGINE_TYPE(T, "Name") { ... } (as `t`).
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : _info(info) {}

    /// Fields of B (registered too) belong to T as well.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        _info.baseType = std::type_index(typeid(B));
        _info.toBase = [](void* self) -> void* { return static_cast<B*>(static_cast<T*>(self)); };
        return *this;
    }

    /// [Limits: not "type" or "enabled": scene files use those keys for the component itself]
    template <class V>
    TypeBuilder& Field(std::string name, V T::*member) {
        if (name == "type" || name == "enabled")
            Log::Error("Field '" + name + "' of " + _info.name + " is named like a key of the scene format");
        FieldInfo f;
        f.name = std::move(name);
        f.read = [member](void* self, const nlohmann::json& j, const FieldContext& ctx) {
            ReadValue(j, static_cast<T*>(self)->*member, ctx);
        };
        f.write = [member](const void* self) { return WriteValue(static_cast<const T*>(self)->*member); };
        _info.fields.push_back(std::move(f));
        return *this;
    }

    /// Limits of the field registered last: at least `v`, above `v`, at most `v`.
    TypeBuilder& AtLeast(double v) { return SetLeast(v, false); }
    TypeBuilder& Above(double v) { return SetLeast(v, true); }
    TypeBuilder& AtMost(double v) {
        if (!_info.fields.empty()) _info.fields.back().limits.most = v;
        return *this;
    }

    template <class... Args>
    TypeBuilder& Event(std::string name, engine::Event<Args...> T::*member) {
        EventInfo e;
        e.name = std::move(name);
        e.kind = detail::KindOf<Args...>();
        e.connect = [member](void* self, std::function<void(const nlohmann::json&)> fn) {
            return (static_cast<T*>(self)->*member).Connect([fn](Args... args) {
                if constexpr (sizeof...(Args) == 1 && detail::KindOf<Args...>() != PayloadKind::Other)
                    fn(nlohmann::json(args...));
                else
                    fn(nlohmann::json());
            });
        };
        e.member = [member](void* self) -> void* { return &(static_cast<T*>(self)->*member); };
        _info.events.push_back(std::move(e));
        return *this;
    }

    template <class R>
    TypeBuilder& Operation(std::string name, R (T::*fn)()) {
        OperationInfo op;
        op.name = std::move(name);
        op.invoke = [fn](void* self, const nlohmann::json&) { (static_cast<T*>(self)->*fn)(); };
        _info.operations.push_back(std::move(op));
        return *this;
    }

    template <class R, class A>
    TypeBuilder& Operation(std::string name, R (T::*fn)(A)) {
        OperationInfo op;
        op.name = std::move(name);
        op.arity = 1;
        op.argumentKind = detail::KindOf<A>();
        op.invoke = [fn](void* self, const nlohmann::json& j) {
            std::decay_t<A> value{};
            ReadValue(j, value, FieldContext{});
            (static_cast<T*>(self)->*fn)(value);
        };
        _info.operations.push_back(std::move(op));
        return *this;
    }

private:
    TypeBuilder& SetLeast(double v, bool exclusive) {
        if (!_info.fields.empty()) {
            _info.fields.back().limits.least = v;
            _info.fields.back().limits.leastExclusive = exclusive;
        }
        return *this;
    }

    TypeInfo& _info;
};

template <class T>
bool TypeRegistry::Register(std::string name, void (*describe)(TypeBuilder<T>&)) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    auto dot = name.rfind('.');
    info->simpleName = dot == std::string::npos ? name : name.substr(dot + 1);
    info->type = std::type_index(typeid(T));
    if constexpr (std::is_base_of_v<Component, T>) {
        info->fromComponent = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info->createComponent = [] { return std::unique_ptr<Component>(MakeComponent<T>()); };
    } else if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info->createRecord = [] { return std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); }); };
    }
    TypeBuilder<T> builder(*info);
    if (describe) describe(builder);
    Add(std::move(info));
    return true;
}

}  // namespace engine

#define ENGINE_TYPE_CONCAT2(a, b) a##b
#define ENGINE_TYPE_CONCAT(a, b) ENGINE_TYPE_CONCAT2(a, b)
#define ENGINE_TYPE_IMPL(T, NAME, ID)                                                                   \
    static void ENGINE_TYPE_CONCAT(vx_describe_, ID)(::engine::TypeBuilder<T> & t);                      \
    [[maybe_unused]] static const bool ENGINE_TYPE_CONCAT(vx_registered_, ID) =                          \
        ::engine::TypeRegistry::Register<T>(NAME, &ENGINE_TYPE_CONCAT(vx_describe_, ID));                \
    static void ENGINE_TYPE_CONCAT(vx_describe_, ID)([[maybe_unused]] ::engine::TypeBuilder<T> & t)

/// Registers a type in a .cpp file: ENGINE_TYPE(Managers::CoreManager, "Managers.CoreManager") {
///     t.Field("autoSave", &CoreManager::autoSave); t.Event("OnGameStarted", ...); t.Operation(...); }
#define ENGINE_TYPE(T, NAME) ENGINE_TYPE_IMPL(T, NAME, __COUNTER__)
