#pragma once
#include <string>
#include <vector>

/// The level funnel sent as remote configuration: the names of the levels to play, in order.
struct LevelRemote {
    std::vector<std::string> levelKeys;
};
