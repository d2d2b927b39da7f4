#include "engine/store/settings_store.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include <unistd.h>

#include <fmt/format.h>
#include <sqlite3.h>

#include "engine/core/log.h"
#include "engine/core/paths.h"

namespace engine {
namespace {

constexpr const char* kMemoryPath = ":memory:";

// The type column holds ValueType as a number; the value column holds the value in SQLite's own
// storage class (INTEGER, REAL or TEXT), so the file stays readable with the sqlite3 shell.
int TypeCode(SettingsStore::ValueType t) { return static_cast<int>(t); }

std::string FloatText(double value) { return fmt::format("{}", static_cast<float>(value)); }

/// A number written as text, with surrounding blanks allowed; false for anything else (and for
/// infinities and NaN, which no one types into a setting on purpose).
bool ParseNumber(const std::string& text, double& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
    if (begin < end && *begin == '+') ++begin;  // from_chars refuses a leading plus
    if (begin == end) return false;
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

/// The integrity check lists every fault on its own line under a "*** in database main ***" heading;
/// the log line carries the first fault.
std::string FirstFault(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.rfind("***", 0) != 0) return line;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return text;
}

int ClampToInt(double value) {
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    double t = std::trunc(value);
    return t <= lo ? std::numeric_limits<int>::min() : t >= hi ? std::numeric_limits<int>::max() : static_cast<int>(t);
}

bool IsContentFault(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_SCHEMA ||
           primary == SQLITE_FORMAT;
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

}  // namespace

struct SettingsStore::Stored {
    ValueType type = ValueType::Text;
    sqlite3_int64 integer = 0;
    double real = 0;
    std::string text;
};

SettingsStore::SettingsStore(World&) : _path(Paths::Data("settings.db")) { Open(); }

SettingsStore::SettingsStore(const std::string& path) : _path(path) { Open(); }

SettingsStore::~SettingsStore() { Close(); }

const char* SettingsStore::TypeName(ValueType type) {
    switch (type) {
        case ValueType::Int: return "int";
        case ValueType::Float: return "float";
        case ValueType::Text: return "text";
    }
    return "text";
}

void SettingsStore::Open() {
    std::string reason;
    OpenFault fault = TryOpen(reason);
    if (fault == OpenFault::None) return;
    if (fault == OpenFault::Content) {
        std::string moved = MoveAside();
        if (!moved.empty()) {
            Log::Error(fmt::format("Settings store {} could not be read ({}); moved it to {} and started a fresh store",
                                   _path, reason, moved));
            if (TryOpen(reason) == OpenFault::None) return;
        } else {
            reason += "; it could not be moved aside either, so it is left as it is";
        }
    }
    Log::Error(fmt::format("Settings store {} cannot be used ({}); settings are kept for this run only", _path,
                           reason));
    _path = kMemoryPath;
    TryOpen(reason);
}

SettingsStore::OpenFault SettingsStore::TryOpen(std::string& reason) {
    auto fail = [&](int rc, const std::string& what) {
        reason = what;
        Close();
        return IsContentFault(rc) ? OpenFault::Content : OpenFault::Place;
    };
    int rc = sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) return fail(rc, _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, 2000);

    // The full check reads every page and also matches each index against its table, so a damaged
    // file is found now rather than on some later read or write (the quick check passes a file whose
    // key index is broken, and then every lookup fails). A settings store is small; the check is cheap.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(_db, "PRAGMA integrity_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(_db));
    rc = sqlite3_step(check);
    std::string verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : "";
    if (rc != SQLITE_ROW) {
        std::string msg = sqlite3_errmsg(_db);
        sqlite3_finalize(check);
        return fail(rc, msg);
    }
    sqlite3_finalize(check);
    if (verdict != "ok") return fail(SQLITE_CORRUPT, "damaged: " + FirstFault(verdict));
    // A header that asks for a newer write format (a damaged byte, in practice) makes SQLite open a
    // file read-only although the system lets us write it: every write would then fail all game long,
    // so such a file is as unusable as a damaged one.
    if (sqlite3_db_readonly(_db, "main") == 1 && ::access(_path.c_str(), W_OK) == 0)
        return fail(SQLITE_CORRUPT, "its header allows reading only");

