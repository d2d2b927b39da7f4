#pragma once
#include "engine/core/component.h"

/// For buttons: replaces the open scenes with a build scene given by a one-based number.
class SceneLoader : public engine::Component {
public:
    /// Loads build index `index` - 1.
    void LoadScene(int index);
};
