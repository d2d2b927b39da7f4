#include "game/core/level_data.h"

#include "engine/core/type_registry.h"

ENGINE_TYPE(LevelData, "LevelData") {
    t.Field("levelTemplate", &LevelData::levelTemplate).Field("hasTutorial", &LevelData::hasTutorial);
    t.Field("name", &LevelData::name);
}