    // Schema: our one table, or an empty database that gets it. Anything else is someone else's file.
    sqlite3_stmt* info = nullptr;
    rc = sqlite3_prepare_v2(_db, "PRAGMA table_info(settings)", -1, &info, nullptr);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(_db));
    std::vector<std::pair<std::string, int>> columns;  // name, primary-key position
    while (sqlite3_step(info) == SQLITE_ROW)
        columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)), sqlite3_column_int(info, 5));
    sqlite3_finalize(info);
    if (columns.empty()) {
        sqlite3_stmt* count = nullptr;
        rc = sqlite3_prepare_v2(_db, "SELECT count(*) FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%'", -1, &count,
                                nullptr);
        if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(_db));
        int others = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : 0;
        sqlite3_finalize(count);
        if (others > 0) return fail(SQLITE_SCHEMA, "another schema: no settings table");
        rc = sqlite3_exec(_db, "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                          nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(_db));
    } else {
        const std::vector<std::pair<std::string, int>> expected{{"key", 1}, {"type", 0}, {"value", 0}};
        if (columns != expected) return fail(SQLITE_SCHEMA, "another schema: unexpected settings columns");
    }
    // Only now that the file is known to be ours may its header change. WAL with synchronous=NORMAL: a
    // commit is one append to the log without a sync; a crash can lose the newest commits but never
    // tears one.
    rc = sqlite3_exec(_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(_db));
    if (!Prepare(reason)) return fail(SQLITE_SCHEMA, reason);
    return OpenFault::None;
}

bool SettingsStore::Prepare(std::string& reason) {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&_get, "SELECT type, value FROM settings WHERE key = ?1"},
        {&_set,
         "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&_delete, "DELETE FROM settings WHERE key = ?1"},
        {&_deleteAll, "DELETE FROM settings"},
        {&_all, "SELECT key, type, value FROM settings ORDER BY key"},
    };
    for (auto& [slot, sql] : statements) {
        if (sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) != SQLITE_OK) {
            reason = sqlite3_errmsg(_db);
            return false;
        }
    }
    return true;
}

void SettingsStore::Close() {
    for (sqlite3_stmt** s : {&_get, &_set, &_delete, &_deleteAll, &_all}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (_db) sqlite3_close(_db);
    _db = nullptr;
}

std::string SettingsStore::MoveAside() {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string base = _path + ".corrupt-" + Timestamp();
    std::string target = base;
    for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n) target = base + "-" + std::to_string(n);
    fs::rename(_path, target, ec);
    if (ec) return {};
    // The journal files belong to the old bytes; left behind, they would be read into the fresh store.
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        std::error_code ignored;
        if (fs::exists(_path + companion, ignored)) fs::rename(_path + companion, target + companion, ignored);
    }
    return target;
}

bool SettingsStore::Read(const std::string& key, Stored& out) const {
    if (!_get) return false;
    sqlite3_bind_text(_get, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(_get);
    if (rc == SQLITE_ROW)
        Decode(_get, 0, out);
    else if (rc != SQLITE_DONE)
        Log::Error(fmt::format("Settings store {}: could not read '{}': {}", _path, key, sqlite3_errmsg(_db)));
    sqlite3_reset(_get);
    return rc == SQLITE_ROW;
}

void SettingsStore::Decode(sqlite3_stmt* row, int typeColumn, Stored& out) {
    const int valueColumn = typeColumn + 1;
    int code = sqlite3_column_int(row, typeColumn);
    int storage = sqlite3_column_type(row, valueColumn);
    if (code < 0 || code > 2)  // a row written by hand: trust the storage class
        code = storage == SQLITE_INTEGER ? 0 : storage == SQLITE_FLOAT ? 1 : 2;
    out.type = static_cast<ValueType>(code);
    out.integer = sqlite3_column_int64(row, valueColumn);
    // SQLite keeps a NaN as NULL; a float setting that reads NULL was one.
    out.real = storage == SQLITE_NULL && out.type == ValueType::Float ? std::numeric_limits<double>::quiet_NaN()
                                                                      : sqlite3_column_double(row, valueColumn);
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(row, valueColumn));
    out.text.assign(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(row, valueColumn)));
}

