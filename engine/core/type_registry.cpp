#include "engine/core/type_registry.h"

#include <climits>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace engine {
namespace {

struct RegistryState {
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::unordered_map<std::string, const TypeInfo*> byName;
    std::unordered_map<std::string, const TypeInfo*> bySimpleName;  // null when ambiguous
    std::unordered_map<std::type_index, const TypeInfo*> byType;
};

RegistryState& State() {
    static RegistryState state;
    return state;
}

}  // namespace

void FieldContext::Error(const std::string& message) const {
    Log::Error(fmt::format("{}: {}: {}", file.empty() ? "<data>" : file, path.empty() ? "/" : path, message));
}

FieldContext FieldContext::At(const std::string& key) const {
    FieldContext c = *this;
    c.path = path + "/" + key;
    return c;
}

FieldContext FieldContext::At(std::size_t index) const {
    FieldContext c = *this;
    c.path = path + "/" + std::to_string(index);
    return c;
}

const TypeInfo* TypeInfo::Base() const { return baseType ? TypeRegistry::Find(*baseType) : nullptr; }

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->Base())
        if (t == &other) return true;
    return false;
}

const FieldInfo* TypeInfo::FindField(const std::string& field, void*& self) const {
    for (const TypeInfo* t = this; t; t = t->Base()) {
        for (const FieldInfo& f : t->fields)
            if (f.name == field) return &f;
        if (!t->Base()) break;
        self = t->toBase(self);
    }
    return nullptr;
}

std::vector<std::pair<const EventInfo*, void*>> TypeInfo::AllEvents(void* self) const {
    std::vector<const TypeInfo*> chain;
    std::vector<void*> selves;
    for (const TypeInfo* t = this; t; t = t->Base()) {
        chain.push_back(t);
        selves.push_back(self);
        if (t->Base()) self = t->toBase(self);
    }
    std::vector<std::pair<const EventInfo*, void*>> out;
    for (std::size_t i = chain.size(); i-- > 0;)
        for (const EventInfo& e : chain[i]->events) out.push_back({&e, selves[i]});
    return out;
}

const OperationInfo* TypeInfo::FindOperation(const std::string& op, void*& self) const {
    for (const TypeInfo* t = this; t; t = t->Base()) {
        for (const OperationInfo& o : t->operations)
            if (o.name == op) return &o;
        if (!t->Base()) break;
        self = t->toBase(self);
    }
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> out;
    for (const TypeInfo* t = this; t; t = t->Base())
        for (const FieldInfo& f : t->fields) out.push_back(&f);
    return out;
}

void TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    RegistryState& s = State();
    const TypeInfo* raw = info.get();
    s.byName[raw->name] = raw;
    auto it = s.bySimpleName.find(raw->simpleName);
    if (it == s.bySimpleName.end())
        s.bySimpleName[raw->simpleName] = raw;
    else if (it->second != raw)
        it->second = nullptr;  // two types share the simple name: only the full name finds them
    s.byType[raw->type] = raw;
    s.types.push_back(std::move(info));
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
    RegistryState& s = State();
    if (auto it = s.byName.find(name); it != s.byName.end()) return it->second;
    if (auto it = s.bySimpleName.find(name); it != s.bySimpleName.end()) return it->second;
    return nullptr;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    RegistryState& s = State();
    auto it = s.byType.find(type);
    return it == s.byType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& t : State().types) out.push_back(t.get());
    return out;
}

void TypeRegistry::ReadFields(const TypeInfo& type, void* self, const nlohmann::json& object, const FieldContext& ctx) {
    if (!object.is_object()) {
        ctx.Error("expected an object of fields for " + type.name);
        return;
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == "type" || it.key() == "enabled") continue;  // read by the loaders themselves
        void* target = self;
        const FieldInfo* f = type.FindField(it.key(), target);
        FieldContext fieldCtx = ctx.At(it.key());
        if (!f) {
            fieldCtx.Error("unknown field '" + it.key() + "' of " + type.name);
            continue;
        }
        f->limits.Check(it.value(), fieldCtx);
        f->read(target, it.value(), fieldCtx);
    }
}

