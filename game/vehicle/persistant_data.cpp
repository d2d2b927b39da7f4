#include "game/vehicle/persistant_data.h"

#include <filesystem>

#include "engine/core/type_registry.h"
#include "game/core/utils.h"

namespace Vortanix {

PersistantData PersistantData::GetData() {
    // A first launch has no record yet: that is a fresh start, not a fault worth an error line.
    std::error_code ec;
    if (!std::filesystem::exists(Helpers::Utils::SaveFilePath(FileName), ec)) return PersistantData{};
    return Helpers::Utils::LoadSerializable<PersistantData>(FileName).value_or(PersistantData{});
}

void PersistantData::Save() const { Helpers::Utils::SaveSerializable(FileName, *this); }

void PersistantData::Clear() {
    std::error_code ec;
    std::filesystem::remove(Helpers::Utils::SaveFilePath(FileName), ec);
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::PersistantData, "Vortanix.PersistantData") {
    using P = Vortanix::PersistantData;
    t.Field("TutorialDone", &P::TutorialDone).Field("NumberOfPlay", &P::NumberOfPlay);
    t.Field("IsMiddleOfGame", &P::IsMiddleOfGame);
}
