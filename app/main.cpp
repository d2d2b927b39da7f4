// vortanix: the game's executable. See README.md for the options.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include <unistd.h>

#include "app/app_options.h"
#include "app/content_check.h"
#include "app/game_runner.h"
#include "app/settings_dump.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/world.h"

namespace {

/// Without $VX_ASSETS and without ./assets, the repository's assets beside the build folder.
void LocateAssets() {
    namespace fs = std::filesystem;
    const char* env = std::getenv("VX_ASSETS");
    std::error_code ec;
    if ((env && *env) || fs::exists("assets/project.json", ec)) return;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return;
    fs::path candidate = exe.parent_path().parent_path() / "assets";
    if (fs::exists(candidate / "project.json", ec)) engine::Paths::SetAssetsFolder(candidate.string());
}

/// With --report -, standard output carries the report alone: anything else written there during the
/// run (a library's chatter) goes to standard error instead, and the report gets the real stdout back.
class StdoutReserve {
public:
    StdoutReserve() {
        std::fflush(stdout);
        _saved = ::dup(STDOUT_FILENO);
        if (_saved >= 0) ::dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    ~StdoutReserve() { Release(); }
    void Release() {
        if (_saved < 0) return;
        std::cout.flush();
        std::fflush(stdout);
        ::dup2(_saved, STDOUT_FILENO);
        ::close(_saved);
        _saved = -1;
    }

private:
    int _saved = -1;
};

}  // namespace

int main(int argc, char** argv) {
    vxapp::AppOptions options;
    if (int code = vxapp::ParseAppOptions(argc, argv, options); code >= 0) return code;

    std::shared_ptr<engine::FileLogSink> fileLog;
    if (!options.logFile.empty()) {
        fileLog = std::make_shared<engine::FileLogSink>(options.logFile);
        if (fileLog->IsOpen())
            engine::Log::AddSink(fileLog);
        else
            engine::Log::Error("Cannot open the log file " + options.logFile);
    }
    LocateAssets();
    if (!options.dataDir.empty()) engine::Paths::SetDataFolder(options.dataDir);

    int code = 0;
    if (options.dumpSettings) {
        vxapp::DumpSettings(engine::Paths::Data("settings.db"), std::cout);
    } else if (options.checkContent) {
        engine::World world;
        code = vxapp::CheckContent(world, std::cout) > 0 ? 1 : 0;
    } else {
        std::unique_ptr<StdoutReserve> reserve;
        if (options.report == "-") reserve = std::make_unique<StdoutReserve>();
        vxapp::GameRunner runner(options);
        code = runner.Run();
        if (reserve) reserve->Release();
        if (code == 0) code = runner.WriteReportIfAsked();
    }
    if (fileLog) engine::Log::RemoveSink(fileLog);
    return code;
}
