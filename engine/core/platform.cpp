#include "engine/core/platform.h"

#include <map>

namespace engine {
namespace {
std::map<std::string, Platform::Factory>& Factories() {
    static std::map<std::string, Platform::Factory> f;
    return f;
}
}  // namespace

bool Platform::Register(const std::string& name, Factory factory) {
    Factories()[name] = std::move(factory);
    return true;
}

std::unique_ptr<Platform> Platform::Create(const std::string& name, const PlatformOptions& options) {
    auto it = Factories().find(name);
    return it == Factories().end() ? nullptr : it->second(options);
}

}  // namespace engine
