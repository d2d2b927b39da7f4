#include "game/core/slowmo_toggler.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace Helpers {

void SlowmoToggler::Slowmo(bool slowmo) { GetWorld().GetTime().SetTimeScale(slowmo ? SlowScale : 1.f); }

}  // namespace Helpers

ENGINE_TYPE(Helpers::SlowmoToggler, "Helpers.SlowmoToggler") {
    t.Operation("Slowmo", &Helpers::SlowmoToggler::Slowmo);
}