std::string SettingsStore::AsText(const Stored& v) {
    switch (v.type) {
        case ValueType::Int: return std::to_string(v.integer);
        case ValueType::Float: return FloatText(v.real);
        case ValueType::Text: return v.text;
    }
    return v.text;
}

int SettingsStore::GetInt(const std::string& key, int fallback) const {
    Stored v;
    if (!Read(key, v)) return fallback;
    switch (v.type) {
        case ValueType::Int:
            return ClampToInt(static_cast<double>(v.integer));
        case ValueType::Float:
            return std::isnan(v.real) ? fallback : ClampToInt(v.real);
        case ValueType::Text: {
            double d;
            return ParseNumber(v.text, d) ? ClampToInt(d) : fallback;
        }
    }
    return fallback;
}

float SettingsStore::GetFloat(const std::string& key, float fallback) const {
    Stored v;
    if (!Read(key, v)) return fallback;
    switch (v.type) {
        case ValueType::Int: return static_cast<float>(v.integer);
        case ValueType::Float: return static_cast<float>(v.real);
        case ValueType::Text: {
            double d;
            return ParseNumber(v.text, d) ? static_cast<float>(d) : fallback;
        }
    }
    return fallback;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& fallback) const {
    Stored v;
    return Read(key, v) ? AsText(v) : fallback;
}

sqlite3_stmt* SettingsStore::BeginWrite(const std::string& key, ValueType type) {
    if (!_set) return nullptr;
    sqlite3_bind_text(_set, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(_set, 2, TypeCode(type));
    return _set;
}

void SettingsStore::SetInt(const std::string& key, int value) {
    if (auto* s = BeginWrite(key, ValueType::Int)) {
        sqlite3_bind_int(s, 3, value);
        Run(s, "write", key);
    }
}

void SettingsStore::SetFloat(const std::string& key, float value) {
    if (auto* s = BeginWrite(key, ValueType::Float)) {
        sqlite3_bind_double(s, 3, static_cast<double>(value));
        Run(s, "write", key);
    }
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
    if (auto* s = BeginWrite(key, ValueType::Text)) {
        sqlite3_bind_text(s, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        Run(s, "write", key);
    }
}

bool SettingsStore::HasKey(const std::string& key) const {
    Stored ignored;
    return Read(key, ignored);
}

void SettingsStore::DeleteKey(const std::string& key) {
    if (!_delete) return;
    sqlite3_bind_text(_delete, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    Run(_delete, "delete", key);
}

void SettingsStore::DeleteAll() {
    if (_deleteAll) Run(_deleteAll, "delete", "every key");
}

std::vector<SettingsStore::Entry> SettingsStore::All() const {
    std::vector<Entry> out;
    if (!_all) return out;
    int rc;
    while ((rc = sqlite3_step(_all)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(_all, 0));
        std::string k(key ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(_all, 0)));
        Stored v;
        Decode(_all, 1, v);
        out.push_back({std::move(k), v.type, AsText(v)});
    }
    if (rc != SQLITE_DONE)
        Log::Error(fmt::format("Settings store {}: could not list the keys: {}", _path, sqlite3_errmsg(_db)));
    sqlite3_reset(_all);
    return out;
}

void SettingsStore::Run(sqlite3_stmt* statement, const char* what, const std::string& key) const {
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        Log::Error(fmt::format("Settings store {}: could not {} '{}': {}", _path, what, key, sqlite3_errmsg(_db)));
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

}  // namespace engine
