#pragma once
#include <string>

namespace engine {

/// A template (a file under assets/templates/) named by its path; the scene module makes copies of it.
struct TemplateRef {
    std::string path;
    bool Empty() const { return path.empty(); }
    bool operator==(const TemplateRef&) const = default;
};

}  // namespace engine
