/*
 * Checks how the asset database turns JSON files into shared, typed objects and what it answers
 * when a file is at fault. Most of the small structs are registered with ENGINE_TYPE, so the type
 * and field names in the files lead to them, and a field holding a shared pointer to another asset
 * makes the load go on into that asset's file. Tests with their own content point the process-wide
 * assets folder at it before they build a world, and the world's log then shows which faults were
 * reported.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/core/layers.h"
#include "engine/core/paths.h"
#include "engine/core/type_registry.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace assettest {

// The virtual destructor makes the type polymorphic, which the dynamic_cast to GunData in the
// first content test needs, and lets a derived asset be held and destroyed as its base.
struct WeaponData {
    virtual ~WeaponData() = default;
    std::string title;
    int damage = 0;
};
struct GunData : WeaponData {
    float fireRate = 1;
};
struct SettingsData {
    std::string environment;
};
struct LevelData {
    std::string title;
    // Named in the file by the path of another asset; that file's own type decides which object is
    // made, so a GunData can stand here.
    std::shared_ptr<const WeaponData> weapon;
    std::vector<int> waves;
};
// Has no ENGINE_TYPE entry, so it is loaded through a loader that the test registers.
struct TextBlob {
    std::string text;
};
// One link of a chain: `next` names another file of the same type, and the last link leaves it
// null.
struct LinkData {
    int n = 0;
    std::shared_ptr<const LinkData> next;
};

}  // namespace assettest

ENGINE_TYPE(assettest::WeaponData, "AssetTests.WeaponData") {
    t.Field("title", &assettest::WeaponData::title).Field("damage", &assettest::WeaponData::damage);
}
ENGINE_TYPE(assettest::GunData, "AssetTests.GunData") {
    // Takes over the base's fields, so a gun file can also give title and damage, and lets a
    // GunData answer a request for WeaponData.
    t.Base<assettest::WeaponData>();
    t.Field("fireRate", &assettest::GunData::fireRate);
}
ENGINE_TYPE(assettest::SettingsData, "AssetTests.SettingsData") {
    t.Field("environment", &assettest::SettingsData::environment);
}
ENGINE_TYPE(assettest::LinkData, "AssetTests.LinkData") {
    t.Field("n", &assettest::LinkData::n).Field("next", &assettest::LinkData::next);
}
ENGINE_TYPE(assettest::LevelData, "AssetTests.LevelData") {
    t.Field("title", &assettest::LevelData::title).Field("weapon", &assettest::LevelData::weapon);
    t.Field("waves", &assettest::LevelData::waves);
}

namespace {

using namespace assettest;

/// Points the assets folder at a fixture folder for the life of a test.
class AssetsFolder {
public:
    // The old folder is saved in the initialiser, before the body replaces it; the destructor puts
    // it back so that later tests in the process find the folder they expect.
    explicit AssetsFolder(const std::string& folder) : _previous(Paths::AssetsFolder()) { Paths::SetAssetsFolder(folder); }
    ~AssetsFolder() { Paths::SetAssetsFolder(_previous); }

private:
    std::string _previous;
};

class ContentTest : public ::testing::Test {
protected:
    // Declared before the world because members are built in order and destroyed in reverse: the
    // folder is set before the world exists and put back after it is gone.
    AssetsFolder folder{std::string(VX_FIXTURES) + "/content"};
    vxtest::TestWorld tw;
    AssetDatabase& db = tw.world.Service<AssetDatabase>();
};

TEST_F(ContentTest, DataAssetByPathLoadsTheAssetsItNamesAndIsSharedOnce) {
    auto level = db.Load<LevelData>("data/levels/level1.json");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->title, "One");
    EXPECT_EQ(level->waves, (std::vector<int>{1, 2, 3}));
    ASSERT_NE(level->weapon, nullptr);
    auto* gun = dynamic_cast<const GunData*>(level->weapon.get());
    ASSERT_NE(gun, nullptr);
    EXPECT_FLOAT_EQ(gun->fireRate, 4.f);
    EXPECT_EQ(gun->damage, 2);
    // The same file asked for as its own type and as its base is one object.
    auto asGun = db.Load<GunData>("resources/Weapons/b_gun.json");
    // The cast to the base gives both sides the same pointer type, so this compares identity: a
    // second object with equal contents would fail.
    EXPECT_EQ(static_cast<const WeaponData*>(asGun.get()), level->weapon.get());
    EXPECT_EQ(tw.ErrorCount(), 0);
}

TEST_F(ContentTest, ResourceByNameComesFromTheResourcesFolder) {
    auto settings = db.LoadResource<SettingsData>("GameSettings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->environment, "dev");
}

TEST_F(ContentTest, AllOfAKindInAFolderCountsDerivedTypesInFileOrderAndSkipsTheRest) {
    auto weapons = db.LoadAllResources<WeaponData>("Weapons");
    std::vector<std::string> titles;
    for (auto& w : weapons) titles.push_back(w->title);
    // a_saw, b_gun (derived), sub/e_rocket; c_settings is another kind and d_broken does not parse.
    EXPECT_EQ(titles, (std::vector<std::string>{"Saw", "Gun", "Rocket"}));
    // The one error is for the file that does not parse; the file of another kind is passed over
    // without a line.
    EXPECT_EQ(tw.ErrorCount(), 1);
    EXPECT_TRUE(tw.log->HasContaining(LogLevel::Error, "resources/Weapons/d_broken.json: /title: syntax error at line 1"));
    // Asking for exactly the derived kind leaves out the base-only files.
    EXPECT_EQ(db.LoadAllResources<GunData>("Weapons").size(), 1u);
}

TEST_F(ContentTest, FaultyAssetsNameTheFileAndPathAndAnswerNull) {
    struct Case {
        std::function<bool()> load;  // true when the load answered an asset
        // Whether an asset is still answered beside the error. A bad value costs only its field
        // and the object comes back, while a missing file, a wrong or unknown type, a parse
        // failure or a path outside the folder gives null.
        bool loads;
        std::string line;
    };
    std::vector<Case> cases = {
        {[&] { return db.Load<WeaponData>("data/missing.json") != nullptr; }, false, "data/missing.json: /: file not found"},
        {[&] { return db.Load<GunData>("resources/Weapons/a_saw.json") != nullptr; }, false,
         "resources/Weapons/a_saw.json: /type: 'AssetTests.WeaponData' is not a AssetTests.GunData"},
        {[&] { return db.Load<WeaponData>("data/unknown_type.json") != nullptr; }, false,
         "data/unknown_type.json: /type: unknown type 'AssetTests.Nothing'"},
        {[&] { return db.Load<WeaponData>("data/bad_field.json") != nullptr; }, true,
         "data/bad_field.json: /damage: expected a number"},
        {[&] { return db.Load<WeaponData>("data/wide_number.json") != nullptr; }, true,
         "data/wide_number.json: /damage: 3000000000 does not fit this field (-2147483648 to 2147483647)"},
        // Too large even for a double: the parser throws a kind of error of its own.
        {[&] { return db.Load<WeaponData>("data/huge_number.json") != nullptr; }, false,
         "data/huge_number.json: /damage: number out of range at line 2, column 30: number overflow parsing '1e400'"},
        {[&] { return db.LoadAllResources<WeaponData>("NoSuchFolder").size() > 0; }, false,
         "resources/NoSuchFolder: /: folder not found"},
        {[&] { return db.Load<WeaponData>("../content/resources/Weapons/a_saw.json") != nullptr; }, false,
         "../content/resources/Weapons/a_saw.json: /: asset paths must stay inside the assets folder"},
        {[&] { return db.Json("/etc/hostname") != nullptr; }, false,
         "/etc/hostname: /: asset paths must stay inside the assets folder"},
    };
    for (auto& c : cases) {
        // Each case starts with an empty log, so its line cannot be matched by the fault of an
        // earlier one.
        tw.log->Clear();
        EXPECT_EQ(c.load(), c.loads) << c.line;
        EXPECT_TRUE(tw.HasError(c.line)) << c.line;
    }
    // A file reported once is not read (nor reported) again.
    tw.log->Clear();
    EXPECT_EQ(db.Load<WeaponData>("data/missing.json"), nullptr);
    EXPECT_EQ(tw.ErrorCount(), 0);
}

TEST_F(ContentTest, RegisteredLoaderServesItsKindOnce) {
    int calls = 0;
    // The loader gets a path it can open directly and does the reading itself. When it answers
    // null, the database answers null too and logs the line checked at the end of this test.
    db.RegisterLoader<TextBlob>([&](const std::string& full) -> std::shared_ptr<TextBlob> {
        ++calls;
        std::ifstream in(full);
        if (!in) return nullptr;
        std::stringstream s;
        s << in.rdbuf();
        return std::make_shared<TextBlob>(TextBlob{s.str()});
    });
    auto a = db.Load<TextBlob>("data/notes.txt");
    auto b = db.Load<TextBlob>("data/notes.txt");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text, "plain text asset\n");
    EXPECT_EQ(a, b);
    // The second load was served from the first one's object, without another call of the loader.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(db.Load<TextBlob>("data/none.txt"), nullptr);
    EXPECT_TRUE(tw.HasError("data/none.txt: /: could not be loaded"));
}

TEST(ProjectSettingsTest, ShippedProjectFillsLayersTagsAndBuildList) {
    vxtest::TestWorld tw;
    // No fixture folder is set here, so the project read is the one in the assets folder already
    // in force.
    const ProjectSettings& p = tw.world.Service<AssetDatabase>().Project();
    EXPECT_EQ(tw.ErrorCount(), 0);
    EXPECT_EQ(Layers::NameToLayer("CarGhost"), 9);
    EXPECT_EQ(Layers::NameToLayer("Outsider"), 8);
    EXPECT_EQ(Layers::LayerToName(15), "Trigger");
    EXPECT_FALSE(Layers::Collide(9, 11));  // CarGhost passes through enemies
    // CarGhost (9) is the second argument this time, so the lookup must also work with the layers
    // in this order.
    EXPECT_FALSE(Layers::Collide(12, 9));
    EXPECT_TRUE(Layers::Collide(9, 0));
    EXPECT_TRUE(Layers::HasTag("Garage"));
    EXPECT_TRUE(Layers::HasTag("Untagged"));
    ASSERT_EQ(p.buildScenes.size(), 5u);
    EXPECT_EQ(p.SceneName(1), "main");
    EXPECT_EQ(p.SceneIndex("showcase"), 2);
    EXPECT_EQ(p.SceneIndex("horde"), 3);
    EXPECT_EQ(p.SceneIndex("horde_arsenal"), 4);
    EXPECT_FALSE(Layers::Collide(Layers::NameToLayer("Outsider"), Layers::NameToLayer("ArenaWall")));
    EXPECT_TRUE(Layers::Collide(Layers::NameToLayer("Outsider"), 0));
    // -1 is the answer for a scene the build list does not hold, so it must not be used as an
    // index.
    EXPECT_EQ(p.SceneIndex("nowhere"), -1);
    EXPECT_FALSE(Layers::Collide(Layers::NameToLayer("Bullet"), Layers::NameToLayer("TurretRange")));
    ASSERT_EQ(p.qualityLevels.size(), 3u);
    EXPECT_EQ(p.qualityLevels[p.defaultQualityLevel].name, "High");
    EXPECT_EQ(p.referenceResolution, Vec2(1080, 1920));
    EXPECT_FLOAT_EQ(p.raw["navigation"]["cellSize"].get<float>(), 0.25f);
}

TEST(ProjectSettingsTest, FaultsInTheProjectFileAreReportedAndTheRestApplies) {
    AssetsFolder folder(std::string(VX_FIXTURES) + "/project_faults");
    vxtest::TestWorld tw;
    const ProjectSettings& p = tw.world.Service<AssetDatabase>().Project();
    for (const char* line : {"project.json: /tags/1: expected a text", "project.json: /layers/40: layer number must be 0..31",
                             "project.json: /ignoredCollisions/0: unknown layer 'Nope'",
                             "project.json: /buildScenes: expected an array of texts"})
        EXPECT_TRUE(tw.HasError(line)) << line;
    EXPECT_EQ(Layers::NameToLayer("Water"), 3);
    EXPECT_EQ(Layers::NameToLayer("Far"), -1);
    // A list of the wrong kind is dropped whole and leaves no scenes.
    EXPECT_TRUE(p.buildScenes.empty());
    EXPECT_EQ(p.tags, (std::vector<std::string>{"Untagged"}));
}

// Assets naming assets are read depth first; a chain of them is content and must not run the stack out.
TEST(AssetChainTest, AChainOfDataAssetsTooDeepIsCutWithAnErrorAndShorterOnesStillLoad) {
    // More files than the limit of 256, so loading file 0 runs into it: files 0 to 255 fill the
    // 256 levels and file 256 is the first one refused.
    constexpr int kFiles = 300;
    vxtest::TempFolder dir;
    std::filesystem::create_directories(dir.Path() / "data");
    std::filesystem::copy_file(std::string(VX_FIXTURES) + "/content/project.json", dir.Path() / "project.json");
    // Each file names the one after it; the last, 299, gets no `next`, which ends the chain.
    for (int i = 0; i < kFiles; ++i) {
        std::ofstream(dir.Path() / "data" / (std::to_string(i) + ".json"))
            << R"({"type": "AssetTests.LinkData", "n": )" << i
            << (i + 1 < kFiles ? R"(, "next": "data/)" + std::to_string(i + 1) + R"(.json")" : std::string()) << "}";
    }
    AssetsFolder folder(dir.Path().string());
    vxtest::TestWorld tw;
    AssetDatabase& db = tw.world.Service<AssetDatabase>();
    // Follows the `next` pointers and counts the links; a null start gives 0.
    auto length = [](const LinkData* link) {
        int n = 0;
        for (; link; link = link->next.get()) ++n;
        return n;
    };

    auto first = db.Load<LinkData>("data/0.json");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(tw.HasError("data/256.json: /: data assets refer to one another more than 256 deep"));
    EXPECT_EQ(length(first.get()), AssetDatabase::kMaxNesting);
    tw.Step();  // the game goes on

    // A link of the refused chain, asked for itself, loads whole.
    tw.log->Clear();
    // Files 100 to 299 are 200 links, below the limit. The first load reached link 100 only inside
    // the cut chain, where 156 links were left (100 to 255), so a length of 200 shows that the
    // shortened chain is not handed out again.
    auto later = db.Load<LinkData>("data/100.json");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(length(later.get()), kFiles - 100);
    EXPECT_EQ(tw.ErrorCount(), 0);
}

}  // namespace
