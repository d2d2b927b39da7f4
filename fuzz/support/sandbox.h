#pragma once
// What every harness stands on: one temporary folder per fuzzing process holding a copy of the shipped
// assets and an empty data folder, with the engine's paths pointed at them, so nothing a harness does
// reaches the repository or the user's data. The log goes to a capture instead of the console
// (VX_FUZZ_LOG=1 prints it too, for reading a reproduced crash).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace vxfuzz {

class Sandbox {
public:
    /// Made on first use; removed when the process exits normally.
    static Sandbox& Get();

    const std::filesystem::path& Root() const { return _root; }
    const std::filesystem::path& Assets() const { return _assets; }
    const std::filesystem::path& Data() const { return _data; }

    /// Writes `bytes` to a file under the assets copy (path relative to it), replacing it.
    void WriteAsset(const std::string& relative, std::string_view bytes) const;
    /// Writes `bytes` to a file in the data folder.
    void WriteData(const std::string& relative, std::string_view bytes) const;
    /// Empties the data folder, so each input starts from the same state.
    void ClearData() const;
    /// Forgets the lines logged so far and resets the random seed: one input, one fresh start.
    void BeginInput();

    engine::CaptureLogSink& Log() { return *_log; }

private:
    Sandbox();
    std::filesystem::path _root, _assets, _data, _shipped;
    std::shared_ptr<engine::CaptureLogSink> _log;
};

/// The input as text (libFuzzer's bytes are not terminated).
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// Whether some file directly in `folder` holds exactly these bytes.
bool HeldInFolder(const std::filesystem::path& folder, std::string_view bytes);

/// Stops the run (see Fail) when an error line logged since BeginInput contains none of `fragments`:
/// bad input must be reported by the file (and place) it is in.
void RequireErrorsName(std::initializer_list<std::string_view> fragments);

/// Stops the run with a message when an invariant of the harness does not hold; libFuzzer keeps the
/// input as a crash.
[[noreturn]] void Fail(const std::string& what);

}  // namespace vxfuzz
