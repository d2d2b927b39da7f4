// The save file of one record: the binary wrapper and the JSON inside, read as the game's own
// persistent record. A file that cannot be read must be reported by path and kept aside, never lost;
// one that can be read must save and read back as the same record.
#include "fuzz/support/sandbox.h"
#include "game/core/string_record_format.h"
#include "game/core/utils.h"
#include "game/vehicle/persistant_data.h"

namespace {

using Vortanix::PersistantData;

bool Same(const PersistantData& a, const PersistantData& b) {
    return a.TutorialDone == b.TutorialDone && a.NumberOfPlay == b.NumberOfPlay && a.IsMiddleOfGame == b.IsMiddleOfGame;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& box = vxfuzz::Sandbox::Get();
    box.BeginInput();
    box.ClearData();
    const std::string_view bytes = vxfuzz::AsText(data, size);
    box.WriteData(std::string(PersistantData::FileName) + ".txt", bytes);
    const std::string path = Helpers::Utils::SaveFilePath(PersistantData::FileName);

    auto record = Helpers::Utils::LoadSerializable<PersistantData>(PersistantData::FileName);
    if (!record) {
        if (!box.Log().HasContaining(engine::LogLevel::Error, path)) vxfuzz::Fail("an unreadable save file was not named");
        if (!vxfuzz::HeldInFolder(box.Data(), bytes)) vxfuzz::Fail("an unreadable save file was lost");
    } else {
        if (!Helpers::Utils::SaveSerializable(PersistantData::FileName, *record)) vxfuzz::Fail("a read record did not save");
        auto again = Helpers::Utils::LoadSerializable<PersistantData>(PersistantData::FileName);
        if (!again || !Same(*record, *again)) vxfuzz::Fail("a saved record did not read back the same");
    }

    // The wrapper alone: any text comes back out of its own stream.
    auto unwrapped = Helpers::StringRecordFormat::Decode(Helpers::StringRecordFormat::Encode(bytes));
    if (!unwrapped || *unwrapped != bytes) vxfuzz::Fail("a wrapped text did not unwrap to itself");
    return 0;
}
