#pragma once
#include <string>

namespace Helpers {

/// A scene tag chosen from the project's tag list; filters compare the other object's tag for equality.
struct Tag {
    std::string value;
};

}  // namespace Helpers
