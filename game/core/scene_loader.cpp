#include "game/core/scene_loader.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"

void SceneLoader::LoadScene(int index) { GetWorld().Service<engine::SceneManager>().LoadScene(index - 1); }

ENGINE_TYPE(SceneLoader, "SceneLoader") { t.Operation("LoadScene", &SceneLoader::LoadScene); }
