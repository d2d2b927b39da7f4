// The statistics overlay with 200 providers, per frame (composing the text, then laying it out into
// the UI draw list in the frame's render phase), against the same world with the overlay switched off; and one analytics event into
// the JSON-lines file and into the HTTP sink's queue.
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include "engine/core/launch_options.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/ui_draw_list.h"
#include "engine/services/analytics_sink.h"
#include "engine/services/http_analytics_sink.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/core/debug/stats_manager.h"

namespace {

class Folder {
public:
    Folder() : path(std::filesystem::temp_directory_path() / ("vx-debug-bench-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

/// A provider like the player's car: a few lines with numbers that change every frame.
class CarLikeStats : public engine::Component, public Core::Interfaces::IStats {
public:
    int id = 0;
    std::string GetStats() override {
        const float t = GetWorld().GetTime().GameTime();
        return fmt::format("unit {}\nhealth: {:.0f}/100\nspeed: {:.2f}", id, 100 - t, 3.19f + t);
    }
};

void BM_StatsOverlayFrame(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const bool on = state.range(0) != 0;
    engine::World world;
    if (on) world.Service<engine::LaunchOptions>().values["stats"] = "true";
    auto& canvas = world.CreateObject("Debug");
    canvas.AddComponent<engine::ui::Canvas>()->sortOrder = 40;
    auto& overlay = world.CreateObject("Stats", &canvas.GetTransform());
    auto* text = overlay.AddComponent<engine::ui::Text>();
    text->fontSize = 24;
    text->backgroundColor = {0, 0, 0, 0.6f};
    overlay.AddComponent<Core::UI::StatsManager>();
    for (int i = 0; i < 200; ++i) world.CreateObject("Provider").AddComponent<CarLikeStats>()->id = i;
    world.Service<engine::ui::UiSystem>();  // lays the UI out into the draw list in every frame's render phase
    auto& list = world.Service<engine::render::UiDrawList>();
    for (int i = 0; i < 3; ++i) world.Frame(1.0 / 60);
    for (auto _ : state) {
        world.Frame(1.0 / 60);
        benchmark::DoNotOptimize(list.commands.size());
    }
    auto* stats = world.FindFirst<Core::UI::StatsManager>();
    if (on && (!stats || stats->CollectedCount() != 200)) state.SkipWithError("overlay did not collect the providers");
    if (!on && stats) state.SkipWithError("overlay stayed while off");
    state.SetLabel(on ? "overlay on" : "overlay off");
    engine::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_StatsOverlayFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

engine::services::AnalyticsEvent SampleEvent(int i) {
    return {"2026-12-24T11:30:00.123Z", "0123456789abcdef", "level_started", {{"levelId", i}}};
}

void BM_AnalyticsFileEvent(benchmark::State& state) {
    Folder folder;
    engine::services::JsonLinesAnalyticsSink sink((folder.path / "analytics.jsonl").string());
    int i = 0;
    for (auto _ : state) sink.Write(SampleEvent(i++));
    if (sink.Counts().events != i) state.SkipWithError("events lost");
}
BENCHMARK(BM_AnalyticsFileEvent)->Unit(benchmark::kMicrosecond);

void BM_AnalyticsHttpQueueEvent(benchmark::State& state) {
    // A collector that is not there: every event stays queued, and the worker keeps the queue on disk.
    engine::Log::SetConsoleEnabled(false);
    Folder folder;
    engine::services::HttpAnalyticsOptions options;
    options.url = "http://127.0.0.1:9/events";
    options.queuePath = (folder.path / "queue.jsonl").string();
    options.maxRetries = 1;
    engine::services::HttpAnalyticsSink sink(options);
    int i = 0;
    for (auto _ : state) sink.Write(SampleEvent(i++));
    engine::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_AnalyticsHttpQueueEvent)->Unit(benchmark::kMicrosecond);

}  // namespace
