#include "app/settings_dump.h"

#include <ostream>

#include "engine/store/settings_store.h"

namespace vxapp {

std::string EscapeField(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

void DumpSettings(const std::string& dbPath, std::ostream& out) {
    engine::SettingsStore store(dbPath);
    for (const auto& e : store.All())
        out << EscapeField(e.key) << '\t' << engine::SettingsStore::TypeName(e.type) << '\t' << EscapeField(e.text)
            << '\n';
    out.flush();
}

}  // namespace vxapp
