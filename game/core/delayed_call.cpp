#include "game/core/delayed_call.h"

#include "engine/core/type_registry.h"

namespace Helpers {

void DelayedCall::OnFirstFrame() { StartRoutine(Run()); }

engine::Routine DelayedCall::Run() {
    co_await engine::WaitSeconds{delay};
    call.Invoke();
}

}  // namespace Helpers

ENGINE_TYPE(Helpers::DelayedCall, "Helpers.DelayedCall") {
    t.Field("call", &Helpers::DelayedCall::call).Field("delay", &Helpers::DelayedCall::delay);
}
