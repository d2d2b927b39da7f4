#pragma once
#include <string>

namespace Core::Interfaces {

/// A block of debug statistics for the overlay; an empty text means nothing to show now.
class IStats {
public:
    virtual ~IStats() = default;
    virtual std::string GetStats() = 0;
};

}  // namespace Core::Interfaces
