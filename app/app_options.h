#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vxapp {

/// What the command line asked for (see README.md for the options).
struct AppOptions {
    bool headless = false;
    std::optional<std::int64_t> frames;  ///< stop after this many frames
    std::optional<double> seconds;       ///< stop after this much game time
    std::string dataDir;
    std::optional<std::uint32_t> seed;
    std::string scene;   ///< build scene name; empty: build index 0
    std::string report;  ///< file, "-" for standard output, empty for none
    bool dumpSettings = false;
    std::string remoteConfig;
    std::string analyticsUrl;  ///< analytics collector (read by the engine as the option "analytics-url")
    bool stats = false;        ///< developer aids on screen for this run
    int screenWidth = 1080;  ///< headless screen in pixels (and the window size when given)
    int screenHeight = 1920;
    bool screenGiven = false;
    std::string inputScript;
    std::string screenshot;
    std::optional<std::int64_t> screenshotFrame;
    std::string logFile;
    bool autostart = false;  ///< the session starts its game by itself, whatever the scene says
    bool checkContent = false;
    std::string recordInput;
    std::optional<int> level;  ///< one-based level to start at (written to the store before the scene loads)
    bool autoplay = false;
    std::string gl;  ///< "core" or "es"; empty: the project's "glProfile"
    std::optional<std::int64_t> sessions;  ///< stop after this many sessions have been won or lost

    /// Every option given, by its name without dashes ("remote-config") -> its text ("true" for flags).
    std::map<std::string, std::string> given;
};

/// Parses the command line into `out`. Answers -1 when the game should run, otherwise the exit code
/// to leave with at once (0 after --help; CLI11's non-zero code after a message for a bad option).
int ParseAppOptions(int argc, char** argv, AppOptions& out);

/// Reads "WxH" (both 1..16384); false for anything else.
bool ParseScreenSize(const std::string& text, int& width, int& height);

}  // namespace vxapp
