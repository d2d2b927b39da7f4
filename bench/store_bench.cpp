// One settings write, as the garage makes when it drains money every frame.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/store/settings_store.h"

namespace {

// Times single writes and reads of a settings store kept in a temporary folder. The folder's name
// holds the process id, so runs at the same time do not share a file, and leftovers under that
// name are deleted first. The benchmarks declare the folder before the store, so the store is
// destroyed before its folder is removed.
class StoreFolder {
public:
    StoreFolder()
        : path(std::filesystem::temp_directory_path() / ("vx-store-bench-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~StoreFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

void BM_SetIntExistingKey(benchmark::State& state) {
    StoreFolder folder;
    engine::SettingsStore store((folder.path / "settings.db").string());
    for (int i = 0; i < 50; ++i) store.SetString("other" + std::to_string(i), "value");  // a realistic table
    int money = 1'000'000;
    // The value changes each time, so no write repeats what is already stored.
    for (auto _ : state) store.SetInt("money", --money);
    if (store.GetInt("money") != money) state.SkipWithError("write lost");
}
BENCHMARK(BM_SetIntExistingKey)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SetFloatNewKeys(benchmark::State& state) {
    StoreFolder folder;
    engine::SettingsStore store((folder.path / "settings.db").string());
    int n = 0;
    // The counter never goes back within a run, so each write adds a key and the table grows with
    // the iterations.
    for (auto _ : state) store.SetFloat("key" + std::to_string(n++), 0.5f);
}
BENCHMARK(BM_SetFloatNewKeys)->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
    StoreFolder folder;
    engine::SettingsStore store((folder.path / "settings.db").string());
    store.SetInt("money", 5);
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("money"));
}
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond);

}  // namespace