bool FieldLimits::Check(const nlohmann::json& value, const FieldContext& ctx) const {
    if (!least && !most) return true;
    if (value.is_array()) {
        bool ok = true;
        for (std::size_t i = 0; i < value.size(); ++i) ok = Check(value[i], ctx.At(i)) && ok;
        return ok;
    }
    if (!value.is_number()) return true;  // the field's reader reports a wrong type
    const double v = value.get<double>();
    if (least && (leastExclusive ? !(v > *least) : !(v >= *least))) {
        ctx.Error(fmt::format("{} is {} {}", value.dump(), leastExclusive ? "not above" : "below the least allowed value",
                              *least));
        return false;
    }
    if (most && !(v <= *most)) {
        ctx.Error(fmt::format("{} is above the most allowed value {}", value.dump(), *most));
        return false;
    }
    return true;
}

nlohmann::json TypeRegistry::WriteFields(const TypeInfo& type, const void* self) {
    nlohmann::json out = nlohmann::json::object();
    void* p = const_cast<void*>(self);
    for (const TypeInfo* t = &type; t; t = t->Base()) {
        for (const FieldInfo& f : t->fields) out[f.name] = f.write(p);
        if (t->Base()) p = t->toBase(p);
    }
    return out;
}

void* TypeRegistry::AsType(const TypeInfo& type, Component& component) {
    return type.fromComponent ? type.fromComponent(&component) : nullptr;
}

namespace detail {

void FieldError(const FieldContext& ctx, const std::string& message) { ctx.Error(message); }

const FieldContext& ChildContext(const FieldContext& ctx, std::size_t index, FieldContext& storage) {
    storage = ctx.At(index);
    return storage;
}

namespace {
template <class Bound>
bool OutOfRange(const nlohmann::json& j, const FieldContext& ctx, Bound min, Bound max) {
    ctx.Error(fmt::format("{} does not fit this field ({} to {})", j.dump(), min, max));
    return false;
}

bool FitsFloat(double d) { return std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max()); }

bool NotAFloat(const nlohmann::json& j, const FieldContext& ctx) {
    ctx.Error(fmt::format("{} does not fit this field (a float)", j.dump()));
    return false;
}

// A float value that is whole and within [min, maxPlusOne), so casting it to the integer type is exact.
template <class Bound>
bool WholeFloatFits(const nlohmann::json& j, const FieldContext& ctx, Bound min, Bound max) {
    const double d = j.get<double>();
    if (d != std::trunc(d)) {
        ctx.Error(fmt::format("expected a whole number, not {}", j.dump()));
        return false;
    }
    // (double)max + 1 is exact up to 32 bits and rounds to 2^63 or 2^64 for 64, the true bound either way.
    if (d < static_cast<double>(min) || d >= static_cast<double>(max) + 1.0) return OutOfRange(j, ctx, min, max);
    return true;
}
}  // namespace

bool ReadSignedInteger(const nlohmann::json& j, long long min, long long max, long long& out, const FieldContext& ctx) {
    if (j.is_number_unsigned()) {
        const unsigned long long u = j.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(max)) return OutOfRange(j, ctx, min, max);
        out = static_cast<long long>(u);
    } else if (j.is_number_integer()) {
        const long long v = j.get<long long>();
        if (v < min || v > max) return OutOfRange(j, ctx, min, max);
        out = v;
    } else if (j.is_number_float()) {
        if (!WholeFloatFits(j, ctx, min, max)) return false;
        out = static_cast<long long>(j.get<double>());
    } else {
        ctx.Error("expected a number");
        return false;
    }
    return true;
}

bool ReadUnsignedInteger(const nlohmann::json& j, unsigned long long max, unsigned long long& out,
                         const FieldContext& ctx) {
    if (j.is_number_unsigned()) {
        const unsigned long long u = j.get<unsigned long long>();
        if (u > max) return OutOfRange(j, ctx, 0ull, max);
        out = u;
    } else if (j.is_number_integer()) {
        return OutOfRange(j, ctx, 0ull, max);  // a signed JSON integer is a negative one
    } else if (j.is_number_float()) {
        if (!WholeFloatFits(j, ctx, 0ull, max)) return false;
        out = static_cast<unsigned long long>(j.get<double>());
    } else {
        ctx.Error("expected a number");
        return false;
    }
    return true;
}

