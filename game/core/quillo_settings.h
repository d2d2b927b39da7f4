#pragma once
#include <string>

/// The app's identity and the environment whose remote configuration is fetched
/// (resources/QuilloSettings.json).
struct QuilloSettings {
    std::string gameName;
    std::string bundleID;
    std::string bundleVersion = "0.0.01";
    int bundleVersionCode = 0;
    std::string remoteConfigEnvironmentID;
};
