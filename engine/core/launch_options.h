#pragma once
#include <map>
#include <string>

namespace engine {

class World;

/// The command-line options the app was started with, for modules that read one ("remote-config").
/// One per world: World::Service<LaunchOptions>(); empty in tests unless a test sets values.
class LaunchOptions {
public:
    explicit LaunchOptions(World&) {}
    /// The option's value, or `fallback` when it was not given.
    std::string Get(const std::string& name, const std::string& fallback = "") const {
        auto it = values.find(name);
        return it == values.end() ? fallback : it->second;
    }
    bool Has(const std::string& name) const { return values.count(name) != 0; }
    std::map<std::string, std::string> values;  ///< option name without dashes -> value
};

}  // namespace engine
