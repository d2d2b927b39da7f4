#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/core/type_registry.h"
#include "engine/services/atomic_file.h"
#include "game/core/array_store.h"
#include "game/core/string_record_format.h"
#include "game/core/utils.h"

using namespace vxtest;
using Helpers::ArrayStore;
using Helpers::Utils;

namespace {

struct SaveRecord {
    bool done = false;
    int count = 0;
    std::string note;
};

/// Fields of the kinds a hand-edited file gets wrong in other ways.
struct TunedRecord {
    float speed = 0;
    std::vector<int> steps;
};

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

std::string ReadFile(const std::filesystem::path& p) { return *engine::services::ReadWholeFile(p.string()); }

}  // namespace

ENGINE_TYPE(SaveRecord, "Tests.SaveRecord") {
    t.Field("done", &SaveRecord::done).Field("count", &SaveRecord::count).Field("note", &SaveRecord::note);
}
ENGINE_TYPE(TunedRecord, "Tests.TunedRecord") {
    t.Field("speed", &TunedRecord::speed).Field("steps", &TunedRecord::steps);
}

namespace {
/// Puts `json` into the save file `name` in the save format, as the game would have written it.
void WriteSave(const TestWorld& tw, const std::string& name, const std::string& json) {
    std::ofstream(tw.dataDir / (name + ".txt"), std::ios::binary) << Helpers::StringRecordFormat::Encode(json);
}
}  // namespace

TEST(SaveFile, BytesMatchTheRecordLayout) {
    TestWorld tw;
    ASSERT_TRUE(Utils::SaveSerializable("Vortanix", SaveRecord{true, 3, "hi"}));
    const std::string json = R"({"count":3,"done":true,"note":"hi"})";
    std::string expected = Bytes({0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0,
                                  0x06, 1, 0, 0, 0, static_cast<int>(json.size())}) +
                           json + Bytes({0x0B});
    EXPECT_EQ(ReadFile(tw.dataDir / "Vortanix.txt"), expected);

    auto loaded = Utils::LoadSerializable<SaveRecord>("Vortanix");
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->done);
    EXPECT_EQ(loaded->count, 3);
    EXPECT_EQ(loaded->note, "hi");
}

TEST(SaveFile, LongTextsNeedSeveralLengthGroups) {
    struct Case {
        std::size_t noteLength;
        std::size_t groups;
    };
    for (Case k : {Case{200, 2}, Case{20000, 3}}) {
        TestWorld tw;
        SaveRecord r;
        r.note = std::string(k.noteLength, 'x');
        ASSERT_TRUE(Utils::SaveSerializable("long", r));
        const std::string bytes = ReadFile(tw.dataDir / "long.txt");
        const std::size_t textLength = bytes.size() - 22 - k.groups - 1;
        std::size_t decoded = 0;
        for (std::size_t g = 0; g < k.groups; ++g) {
            unsigned char b = static_cast<unsigned char>(bytes[22 + g]);
            EXPECT_EQ((b & 0x80) != 0, g + 1 < k.groups);
            decoded |= static_cast<std::size_t>(b & 0x7F) << (7 * g);
        }
        EXPECT_EQ(decoded, textLength);
        auto back = Utils::LoadSerializable<SaveRecord>("long");
        ASSERT_TRUE(back);
        EXPECT_EQ(back->note, r.note);
    }
}

TEST(SaveFile, MissingAndForeignFilesAreRefusedAndTheForeignOneIsKept) {
    TestWorld tw;
    EXPECT_FALSE(Utils::LoadSerializable<SaveRecord>("absent"));
    EXPECT_TRUE(tw.HasError("File not found in " + (tw.dataDir / "absent.txt").string()));

    const std::string foreign = R"({"count": 9})";  // plain JSON, not the record stream
    std::ofstream(tw.dataDir / "Vortanix.txt") << foreign;
    EXPECT_FALSE(Utils::LoadSerializable<SaveRecord>("Vortanix"));
    EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Error, "is not in the save format"));
    ASSERT_TRUE(std::filesystem::exists(tw.dataDir / "Vortanix.txt.unreadable"));

    ASSERT_TRUE(Utils::SaveSerializable("Vortanix", SaveRecord{}));  // the caller's fresh record
    EXPECT_EQ(ReadFile(tw.dataDir / "Vortanix.txt.unreadable"), foreign);
    EXPECT_TRUE(Utils::LoadSerializable<SaveRecord>("Vortanix"));
}

