#include "game/core/player_settings.h"

#include <charconv>
#include <optional>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/store/settings_store.h"

namespace Vortanix {

namespace {
using engine::SettingsStore;
namespace Keys = Managers::SaveKeys;

/// The stored flag, or nothing when the entry is not the int 0 or 1.
std::optional<bool> Parse(const SettingsStore::Entry& entry) {
    int value = -1;
    const char* end = entry.text.data() + entry.text.size();
    const bool isInt = entry.type == SettingsStore::ValueType::Int &&
                       std::from_chars(entry.text.data(), end, value).ptr == end;
    if (isInt && (value == 0 || value == 1)) return value == 1;
    return std::nullopt;
}
}  // namespace

const std::array<PlayerSettings::Preference, 4>& PlayerSettings::Preferences() {
    using P = engine::services::PlayerPreferences;
    static const std::array<Preference, 4> all{{{Keys::SoundOn, &P::soundOn},
                                                {Keys::MusicOn, &P::musicOn},
                                                {Keys::HapticsOn, &P::hapticsOn},
                                                {Keys::ReducedMotion, &P::reducedMotion}}};
    return all;
}

const PlayerSettings::Preference* PlayerSettings::Find(std::string_view key) {
    for (const Preference& p : Preferences())
        if (key == p.key.name) return &p;
    return nullptr;
}

void PlayerSettings::OnCreated() {
    Load();
    auto& preferences = GetWorld().Service<engine::services::PlayerPreferences>();
    _changed = preferences.Changed.Connect([this] { Save(); });
}

void PlayerSettings::Load() {
    auto& preferences = GetWorld().Service<engine::services::PlayerPreferences>();
    auto& store = GetWorld().Service<SettingsStore>();
    bool changed = false;
    for (const Preference& p : Preferences()) {
        bool value = p.key.fallback == 1;
        if (store.HasKey(p.key.name)) {
            // All() is the one reading that tells the stored type; this runs once per launch.
            for (const SettingsStore::Entry& entry : store.All()) {
                if (entry.key != p.key.name) continue;
                if (const std::optional<bool> parsed = Parse(entry))
                    value = *parsed;
                else
                    engine::Log::Warning(fmt::format("Settings store: \"{}\" is {} ({}), not 0 or 1; using {}",
                                                     p.key.name, entry.text, SettingsStore::TypeName(entry.type),
                                                     p.key.fallback));
                break;
            }
        }
        changed |= preferences.*p.flag != value;
        preferences.*p.flag = value;
    }
    // Whoever read the service earlier in this launch hears the stored choices at once.
    if (changed) preferences.Changed.Raise();
}

void PlayerSettings::Save() {
    auto& preferences = GetWorld().Service<engine::services::PlayerPreferences>();
    auto& store = GetWorld().Service<SettingsStore>();
    for (const Preference& p : Preferences()) {
        store.SetInt(p.key.name, preferences.*p.flag ? 1 : 0);
    }
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::PlayerSettings, "Vortanix.PlayerSettings") {}
