#include "engine/core/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"

namespace engine {
namespace {

std::string& AssetsSetting() {
    static std::string s;
    return s;
}
std::string& DataSetting() {
    static std::string s;
    return s;
}

std::string DefaultAssets() {
    if (const char* env = std::getenv("VX_ASSETS"); env && *env) return env;
    return "assets";
}

std::string DefaultData() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/vortanix";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/vortanix";
    return ".vortanix-data";
}

}  // namespace

const std::string& Paths::AssetsFolder() {
    std::string& s = AssetsSetting();
    if (s.empty()) s = DefaultAssets();
    return s;
}

void Paths::SetAssetsFolder(std::string path) { AssetsSetting() = std::move(path); }

const std::string& Paths::DataFolder() {
    std::string& s = DataSetting();
    if (s.empty()) SetDataFolder(DefaultData());
    return s;
}

void Paths::SetDataFolder(std::string path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) Log::Error("Cannot create the data folder " + path + ": " + ec.message());
    DataSetting() = std::move(path);
}

std::string Paths::Asset(const std::string& relative) { return AssetsFolder() + "/" + relative; }
std::string Paths::Data(const std::string& relative) { return DataFolder() + "/" + relative; }

}  // namespace engine
