#pragma once
#include <string>

namespace engine {

/// Where the game's files are: the read-only assets folder and the persistent data folder.
class Paths {
public:
    /// The assets folder: set by SetAssetsFolder, else $VX_ASSETS, else "assets" beside the executable's
    /// working directory (the repository root when run from there).
    static const std::string& AssetsFolder();
    static void SetAssetsFolder(std::string path);
    /// The persistent data folder, created on first use: set by SetDataFolder (--data-dir), else
    /// $XDG_DATA_HOME/vortanix, else ~/.local/share/vortanix.
    static const std::string& DataFolder();
    static void SetDataFolder(std::string path);
    /// AssetsFolder() + "/" + relative.
    static std::string Asset(const std::string& relative);
    /// DataFolder() + "/" + relative.
    static std::string Data(const std::string& relative);
};

}  // namespace engine
