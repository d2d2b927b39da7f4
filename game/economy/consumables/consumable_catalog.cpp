#include "game/economy/consumables/consumable_catalog.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"

namespace Vortanix::Consumables {
namespace {

constexpr int kWeaponTypeCount = 7;
constexpr int kPassiveTypeCount = 4;
constexpr int kWeaponUpgradeTypeCount = 7;

/// Files of a folder of resources/ (and its sub-folders), as asset paths in text order.
std::vector<std::string> FilesIn(engine::AssetDatabase& assets, const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    const std::string base = "resources/" + folder;
    const fs::path root = assets.FullPath(base);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        engine::Log::Error(fmt::format("{}: /: folder not found", base));
        return files;
    }
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json")
            files.push_back(base + "/" + fs::relative(it->path(), root).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

void LeftOut(const std::string& file, const std::string& field, const std::string& why) {
    engine::Log::Error(fmt::format("{}: /{}: {}; the consumable is left out", file, field, why));
}

bool InRange(int value, int count) { return value >= 0 && value < count; }

/// The checks every kind shares; false (after the error line) when the asset must be left out.
class Checker {
public:
    explicit Checker(engine::AssetDatabase& assets) : _assets(assets) {}

    bool Common(const std::string& file, const Consumable& c) {
        auto json = _assets.Json(file);
        if (!json || !json->contains("guid") || c.guid.empty()) {
            LeftOut(file, "guid", "missing");
            return false;
        }
        if (auto it = _guids.find(c.guid); it != _guids.end()) {
            LeftOut(file, "guid", fmt::format("'{}' is already the guid of {}", c.guid, it->second));
            return false;
        }
        if (!(c.weight > 0)) {
            LeftOut(file, "weight", fmt::format("must be above 0 (is {})", c.weight));
            return false;
        }
        if (!c.upgradeIcon.empty() && !std::filesystem::exists(_assets.FullPath(c.upgradeIcon)))
            engine::Log::Error(
                fmt::format("{}: /upgradeIcon: no file '{}'; the icon draws with the missing-texture "
                            "colour",
                            file, c.upgradeIcon));
        return true;
    }
    void Accept(const std::string& file, const Consumable& c) { _guids.emplace(c.guid, file); }

private:
    engine::AssetDatabase& _assets;
    std::map<std::string, std::string> _guids;  // guid -> file that has it
};

bool CheckKind(const std::string& file, const WeaponConsumable& w, std::map<int, std::string>& weaponFiles) {
    if (!InRange(w.weaponType, kWeaponTypeCount)) {
        LeftOut(file, "weaponType", fmt::format("unknown value {}", static_cast<int>(w.weaponType)));
        return false;
    }
    if (auto it = weaponFiles.find(w.weaponType); it != weaponFiles.end()) {
        LeftOut(file, "weaponType",
                fmt::format("{} is already the weapon of {}", static_cast<int>(w.weaponType), it->second));
        return false;
    }
    weaponFiles.emplace(w.weaponType, file);
    return true;
}

bool CheckKind(const std::string& file, const PassiveUpgrade& p) {
    if (!InRange(p.upgradeType, kPassiveTypeCount)) {
        LeftOut(file, "upgradeType", fmt::format("unknown value {}", static_cast<int>(p.upgradeType)));
        return false;
    }
    const bool fraction = p.upgradeType == Health || p.upgradeType == HealthRegen;
    if (fraction && !(p.upgradeValue > 0 && p.upgradeValue <= 1)) {
        LeftOut(file, "upgradeValue", fmt::format("a health fraction must lie in (0, 1] (is {})", p.upgradeValue));
        return false;
    }
    return true;
}

bool CheckKind(const std::string& file, const WeaponUpgrade& u) {
    if (!InRange(u.weaponType, kWeaponTypeCount)) {
        LeftOut(file, "weaponType", fmt::format("unknown value {}", static_cast<int>(u.weaponType)));
        return false;
    }
    if (!InRange(u.weaponUpgradeType, kWeaponUpgradeTypeCount)) {
        LeftOut(file, "weaponUpgradeType", fmt::format("unknown value {}", static_cast<int>(u.weaponUpgradeType)));
        return false;
    }
    return true;
}

template <class T, class Check>
void LoadFolder(engine::AssetDatabase& assets, const std::string& folder, Checker& checker, ConsumableCatalog& out,
                std::vector<std::shared_ptr<const T>>& into, Check&& checkKind) {
    for (const std::string& file : FilesIn(assets, folder)) {
        auto asset = assets.Load<T>(file);  // a broken file or one of another type has its own error line
        if (!asset || !checker.Common(file, *asset) || !checkKind(file, *asset)) continue;
        checker.Accept(file, *asset);
        out.names[asset.get()] = std::filesystem::path(file).stem().string();
        into.push_back(std::move(asset));
    }
}

}  // namespace

ConsumableCatalog ConsumableCatalog::Load(engine::AssetDatabase& assets) {
    ConsumableCatalog c;
    Checker checker(assets);
    std::map<int, std::string> weaponFiles;
    LoadFolder<WeaponConsumable>(
        assets, WeaponsFolder, checker, c, c.weapons,
        [&](const std::string& f, const WeaponConsumable& w) { return CheckKind(f, w, weaponFiles); });
    LoadFolder<PassiveUpgrade>(assets, PassiveUpgradesFolder, checker, c, c.passiveUpgrades,
                               [](const std::string& f, const PassiveUpgrade& p) { return CheckKind(f, p); });
    LoadFolder<WeaponUpgrade>(assets, WeaponUpgradesFolder, checker, c, c.weaponUpgrades,
                              [](const std::string& f, const WeaponUpgrade& u) { return CheckKind(f, u); });
    return c;
}

}  // namespace Vortanix::Consumables
