#pragma once
#include <string>
#include <vector>

namespace engine {
class SettingsStore;
}

namespace Vortanix::Consumables {

/// The log of every consumable use, one guid per use in order, kept as a string array in the settings
/// store under "consumables".
class ConsumableUseLog {
public:
    static constexpr const char* SaveKey = "consumables";

    explicit ConsumableUseLog(engine::SettingsStore& store) : _store(store) {}

    bool Exists() const;
    /// The logged guids. A stored value that does not decode is never overwritten: it is moved to
    /// "consumables.unreadable" (or the first free "consumables.unreadable.N"), an error line says so,
    /// and the log reads as empty.
    std::vector<std::string> Read();
    /// Adds one entry at the end; false (with the store's error line) when it could not be stored.
    bool Append(const std::string& guid);

private:
    std::string FreeAsideKey() const;

    engine::SettingsStore& _store;
};

}  // namespace Vortanix::Consumables
