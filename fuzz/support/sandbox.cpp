#include "fuzz/support/sandbox.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "engine/core/paths.h"
#include "engine/core/random.h"

namespace vxfuzz {

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void RemoveRoot() {
    std::error_code ec;
    fs::remove_all(Sandbox::Get().Root(), ec);
}

}  // namespace

Sandbox& Sandbox::Get() {
    static Sandbox sandbox;
    return sandbox;
}

Sandbox::Sandbox() : _shipped(VX_SHIPPED_ASSETS), _log(std::make_shared<engine::CaptureLogSink>()) {
    std::string pattern = (fs::temp_directory_path() / "vx-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) Fail("cannot make a temporary folder under " + fs::temp_directory_path().string());
    _root = pattern;
    _assets = _root / "assets";
    _data = _root / "data";
    fs::copy(_shipped, _assets, fs::copy_options::recursive);
    fs::create_directories(_data);
    engine::Paths::SetAssetsFolder(_assets.string());
    engine::Paths::SetDataFolder(_data.string());
    const char* show = std::getenv("VX_FUZZ_LOG");
    engine::Log::SetConsoleEnabled(show && std::string(show) == "1");
    engine::Log::AddSink(_log);
    std::atexit(RemoveRoot);
}

void Sandbox::WriteAsset(const std::string& relative, std::string_view bytes) const { WriteFile(_assets / relative, bytes); }

void Sandbox::WriteData(const std::string& relative, std::string_view bytes) const { WriteFile(_data / relative, bytes); }

void Sandbox::ClearData() const {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(_data, ec)) fs::remove_all(entry.path(), ec);
}

void Sandbox::BeginInput() {
    _log->Clear();
    engine::Random::SetSeed(1234);
}

bool HeldInFolder(const fs::path& folder, std::string_view bytes) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (held == bytes) return true;
    }
    return false;
}

void RequireErrorsName(std::initializer_list<std::string_view> fragments) {
    for (const auto& line : Sandbox::Get().Log().Lines()) {
        if (line.level != engine::LogLevel::Error) continue;
        bool named = false;
        for (std::string_view f : fragments) named = named || line.text.find(f) != std::string::npos;
        if (!named) Fail("an error line does not name the file: " + line.text);
    }
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace vxfuzz
