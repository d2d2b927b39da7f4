/*
 * Gives each test a world with its own data path, a fixed random seed and captured logs. Data
 * paths, seed and sinks are set through static engine calls, so the latest TestWorld constructed
 * decides the data folder.
 */
#include "tests/support/test_world.h"

#include <atomic>
#include <cmath>
#include <random>

#include <unistd.h>

#include "engine/core/paths.h"
#include "engine/core/random.h"

namespace vxtest {

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    _path = std::filesystem::temp_directory_path() /
            ("vx-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(_path);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which in a destructor would
    // terminate the process.
    std::filesystem::remove_all(_path, ec);
}

namespace {
TempFolder& SessionFolder() {
    // Shared by every TestWorld in the process and deleted at normal exit, not per test.
    static TempFolder folder;
    return folder;
}
}  // namespace

TestWorld::TestWorld() : log(std::make_shared<engine::CaptureLogSink>()) {
    static std::atomic<int> n{0};
    dataDir = SessionFolder().Path() / ("world-" + std::to_string(n++));
    engine::Paths::SetDataFolder(dataDir.string());
    engine::Random::SetSeed(1234);
    engine::Log::SetConsoleVerbose(false);
    engine::Log::AddSink(log);
}

TestWorld::~TestWorld() { engine::Log::RemoveSink(log); }

engine::SceneObject& TestWorld::Create(const std::string& name, engine::SceneObject* parent) {
    return world.CreateObject(name, parent ? &parent->GetTransform() : nullptr);
}

void TestWorld::Step(int frames, double frameSeconds) {
    for (int i = 0; i < frames; ++i) world.Frame(frameSeconds);
}

void TestWorld::StepSeconds(double seconds, double frameSeconds) {
    // The epsilon absorbs division rounding: 30.0000000000001 gives 30 frames, not 31, while 2.2
    // still gives 3.
    int frames = static_cast<int>(std::ceil(seconds / frameSeconds - 1e-9));
    Step(frames, frameSeconds);
}

}  // namespace vxtest
