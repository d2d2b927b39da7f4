#include "app/app_options.h"

#include <charconv>

#include <CLI/CLI.hpp>

namespace vxapp {

bool ParseScreenSize(const std::string& text, int& width, int& height) {
    auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    auto number = [](const char* begin, const char* end, int& out) {
        auto [ptr, ec] = std::from_chars(begin, end, out);
        return ec == std::errc() && ptr == end && begin != end && out >= 1 && out <= 16384;
    };
    const char* s = text.data();
    int w = 0, h = 0;
    if (!number(s, s + x, w) || !number(s + x + 1, s + text.size(), h)) return false;
    width = w;
    height = h;
    return true;
}

int ParseAppOptions(int argc, char** argv, AppOptions& out) {
    CLI::App app{"Vortanix: portrait arcade car combat", "vortanix"};
    std::string screen;
    app.add_flag("--headless", out.headless, "Run without a window on the simulated clock (1/60 s per frame)");
    app.add_option("--frames", out.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    app.add_option("--seconds", out.seconds, "Stop after S seconds of game time")->check(CLI::NonNegativeNumber);
    app.add_option("--data-dir", out.dataDir, "Persistent data folder (settings, saves, caches)");
    app.add_option("--seed", out.seed, "Seed of the random source");
    app.add_option("--scene", out.scene, "Start with this build scene instead of the first");
    app.add_option("--report", out.report, "Write a JSON summary at exit to FILE, or to standard output for -");
    app.add_flag("--dump-settings", out.dumpSettings, "Print every settings key with its type and value, then exit");
    app.add_option("--remote-config", out.remoteConfig, "URL of the remote configuration");
    app.add_option("--analytics-url", out.analyticsUrl, "Collector URL that analytics events are posted to");
    app.add_flag("--stats", out.stats, "Show the debug overlay, console and panel whatever isStatsEnabled says");
    app.add_option("--screen", screen, "Screen size WxH in pixels (headless default 1080x1920)")
        ->check([](const std::string& s) {
            int w, h;
            return ParseScreenSize(s, w, h) ? std::string() : std::string("expected WxH, e.g. 1080x1920");
        });
    app.add_option("--input-script", out.inputScript, "Play finger and key events from a JSON file");
    app.add_option("--screenshot", out.screenshot, "Write a PNG of one frame to FILE");
    app.add_option("--screenshot-frame", out.screenshotFrame, "Frame of the screenshot (default: the last)")
        ->check(CLI::PositiveNumber);
    app.add_option("--log", out.logFile, "Also write the log to FILE");
    app.add_flag("--autostart", out.autostart,
                 "Start the game without the start screen's tap (for runs that give no input)");
    app.add_option("--level", out.level, "Start at level N (one-based); the stored level is set to it")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--record-input", out.recordInput, "Write every finger and key event as an input script to FILE");
    app.add_flag("--check-content", out.checkContent,
                 "Load every content file, print each fault, exit 1 when there is any");
    app.add_flag("--autoplay", out.autoplay, "A scripted player plays through the touch input");
    app.add_option("--gl", out.gl, "OpenGL kind: core (desktop OpenGL 3.3) or es (OpenGL ES 3.0, as on phones)")
        ->check(CLI::IsMember({"core", "es"}));
    app.add_option("--sessions", out.sessions, "Stop after N sessions have been won or lost")
        ->check(CLI::Range(1, 1000000));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    if (!screen.empty()) {
        ParseScreenSize(screen, out.screenWidth, out.screenHeight);
        out.screenGiven = true;
    }
    for (const CLI::Option* opt : app.get_options()) {
        if (opt->count() == 0 || opt->get_single_name() == "help") continue;
        std::string value;
        if (opt->get_expected_min() == 0) {
            value = "true";
        } else {
            for (const std::string& r : opt->results()) value += (value.empty() ? "" : ",") + r;
        }
        out.given[opt->get_single_name()] = value;
    }
    return -1;
}

}  // namespace vxapp
