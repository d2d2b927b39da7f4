#pragma once
#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Helpers {

/// Runs a command a number of times spread over game time, several per frame when frames are longer
/// than the period, then destroys its own object.
class MultiCommandPerFrame : public engine::Component {
public:
    using MultiCommand = std::function<void(int index)>;

    /// A new object "multi_command" running `command` numberOfCommand times, one every
    /// min(maximumPeriod, maxTotalDuration / numberOfCommand) seconds.
    static MultiCommandPerFrame* Create(MultiCommand command, int numberOfCommand, float maxTotalDuration,
                                        float maximumPeriod);

    engine::Event<> OnCommandsCompleted;
    float remainderTimer = 0;
    float bornTime = 0;

    float CommandPeriod() const { return _commandPeriod; }
    int CommandCounter() const { return _commandCounter; }

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void Complete();

    float _commandPeriod = 0;
    int _totalCommandCount = 0;
    MultiCommand _command;
    int _commandCounter = 0;
    bool _completed = false;
};

}  // namespace Helpers
