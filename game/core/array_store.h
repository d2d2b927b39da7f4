#pragma once
#include <optional>
#include <string>
#include <vector>

namespace engine {
class SettingsStore;
}

namespace Helpers {

/// String arrays in the settings store as one text: Base64 of [3, length of each entry...], "|", then
/// the entries back to back ("ab", "c" -> "AwIB|abc"; empty -> "Aw==|"). Lengths count characters
/// (Unicode code points of the UTF-8 text), 0 to 255 each.
class ArrayStore {
public:
    /// Stores the array under `key`; false (nothing stored, an error line) for a missing entry or one
    /// of 256 characters or more, and false when the store did not keep the value.
    static bool SetStringArray(engine::SettingsStore& store, const std::string& key,
                               const std::vector<std::optional<std::string>>& stringArray);
    static bool SetStringArray(engine::SettingsStore& store, const std::string& key,
                               const std::vector<std::string>& stringArray);
    /// The stored array; empty when absent, and empty with an error line when the value is unreadable.
    static std::vector<std::string> GetStringArray(const engine::SettingsStore& store, const std::string& key);

    /// The same on the current world's store.
    static bool SetStringArray(const std::string& key, const std::vector<std::string>& stringArray);
    static std::vector<std::string> GetStringArray(const std::string& key);

    static std::string Base64Encode(const std::string& bytes);
    /// Nothing when the text is not standard Base64 (padding optional).
    static std::optional<std::string> Base64Decode(const std::string& text);
};

}  // namespace Helpers
