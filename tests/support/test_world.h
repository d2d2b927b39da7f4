#pragma once
// The headless test world: a fresh World on the simulated clock, a fresh temporary data folder, log
// capture, and helpers to build objects and to step frames or seconds.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace vxtest {

class TestWorld {
public:
    /// Frame length of the simulated clock.
    static constexpr double kFrame = 1.0 / 60.0;

    TestWorld();
    ~TestWorld();

    engine::World world;
    std::shared_ptr<engine::CaptureLogSink> log;
    std::filesystem::path dataDir;

    engine::SceneObject& Create(const std::string& name, engine::SceneObject* parent = nullptr);
    template <class T>
    T* CreateWith(const std::string& name, engine::SceneObject* parent = nullptr) {
        return Create(name, parent).AddComponent<T>();
    }

    void Step(int frames = 1, double frameSeconds = kFrame);
    /// Steps whole frames until at least `seconds` of unscaled time have passed.
    void StepSeconds(double seconds, double frameSeconds = kFrame);

    bool HasError(const std::string& text) const { return log->Has(engine::LogLevel::Error, text); }
    bool HasWarning(const std::string& text) const { return log->Has(engine::LogLevel::Warning, text); }
    bool HasInfo(const std::string& text) const { return log->Has(engine::LogLevel::Info, text); }
    int ErrorCount() const { return log->Count(engine::LogLevel::Error); }
};

/// A fresh, empty temporary folder removed at destruction.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

}  // namespace vxtest
