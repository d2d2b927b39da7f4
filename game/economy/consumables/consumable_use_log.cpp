/*
 * Keeps the use log as one string array in the settings store; each append reads the whole array
 * and writes it back, and a value that cannot be decoded is first moved to a spare key.
 */
#include "game/economy/consumables/consumable_use_log.h"

#include "engine/core/log.h"
#include "engine/store/settings_store.h"
#include "game/core/array_store.h"

namespace Vortanix::Consumables {

bool ConsumableUseLog::Exists() const { return _store.HasKey(SaveKey); }

std::vector<std::string> ConsumableUseLog::Read() {
    if (!Exists()) return {};
    std::vector<std::string> entries = Helpers::ArrayStore::GetStringArray(_store, SaveKey);
    if (!entries.empty()) return entries;
    const std::string raw = _store.GetString(SaveKey, "");
    // An empty result alone does not prove damage: this exact text is accepted as an empty log and
    // stays where it is.
    if (raw == Helpers::ArrayStore::Base64Encode(std::string(1, '\x03')) + "|") return entries;
    const std::string aside = FreeAsideKey();
    // Copied before the original key is deleted, so the text is not dropped between the two steps.
    _store.SetString(aside, raw);
    _store.DeleteKey(SaveKey);
    engine::Log::Error(std::string("The consumable use log under \"") + SaveKey + "\" does not decode; kept as \"" +
                       aside + "\", and the car starts with no consumables");
    return {};
}

bool ConsumableUseLog::Append(const std::string& guid) {
    std::vector<std::string> entries = Read();
    entries.push_back(guid);
    return Helpers::ArrayStore::SetStringArray(_store, SaveKey, entries);
}

std::string ConsumableUseLog::FreeAsideKey() const {
    const std::string base = std::string(SaveKey) + ".unreadable";
    std::string key = base;
    // Tries the plain name, then .2, .3 and so on, so earlier set-aside values are kept.
    for (int n = 2; _store.HasKey(key); ++n) key = base + "." + std::to_string(n);
    return key;
}

}  // namespace Vortanix::Consumables