TEST(SaveFile, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
    TestWorld tw;
    SaveRecord r;
    r.note = "a\xFF" "b\xC3";  // a stray byte and a character cut at the end
    bool saved = false;
    EXPECT_NO_THROW(saved = Utils::SaveSerializable("Vortanix", r));
    ASSERT_TRUE(saved);
    auto back = Utils::LoadSerializable<SaveRecord>("Vortanix");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->note, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    EXPECT_EQ(tw.ErrorCount(), 0);
}

TEST(SaveFile, AMemberThatDoesNotFitItsFieldKeepsTheFileAsideInsteadOfAPartialRecord) {
    struct Case {
        std::string json;
        std::string cause;  // after "is not in the save format: "
    };
    const std::vector<Case> cases = {
        {R"({"done": true, "count": "three", "note": "x"})", "/count: expected number, found string \"three\""},
        {R"({"count": 3.5})", "/count: 3.5 does not fit its field (read as 0)"},
        {R"({"count": 10000000000})", "/count: 10000000000 does not fit its field"},
        {R"({"done": 1})", "/done: expected boolean, found number 1"},
        {R"({"note": ["x"]})", "/note: expected string, found array [\"x\"]"},
    };
    for (const Case& k : cases) {
        TestWorld tw;
        const std::string path = (tw.dataDir / "Vortanix.txt").string();
        WriteSave(tw, "Vortanix", k.json);
        const std::string original = ReadFile(path);
        EXPECT_FALSE(Utils::LoadSerializable<SaveRecord>("Vortanix")) << k.json;
        EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Error,
                                          "Save file " + path + " is not in the save format: " + k.cause))
            << k.json;
        EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Error, "; kept as " + path + ".unreadable")) << k.json;
        ASSERT_TRUE(Utils::SaveSerializable("Vortanix", SaveRecord{}));  // the caller's fresh record
        EXPECT_EQ(ReadFile(path + ".unreadable"), original) << k.json;
    }
}

TEST(SaveFile, MembersThatFitAreReadWhateverTheirSpelling) {
    TestWorld tw;
    WriteSave(tw, "tuned", R"({"speed": 0.1, "steps": [1, 2.0, 3]})");
    auto tuned = Utils::LoadSerializable<TunedRecord>("tuned");
    ASSERT_TRUE(tuned);
    EXPECT_FLOAT_EQ(tuned->speed, 0.1f);
    EXPECT_EQ(tuned->steps, (std::vector<int>{1, 2, 3}));
    WriteSave(tw, "Vortanix", R"({"count": 4.0, "done": true})");
    auto record = Utils::LoadSerializable<SaveRecord>("Vortanix");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->count, 4);
    EXPECT_EQ(tw.ErrorCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(tw.dataDir / "tuned.txt.unreadable"));
    EXPECT_FALSE(std::filesystem::exists(tw.dataDir / "Vortanix.txt.unreadable"));
}

TEST(SaveFile, FaultsAreReportedWithTheFileAndTheirCause) {
    TestWorld tw;
    const std::string path = (tw.dataDir / "Vortanix.txt").string();
    std::filesystem::create_directories(path);  // a folder in the way
    EXPECT_FALSE(Utils::LoadSerializable<SaveRecord>("Vortanix"));
    EXPECT_TRUE(tw.HasError("Save file " + path + " is a folder, not a save file"));
    EXPECT_FALSE(tw.log->HasContaining(engine::LogLevel::Error, "File not found"));
    EXPECT_FALSE(Utils::SaveSerializable("Vortanix", SaveRecord{}));
    EXPECT_TRUE(tw.HasError("Could not write the save file " + path + ": a folder of that name is in the way"));
    EXPECT_TRUE(std::filesystem::is_directory(path));

    struct Case {
        std::string json;
        std::string cause;
    };
    const std::vector<Case> cases = {
        {"{\"count\": 3,\n \"done\": tru}", "its text is not JSON: parse error at line 2, column 13"},
        {"[1, 2]", "its JSON is array, not an object"},
        // Found by the save-record fuzzer: a number beyond a double's range was thrown past the reader.
        {"{\"count\": 1e999}", "its text is not JSON: number overflow parsing '1e999'"},
    };
    for (const Case& k : cases) {
        TestWorld other;
        const std::string file = (other.dataDir / "bad.txt").string();
        WriteSave(other, "bad", k.json);
        EXPECT_FALSE(Utils::LoadSerializable<SaveRecord>("bad"));
        EXPECT_TRUE(other.log->HasContaining(engine::LogLevel::Error,
                                             "Save file " + file + " is not in the save format: " + k.cause))
            << k.json;
        EXPECT_TRUE(std::filesystem::exists(file + ".unreadable"));
    }
}

