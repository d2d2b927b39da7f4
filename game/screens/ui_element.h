#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class SceneObject;
}
namespace Managers {
class CoreManager;
class LevelManager;
}  // namespace Managers

namespace UI {

class UIManager;

/// Base of every screen: a set of visual parts (`uiObjects`) shown and hidden together, and child
/// elements initialised with it and shown with it when they ask to be. An element starts initialised
/// but hidden; the UI manager initialises the screens under it on its first frame.
class UIElement : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> uiObjects;
    std::vector<engine::Ref<UIElement>> subUIElements;
    bool initOnStart = false;
    bool activateOnStart = false;
    bool activateWithParent = true;

    bool IsInitialized() const { return isInitialized; }
    bool IsActive() const { return isActive; }

    void OnFirstFrame() override;
    virtual void Initialize();
    virtual void Activate() { SetActive(true); }
    virtual void Deactivate() { SetActive(false); }
    virtual void SetActive(bool activate);
    /// Authoring step: own object on, visual parts off, recursively.
    virtual void PrepareForBuild();

protected:
    bool isInitialized = false;
    bool isActive = false;
    engine::Ref<Managers::LevelManager> _levelManager;
    engine::Ref<UIManager> _uiManager;
    engine::Ref<Managers::CoreManager> _coreManager;
};

}  // namespace UI
