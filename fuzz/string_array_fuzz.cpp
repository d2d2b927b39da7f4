// The string-array encoding in the settings store. The input is read as a stored value; it is also cut
// at line breaks into entries that are stored and read back. A refused write must say why, and a
// write reported as done must read back as written.
#include <vector>

#include "engine/store/settings_store.h"
#include "fuzz/support/sandbox.h"
#include "game/core/array_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& box = vxfuzz::Sandbox::Get();
    box.BeginInput();
    static engine::SettingsStore store(":memory:");
    const std::string text(vxfuzz::AsText(data, size));

    store.SetString("read", text);
    std::vector<std::string> read = Helpers::ArrayStore::GetStringArray(store, "read");

    std::vector<std::string> entries;
    for (std::size_t at = 0;;) {
        std::size_t end = text.find('\n', at);
        entries.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    box.Log().Clear();
    if (Helpers::ArrayStore::SetStringArray(store, "written", entries)) {
        if (Helpers::ArrayStore::GetStringArray(store, "written") != entries)
            vxfuzz::Fail("a stored string array did not read back as written");
    } else if (box.Log().Count(engine::LogLevel::Error) == 0) {
        vxfuzz::Fail("a refused string array gave no reason");
    }
    return 0;
}
