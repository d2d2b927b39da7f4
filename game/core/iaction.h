#pragma once

namespace Core::Interfaces {

/// Marks a component whose registered events are reachable by name through the action manager.
class IAction {
public:
    virtual ~IAction() = default;
};

}  // namespace Core::Interfaces
