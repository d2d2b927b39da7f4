#include "game/core/multi_command_per_frame.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace Helpers {

MultiCommandPerFrame* MultiCommandPerFrame::Create(MultiCommand command, int numberOfCommand, float maxTotalDuration,
                                                   float maximumPeriod) {
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    auto* c = world->CreateObject("multi_command").AddComponent<MultiCommandPerFrame>();
    c->_command = std::move(command);
    c->_totalCommandCount = std::max(0, numberOfCommand);
    c->_commandPeriod = numberOfCommand > 0 ? std::min(maximumPeriod, maxTotalDuration / numberOfCommand) : maximumPeriod;
    return c;
}

void MultiCommandPerFrame::OnFirstFrame() { bornTime = GetWorld().GetTime().GameTime(); }

void MultiCommandPerFrame::OnFrame() {
    if (_completed) return;
    remainderTimer += GetWorld().GetTime().DeltaTime();
    int due;
    if (_commandPeriod <= 0)
        due = _totalCommandCount - _commandCounter;  // no period: everything at once rather than never
    else
        due = static_cast<int>(std::floor(remainderTimer / _commandPeriod));
    if (due <= 0 && _commandCounter < _totalCommandCount) return;
    for (int i = 0; i < due && _commandCounter < _totalCommandCount; ++i) {
        int index = _commandCounter++;
        if (_command) _command(index);
    }
    if (_commandPeriod > 0) remainderTimer -= due * _commandPeriod;
    if (_commandCounter >= _totalCommandCount) Complete();
}

void MultiCommandPerFrame::Complete() {
    _completed = true;
    OnCommandsCompleted.Raise();
    engine::Log::Info(fmt::format("Total time of commands {}", GetWorld().GetTime().GameTime() - bornTime));
    GetWorld().Destroy(Owner());
}

}  // namespace Helpers

ENGINE_TYPE(Helpers::MultiCommandPerFrame, "Helpers.MultiCommandPerFrame") {
    t.Field("remainderTimer", &Helpers::MultiCommandPerFrame::remainderTimer);
    t.Event("OnCommandsCompleted", &Helpers::MultiCommandPerFrame::OnCommandsCompleted);
}
