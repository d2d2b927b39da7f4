#pragma once
#include <string>
#include <vector>

struct sqlite3;

namespace engine {

class World;

/// The key-value settings store: int, float and text values by key, persisted in "settings.db" (SQLite)
/// in the persistent data folder. Every write is committed at once. A database file that cannot be
/// read is moved aside (kept, never deleted), an error line says where, and a fresh store is used.
/// One per world: World::Service<SettingsStore>().
class SettingsStore {
public:
    enum class ValueType { Int, Float, Text };
    struct Entry {
        std::string key;
        ValueType type;
        std::string text;  ///< the value as text (ints and floats in their usual decimal form)
    };

    explicit SettingsStore(World& world);
    /// Opens (or creates) the store at an explicit path; for tools and tests.
    explicit SettingsStore(const std::string& path);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// The stored value, or `fallback` when the key is absent. A value of another type is converted
    /// (a float read as int is truncated; text that is not a number reads as `fallback`).
    int GetInt(const std::string& key, int fallback = 0) const;
    float GetFloat(const std::string& key, float fallback = 0) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;

    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    /// Every key with its type and value, in key order.
    std::vector<Entry> All() const;

    const std::string& Path() const { return _path; }

private:
    void Open();
    std::string _path;
    sqlite3* _db = nullptr;
};

}  // namespace engine