bool ReadFloat(const nlohmann::json& j, float& out, const FieldContext& ctx) {
    // Beyond the float range the value would turn infinite, and the cast is undefined.
    const double d = j.get<double>();
    if (!FitsFloat(d)) return NotAFloat(j, ctx);
    out = static_cast<float>(d);
    return true;
}

bool ReadFloatArray(const nlohmann::json& j, float* out, int minCount, int maxCount, const FieldContext& ctx) {
    if (j.is_object()) {
        static const char* names[] = {"x", "y", "z", "w"};
        for (int i = 0; i < maxCount; ++i)
            if (j.contains(names[i]) && j[names[i]].is_number()) {
                const double d = j[names[i]].get<double>();
                if (FitsFloat(d))
                    out[i] = static_cast<float>(d);
                else
                    NotAFloat(j[names[i]], ctx.At(names[i]));
            }
        return true;
    }
    if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > maxCount) {
        ctx.Error(fmt::format("expected an array of {} numbers", maxCount));
        return false;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            ctx.Error("expected numbers");
            return false;
        }
    }
    for (std::size_t i = 0; i < j.size(); ++i)
        if (!FitsFloat(j[i].get<double>())) return NotAFloat(j[i], ctx.At(i));
    for (std::size_t i = 0; i < j.size(); ++i) out[i] = static_cast<float>(j[i].get<double>());
    return true;
}

bool ReadColor(const nlohmann::json& j, Color& out, const FieldContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s = s.substr(1);
        if ((s.size() == 6 || s.size() == 8) && s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
            auto byte = [&](int i) { return std::stoi(s.substr(i * 2, 2), nullptr, 16) / 255.f; };
            out = Color(byte(0), byte(1), byte(2), s.size() == 8 ? byte(3) : 1.f);
            return true;
        }
        ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        return false;
    }
    float v[4] = {1, 1, 1, 1};
    if (!ReadFloatArray(j, v, 3, 4, ctx)) return false;
    out = Color(v[0], v[1], v[2], v[3]);
    return true;
}

void ReadRecord(std::type_index type, void* self, const nlohmann::json& j, const FieldContext& ctx) {
    const TypeInfo* info = TypeRegistry::Find(type);
    if (!info) {
        ctx.Error(std::string("no reader for a field of type ") + type.name());
        return;
    }
    TypeRegistry::ReadFields(*info, self, j, ctx);
}

nlohmann::json WriteRecord(std::type_index type, const void* self) {
    const TypeInfo* info = TypeRegistry::Find(type);
    return info ? TypeRegistry::WriteFields(*info, self) : nlohmann::json();
}

Object* ResolveObject(const nlohmann::json& j, const FieldContext& ctx) {
    if (!j.is_number_integer()) {
        ctx.Error("expected the local id of an object");
        return nullptr;
    }
    if (j.is_number_unsigned() && j.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX)) {
        ctx.Error(fmt::format("reference to id {} resolves to nothing", j.dump()));
        return nullptr;
    }
    Object* o = ctx.resolveObject ? ctx.resolveObject(j.get<long long>()) : nullptr;
    if (!o) ctx.Error(fmt::format("reference to id {} resolves to nothing", j.get<long long>()));
    return o;
}

std::shared_ptr<const void> LoadAsset(const nlohmann::json& j, std::type_index type, const FieldContext& ctx) {
    if (!j.is_string()) {
        ctx.Error("expected an asset path");
        return nullptr;
    }
    if (!ctx.loadAsset) {
        ctx.Error("no asset loader for '" + j.get<std::string>() + "'");
        return nullptr;
    }
    auto asset = ctx.loadAsset(j.get<std::string>(), type);
    if (!asset) ctx.Error("asset '" + j.get<std::string>() + "' could not be loaded");
    return asset;
}

}  // namespace detail
}  // namespace engine
