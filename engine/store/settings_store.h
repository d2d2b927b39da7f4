#pragma once
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class World;

/// The key-value settings store: int, float and text values by key, persisted in "settings.db" (SQLite)
/// in the persistent data folder. Every write is committed at once (its own transaction; WAL journal, so
/// a crash loses at most the last writes and never leaves a half-written value). A database file that
/// cannot be read (not a database, corrupt, another schema) is moved aside to
/// "settings.db.corrupt-<yyyymmdd-hhmmss>" (kept, never deleted), an error line says where, and a fresh
/// store is used. Keys are any text; they only ever reach SQLite as bound parameters.
/// Main thread only. One per world: World::Service<SettingsStore>().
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

    /// The stored value, or `fallback` when the key is absent. A value of another type is converted:
    /// - GetInt: a float is truncated toward zero (clamped to the int range); text holding a number
    ///   ("42", " -7 ", "3.9") reads as that number (truncated); other text reads as `fallback`.
    /// - GetFloat: an int reads as the nearest float; text holding a number reads as it, else `fallback`.
    /// - GetString: ints and floats read in their shortest decimal form ("42", "0.1", "-2.5").
    int GetInt(const std::string& key, int fallback = 0) const;
    float GetFloat(const std::string& key, float fallback = 0) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;

    /// Stores the value under `key` (replacing any value of any type) and commits it.
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    bool HasKey(const std::string& key) const;
    /// Removes the key; nothing happens when it is absent.
    void DeleteKey(const std::string& key);
    /// Removes every key.
    void DeleteAll();
    /// Every key with its type and value, in key order (bytewise).
    std::vector<Entry> All() const;

    /// The database file; ":memory:" when no file could be opened (values then last for this run only).
    const std::string& Path() const { return _path; }
    /// Lower-case name of a type as --dump-settings prints it: "int", "float", "text".
    static const char* TypeName(ValueType type);

private:
    struct Stored;
    /// Why a database could not be used: its content (move the file aside) or its place (leave it alone).
    enum class OpenFault { None, Content, Place };
    void Open();
    /// Opens `_path` and checks it; on a fault the database is closed and `reason` says why.
    OpenFault TryOpen(std::string& reason);
    bool Prepare(std::string& reason);
    void Close();
    /// Renames the unreadable file (and its journal files) aside; the new path, or empty on failure.
    std::string MoveAside();
    bool Read(const std::string& key, Stored& out) const;
    /// Reads a (type, value) column pair of the current row.
    static void Decode(sqlite3_stmt* row, int typeColumn, Stored& out);
    static std::string AsText(const Stored& value);
    /// The write statement with key and type bound; the caller binds the value (parameter 3) and runs it.
    sqlite3_stmt* BeginWrite(const std::string& key, ValueType type);
    /// Runs a statement to its end and resets it; a failure is an error line naming `what`.
    void Run(sqlite3_stmt* statement, const char* what, const std::string& key) const;

    std::string _path;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _get = nullptr;
    sqlite3_stmt* _set = nullptr;
    sqlite3_stmt* _delete = nullptr;
    sqlite3_stmt* _deleteAll = nullptr;
    sqlite3_stmt* _all = nullptr;
};

}  // namespace engine
