// The settings store's file (settings.db in the data folder), opened as the game opens it at start and
// read through the game's keys. A file it cannot use must be moved aside whole and named in an error
// line, and the fresh store that replaces it must keep what is written to it.
#include <fstream>
#include <iterator>

#include "engine/store/settings_store.h"
#include "fuzz/support/sandbox.h"
#include "game/core/array_store.h"
#include "game/core/save_keys.h"

namespace {

std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& box = vxfuzz::Sandbox::Get();
    box.BeginInput();
    box.ClearData();
    const std::string_view bytes = vxfuzz::AsText(data, size);
    box.WriteData("settings.db", bytes);
    {
        engine::SettingsStore store((box.Data() / "settings.db").string());
        std::string seen;
        for (const auto& entry : store.All())
            seen += std::to_string(store.GetInt(entry.key, -1)) + std::to_string(store.GetFloat(entry.key, -1)) +
                    store.GetString(entry.key, "");
        namespace keys = Managers::SaveKeys;
        for (const auto& key : {keys::GameLevel, keys::FirstSession, keys::LastLoadedLevelIndex, keys::CarLevel, keys::WaveIndex})
            seen += std::to_string(store.GetInt(key.name, key.fallback));
        for (const auto& key : {keys::MainMoney, keys::TotalMoney, keys::DepositedMoney})
            seen += std::to_string(store.GetFloat(key.name, key.fallback));
        for (const std::string& entry : Helpers::ArrayStore::GetStringArray(store, keys::Consumables.name)) seen += entry;
        store.SetInt(keys::GameLevel.name, 4);
        if (store.GetInt(keys::GameLevel.name, 0) != 4) vxfuzz::Fail("a value written to the store was not kept");
    }
    // A file moved aside holds exactly what was there.
    bool movedAside = false;
    for (const auto& entry : std::filesystem::directory_iterator(box.Data())) {
        if (entry.path().filename().string().rfind("settings.db.corrupt-", 0) != 0) continue;
        if (entry.path().filename().string().find("-wal") != std::string::npos ||
            entry.path().filename().string().find("-shm") != std::string::npos ||
            entry.path().filename().string().find("-journal") != std::string::npos)
            continue;
        movedAside = true;
        if (Read(entry.path()) != bytes) vxfuzz::Fail("a settings file moved aside does not hold what was there");
    }
    if (movedAside && !box.Log().HasContaining(engine::LogLevel::Error, "moved it to"))
        vxfuzz::Fail("a settings file was moved aside without an error line");
    return 0;
}