TEST(SaveFile, DecodeRefusesDamagedStreams) {
    const std::string good = Helpers::StringRecordFormat::Encode("{}");
    ASSERT_EQ(Helpers::StringRecordFormat::Decode(good), std::optional<std::string>("{}"));
    std::vector<std::string> bad = {good.substr(0, good.size() - 1), good + "x", ""};
    std::string wrongTag = good;
    wrongTag[17] = 0x07;
    bad.push_back(wrongTag);
    std::string longer = good;
    longer[22] = 5;
    bad.push_back(longer);
    for (const std::string& b : bad) EXPECT_FALSE(Helpers::StringRecordFormat::Decode(b)) << b.size();
}

TEST(StringArray, ExamplesRoundTrip) {
    TestWorld tw;
    auto& store = tw.world.Service<engine::SettingsStore>();
    struct Case {
        std::vector<std::string> entries;
        std::string stored;
    };
    for (const Case& k : {Case{{"ab", "c"}, "AwIB|abc"}, Case{{}, "Aw==|"}, Case{{"a|b", ""}, "AwMA|a|b"}}) {
        ASSERT_TRUE(ArrayStore::SetStringArray(store, "k", k.entries));
        EXPECT_EQ(store.GetString("k"), k.stored);
        EXPECT_EQ(ArrayStore::GetStringArray(store, "k"), k.entries);
    }
    EXPECT_TRUE(ArrayStore::GetStringArray(store, "absent").empty());
}

TEST(StringArray, LengthLimitAndMissingEntriesStoreNothing) {
    TestWorld tw;
    auto& store = tw.world.Service<engine::SettingsStore>();
    EXPECT_TRUE(ArrayStore::SetStringArray(store, "ok", std::vector<std::string>{std::string(255, 'a')}));
    EXPECT_EQ(ArrayStore::GetStringArray(store, "ok").at(0).size(), 255u);

    EXPECT_FALSE(ArrayStore::SetStringArray(store, "long", std::vector<std::string>{std::string(256, 'a')}));
    EXPECT_TRUE(tw.HasError("Strings cannot be longer than 255 characters when setting long"));
    EXPECT_FALSE(store.HasKey("long"));

    EXPECT_FALSE(ArrayStore::SetStringArray(store, "null", std::vector<std::optional<std::string>>{"a", std::nullopt}));
    EXPECT_TRUE(tw.HasError("Can't save null entries in the string array when setting null"));
    EXPECT_FALSE(store.HasKey("null"));
}

// Found by the string-array fuzzer: bytes that are not UTF-8 were stored as done, then read back cut
// elsewhere (lengths count characters). They are refused instead; real text of any script still goes.
TEST(StringArray, EntriesThatAreNotUtf8AreRefused) {
    TestWorld tw;
    auto& store = tw.world.Service<engine::SettingsStore>();
    for (const std::string& entry : {std::string("\xa5\x08"), std::string("ab\xe2\x82"), std::string("\xff")}) {
        tw.log->Clear();
        EXPECT_FALSE(ArrayStore::SetStringArray(store, "bytes", std::vector<std::string>{"a", entry}));
        EXPECT_TRUE(tw.HasError("Strings must be UTF-8 text when setting bytes"));
        EXPECT_FALSE(store.HasKey("bytes"));
    }
    const std::vector<std::string> text{"\xc3\xa9t\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x9a\x97", "x"};
    ASSERT_TRUE(ArrayStore::SetStringArray(store, "text", text));
    EXPECT_EQ(ArrayStore::GetStringArray(store, "text"), text);
}

TEST(StringArray, UnreadableValuesReadAsEmpty) {
    TestWorld tw;
    auto& store = tw.world.Service<engine::SettingsStore>();
    struct Case {
        std::string value;
        std::string error;
    };
    for (const Case& k : {Case{"BAIB|abc", "k is not a string array"}, Case{"AwIB|ab", "Corrupt preference file for k"},
                          Case{"Aw|", "Corrupt preference file for k"}, Case{"A!IB|abc", "Corrupt preference file for k"}}) {
        tw.log->Clear();
        store.SetString("k", k.value);
        EXPECT_TRUE(ArrayStore::GetStringArray(store, "k").empty()) << k.value;
        EXPECT_TRUE(tw.HasError(k.error)) << k.value;
    }
}
