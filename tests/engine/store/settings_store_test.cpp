#include "engine/store/settings_store.h"

#include <cmath>
#include <functional>
#include <set>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/support/test_world.h"

namespace fs = std::filesystem;
using engine::SettingsStore;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    vxtest::TestWorld t;
    std::string DbPath() const { return (t.dataDir / "settings.db").string(); }

    static std::string ReadBytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void WriteBytes(const std::string& bytes) const {
        std::ofstream(DbPath(), std::ios::binary) << bytes;
    }
    std::vector<fs::path> CorruptCopies() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(t.dataDir))
            if (e.path().filename().string().rfind("settings.db.corrupt-", 0) == 0) out.push_back(e.path());
        return out;
    }
};

TEST_F(SettingsStoreTest, WorldStoreLivesInTheDataFolderAndKeepsValuesAcrossAReopen) {
    {
        auto& store = t.world.Service<SettingsStore>();
        EXPECT_EQ(fs::path(store.Path()), t.dataDir / "settings.db");
        store.SetInt("money", 1250);
        store.SetFloat("volume", 0.35f);
        store.SetString("name", "Rook");
        store.SetInt("money", 900);  // overwrite keeps one row
    }
    SettingsStore reopened(DbPath());
    EXPECT_EQ(reopened.GetInt("money"), 900);
    EXPECT_FLOAT_EQ(reopened.GetFloat("volume"), 0.35f);
    EXPECT_EQ(reopened.GetString("name"), "Rook");
    EXPECT_EQ(reopened.All().size(), 3u);
    EXPECT_EQ(t.ErrorCount(), 0);
}

TEST_F(SettingsStoreTest, AWriteIsVisibleToAnotherConnectionAtOnce) {
    SettingsStore writer(DbPath());
    SettingsStore reader(DbPath());
    for (int money = 100; money > 90; --money) {
        writer.SetInt("money", money);
        ASSERT_EQ(reader.GetInt("money", -1), money);
    }
}

TEST_F(SettingsStoreTest, MissingKeysAnswerTheFallback) {
    SettingsStore store(DbPath());
    EXPECT_EQ(store.GetInt("absent", 7), 7);
    EXPECT_FLOAT_EQ(store.GetFloat("absent", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("absent", "dflt"), "dflt");
    EXPECT_FALSE(store.HasKey("absent"));
}

TEST_F(SettingsStoreTest, ValuesOfAnotherTypeConvert) {
    SettingsStore store(DbPath());
    store.SetInt("i", -42);
    store.SetFloat("f", 3.75f);
    store.SetFloat("neg", -2.9f);
    store.SetFloat("big", 1e20f);
    store.SetString("num", " 12.5 ");
    store.SetString("int", "+8");
    store.SetString("word", "twelve");
    store.SetString("empty", "");

    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        const char* asText;
    };
    const Case cases[] = {
        {"i", -42, -42.f, "-42"},
        {"f", 3, 3.75f, "3.75"},
        {"neg", -2, -2.9f, "-2.9"},
        {"big", 2147483647, 1e20f, "1e+20"},
        {"num", 12, 12.5f, " 12.5 "},
        {"int", 8, 8.f, "+8"},
        {"word", -1, -1.f, "twelve"},  // not a number: the fallback
        {"empty", -1, -1.f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.GetInt(c.key, -1), c.asInt);
        EXPECT_FLOAT_EQ(store.GetFloat(c.key, -1.f), c.asFloat);
        EXPECT_EQ(store.GetString(c.key, "fallback"), c.asText);
    }
}

TEST_F(SettingsStoreTest, ANaNFloatReadsBackAsNaNNotZero) {
    SettingsStore store(DbPath());
    store.SetFloat("x", std::nanf(""));
    EXPECT_TRUE(std::isnan(store.GetFloat("x", 1.f)));
    EXPECT_EQ(store.GetInt("x", 5), 5);
}

TEST_F(SettingsStoreTest, HasKeyDeleteKeyDeleteAllAndTheListing) {
    SettingsStore store(DbPath());
    store.SetString("b", "bee");
    store.SetInt("a", 1);
    store.SetFloat("c", 0.5f);
    store.SetInt("a", 2);

    auto all = store.All();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].key, "a");
    EXPECT_EQ(all[0].type, SettingsStore::ValueType::Int);
    EXPECT_EQ(all[0].text, "2");
    EXPECT_EQ(all[1].key, "b");
    EXPECT_EQ(all[1].type, SettingsStore::ValueType::Text);
    EXPECT_EQ(all[2].key, "c");
    EXPECT_EQ(all[2].type, SettingsStore::ValueType::Float);
    EXPECT_EQ(all[2].text, "0.5");

    store.DeleteKey("b");
    store.DeleteKey("never-set");
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_TRUE(store.HasKey("a"));
    EXPECT_TRUE(store.HasKey("c"));

    store.DeleteAll();
    EXPECT_TRUE(store.All().empty());
    EXPECT_FALSE(store.HasKey("a"));
    store.SetInt("after", 3);  // still usable after clearing
    SettingsStore reopened(DbPath());
    EXPECT_EQ(reopened.GetInt("after"), 3);
    EXPECT_FALSE(reopened.HasKey("c"));
    EXPECT_EQ(t.ErrorCount(), 0);
}

