#include "game/core/quillo_settings.h"

#include "engine/core/type_registry.h"

ENGINE_TYPE(QuilloSettings, "QuilloSettings") {
    t.Field("gameName", &QuilloSettings::gameName).Field("bundleID", &QuilloSettings::bundleID);
    t.Field("bundleVersion", &QuilloSettings::bundleVersion).Field("bundleVersionCode", &QuilloSettings::bundleVersionCode);
    t.Field("remoteConfigEnvironmentID", &QuilloSettings::remoteConfigEnvironmentID);
}