TEST_F(SettingsStoreTest, KeysAndValuesThatLookLikeSqlStayData) {
    const std::string keys[] = {
        "it's",
        "\"quoted\"",
        "x' OR '1'='1",
        "a'); DROP TABLE settings; --",
        "%_*",
        "",
        std::string("nul\0inside", 10),
        "Öl & Ünïcødé",
    };
    {
        SettingsStore store(DbPath());
        store.SetString("plain", "kept");
        for (int i = 0; i < static_cast<int>(std::size(keys)); ++i) {
            EXPECT_FALSE(store.HasKey(keys[i])) << i;
            store.SetInt(keys[i], i);
        }
        store.SetString("sql", "'); DELETE FROM settings; --");
    }
    SettingsStore store(DbPath());
    for (int i = 0; i < static_cast<int>(std::size(keys)); ++i) EXPECT_EQ(store.GetInt(keys[i], -1), i) << i;
    EXPECT_EQ(store.GetString("plain"), "kept");
    EXPECT_EQ(store.GetString("sql"), "'); DELETE FROM settings; --");
    EXPECT_EQ(store.All().size(), std::size(keys) + 2);
    EXPECT_EQ(store.GetString(std::string("nul\0other", 9), "none"), "none");
    store.DeleteKey("x' OR '1'='1");
    EXPECT_EQ(store.All().size(), std::size(keys) + 1);
}

// Bytes that are no settings database of ours: each is moved aside, kept byte for byte, and the store
// starts fresh.
TEST_F(SettingsStoreTest, AnUnreadableDatabaseIsMovedAsideAndAFreshStoreIsUsed) {
    auto otherSchema = [this] {
        sqlite3* db = nullptr;
        sqlite3_open(DbPath().c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE settings (name TEXT, amount REAL)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    auto damagedPages = [this] {
        {
            SettingsStore store(DbPath());
            for (int i = 0; i < 300; ++i) store.SetString("key" + std::to_string(i), std::string(200, 'v'));
        }
        std::string bytes = ReadBytes(DbPath());
        ASSERT_GT(bytes.size(), 3 * 4096u);
        for (std::size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xA5 ^ i);
        WriteBytes(bytes);
    };
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"garbage", [this] { WriteBytes("this is not a database, just some bytes\n"); }},
        {"other schema", otherSchema},
        {"damaged pages", damagedPages},
        // Found by the settings-store fuzzer: pages that read, but a key index that does not match its
        // table. The quick check passed it, and then every read and write failed all game long.
        {"damaged index", [this] { WriteBytes(ReadBytes(std::string(VX_FIXTURES) + "/store/damaged_index.db")); }},
        // Found by the same fuzzer: a write format version from the future in the header (byte 18) made
        // SQLite open the file read-only, and every write of the game failed.
        {"read-only header", [this] {
             { SettingsStore(DbPath()).SetInt("level", 3); }
             std::string bytes = ReadBytes(DbPath());
             bytes[18] = 3;
             WriteBytes(bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(t.dataDir);
        fs::create_directories(t.dataDir);
        t.log->Clear();
        c.make();
        const std::string before = ReadBytes(DbPath());

        SettingsStore store(DbPath());
        auto copies = CorruptCopies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(ReadBytes(copies[0]) == before) << "the copy holds the old bytes unchanged";
        EXPECT_TRUE(t.log->HasContaining(engine::LogLevel::Error, copies[0].string())) << "the error names the copy";
        EXPECT_EQ(store.Path(), DbPath());

        store.SetInt("money", 77);
        SettingsStore reopened(DbPath());
        EXPECT_EQ(reopened.GetInt("money"), 77);
        EXPECT_EQ(reopened.All().size(), 1u);
        EXPECT_EQ(CorruptCopies().size(), 1u) << "the fresh store opens without another move";
        EXPECT_EQ(t.ErrorCount(), 1);
    }
}

TEST_F(SettingsStoreTest, RepeatedMovesNeverOverwriteAnEarlierCopy) {
    WriteBytes("first garbage");
    { SettingsStore store(DbPath()); }
    WriteBytes("second garbage");
    { SettingsStore store(DbPath()); }
    auto copies = CorruptCopies();
    ASSERT_EQ(copies.size(), 2u);
    std::set<std::string> contents{ReadBytes(copies[0]), ReadBytes(copies[1])};
    EXPECT_TRUE(contents == (std::set<std::string>{"first garbage", "second garbage"}));
}

TEST_F(SettingsStoreTest, AnUnusablePlaceFallsBackToAStoreForThisRun) {
    fs::create_directories(t.dataDir / "settings.db" / "not-a-file");  // a folder where the file should be
    SettingsStore store(DbPath());
    EXPECT_EQ(store.Path(), ":memory:");
    EXPECT_TRUE(t.log->HasContaining(engine::LogLevel::Error, "kept for this run only"));
    EXPECT_TRUE(fs::is_directory(t.dataDir / "settings.db" / "not-a-file")) << "nothing is moved or removed";
    store.SetInt("k", 4);
    EXPECT_EQ(store.GetInt("k"), 4);
}

}  // namespace
