/*
 * Registers a small family of types and checks how JSON is read into them, how their events are
 * listed and how scene events call operations by name. The ENGINE_TYPE blocks describe the types;
 * ReadFields uses those descriptions to fill an object, while ReadValue fills a single scene event
 * whose calls run later, on Invoke. A FieldContext carries the file, the path and the id lookup;
 * load errors name the first two. Bad input is logged and not thrown, so a test reads first and
 * then asks its TestWorld what was logged.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/core/scene_event.h"
#include "engine/core/type_registry.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace regtest {

// A plain struct, not a component, so it is read both nested in a Gadget and on its own. Its
// limits are declared in its ENGINE_TYPE block.
struct Stats {
    int hp = 0;
    std::vector<float> speeds;
};

struct Base : Component {
    float speed = 1;
    Event<> Started;
};

// Serves as both sender and receiver of scene events: onHit holds the calls loaded from JSON, and
// the three operations are what such calls name.
struct Gadget : Base {
    int count = 0;
    std::string label;
    Vec3 offset{0};
    Color tint;
    Stats stats;
    Ref<SceneObject> target;
    SceneEvent<int> onHit;
    Event<int> Hit;
    Event<std::string> Named;
    Event<Vec3> Moved;  // not a name-lookup kind
    int last = -1;
    void Reset() { count = 0; }
    void SetCount(int c) { count = c; }
    // The count goes up before the event is raised, so a listener gets the new value, and a call
    // that loops back here is counted although the outer Invoke has not returned yet.
    void Fire() {
        ++count;
        onHit.Invoke(count);
    }
};

// The signed char base gives the range that a number read into it must fit, -128 to 127, as the
// refused 300 below shows.
enum class Mode : signed char { Off = 0, On = 1 };

/// One field of each number kind, each with a default that a refused value must leave alone.
struct Numbers {
    int plays = 7;
    unsigned int count = 7;
    std::uint8_t small = 7;
    long long big = 7;
    Mode mode = Mode::On;
    float scale = 7;
    Vec3 offset{7};
};

}  // namespace regtest

ENGINE_TYPE(regtest::Stats, "Tests.Stats") {
    // AtLeast and AtMost include their limit and Above does not: hp may be 1, and a speed may be
    // 10 but not 0. For speeds the limits apply to each element.
    t.Field("hp", &regtest::Stats::hp).AtLeast(1);
    t.Field("speeds", &regtest::Stats::speeds).Above(0).AtMost(10);
}
ENGINE_TYPE(regtest::Base, "Tests.Base") {
    t.Field("speed", &regtest::Base::speed);
    t.Event("Started", &regtest::Base::Started);
}
ENGINE_TYPE(regtest::Gadget, "Tests.Gadget") {
    using G = regtest::Gadget;
    // Links the base type in, so that a Gadget's JSON may set speed and its event list begins with
    // Started.
    t.Base<regtest::Base>();
    t.Field("count", &G::count).Field("label", &G::label).Field("offset", &G::offset).Field("tint", &G::tint);
    // onHit is registered as a field because its calls come from JSON; Hit, Named and Moved are
    // registered as events to listen to.
    t.Field("stats", &G::stats).Field("target", &G::target).Field("onHit", &G::onHit);
    t.Event("Hit", &G::Hit).Event("Named", &G::Named).Event("Moved", &G::Moved);
    t.Operation("Reset", &G::Reset).Operation("SetCount", &G::SetCount).Operation("Fire", &G::Fire);
}

ENGINE_TYPE(regtest::Numbers, "Tests.Numbers") {
    using N = regtest::Numbers;
    t.Field("plays", &N::plays).Field("count", &N::count).Field("small", &N::small).Field("big", &N::big);
    t.Field("mode", &N::mode).Field("scale", &N::scale).Field("offset", &N::offset);
}

namespace {

TEST(RegistryTest, FieldsOfTheTypeAndItsBaseReadFromJson) {
    vxtest::TestWorld tw;
    auto* g = tw.CreateWith<regtest::Gadget>("g");
    auto& other = tw.Create("other");
    FieldContext ctx;
    ctx.file = "test.json";
    ctx.resolveObject = [&](long long id) -> Object* { return id == 7 ? &other : nullptr; };
    auto j = nlohmann::json::parse(R"({"speed": 2.5, "count": 3, "label": "x", "offset": [1, 2, 3],
        "tint": "#FF000080", "stats": {"hp": 9, "speeds": [1, 2]}, "target": 7})");
    TypeRegistry::ReadFields(*g->Type(), g, j, ctx);
    EXPECT_FLOAT_EQ(g->speed, 2.5f);
    EXPECT_EQ(g->count, 3);
    EXPECT_EQ(g->label, "x");
    EXPECT_EQ(g->offset, Vec3(1, 2, 3));
    // The last hex pair of the tint is alpha: 80 is 128, so 128/255, about 0.502.
    EXPECT_NEAR(g->tint.a, 128.f / 255.f, 1e-6);
    EXPECT_EQ(g->stats.hp, 9);
    EXPECT_EQ(g->stats.speeds.size(), 2u);
    EXPECT_EQ(g->target.Get(), &other);
    EXPECT_EQ(tw.ErrorCount(), 0);
}

TEST(RegistryTest, BadValuesAndUnknownFieldsNameTheFileAndPath) {
    vxtest::TestWorld tw;
    auto* g = tw.CreateWith<regtest::Gadget>("g");
    FieldContext ctx;
    ctx.file = "scenes/x.json";
    ctx.path = "/objects/0/components/0";
    ctx.resolveObject = [](long long) -> Object* { return nullptr; };
    auto j = nlohmann::json::parse(R"({"count": "three", "bogus": 1, "target": 99, "stats": {"hp": [1]}, "speed": 4})");
    TypeRegistry::ReadFields(*g->Type(), g, j, ctx);
    // Each message is the file, then the context path plus the field name, then the reason. A
    // nested struct adds its own step, as in /stats/hp.
    EXPECT_TRUE(tw.HasError("scenes/x.json: /objects/0/components/0/count: expected a number"));
    EXPECT_TRUE(tw.HasError("scenes/x.json: /objects/0/components/0/bogus: unknown field 'bogus' of Tests.Gadget"));
    EXPECT_TRUE(tw.HasError("scenes/x.json: /objects/0/components/0/target: reference to id 99 resolves to nothing"));
    EXPECT_TRUE(tw.HasError("scenes/x.json: /objects/0/components/0/stats/hp: expected a number"));
    EXPECT_FLOAT_EQ(g->speed, 4.f);  // the good field still applies
    EXPECT_EQ(g->count, 0);
}

// Limits are reported against the file and path, element by element for arrays, and the values are
// still read (the component keeps itself safe), so a checker can list every value out of range.
TEST(RegistryTest, ValuesOutsideTheFieldsLimitsAreErrorsNamingThePlace) {
    vxtest::TestWorld tw;
    regtest::Stats stats;
    FieldContext ctx;
    ctx.file = "data/x.json";
    TypeRegistry::ReadFields(*TypeRegistry::Find<regtest::Stats>(), &stats,
                             nlohmann::json::parse(R"({"hp": 0, "speeds": [1, 0, 10, 11]})"), ctx);
    EXPECT_TRUE(tw.HasError("data/x.json: /hp: 0 is below the least allowed value 1"));
    EXPECT_TRUE(tw.HasError("data/x.json: /speeds/1: 0 is not above 0"));
    EXPECT_TRUE(tw.HasError("data/x.json: /speeds/3: 11 is above the most allowed value 10"));
    EXPECT_EQ(tw.ErrorCount(), 3);
    EXPECT_EQ(stats.hp, 0);
    EXPECT_EQ(stats.speeds.size(), 4u);
}

// A number that does not fit its field is an error naming the place, and the field keeps its value;
// before, such values wrapped or were cut without a word.
TEST(RegistryTest, NumbersThatDoNotFitTheirFieldAreRefused) {
    struct Case {
        const char* json;
        const char* error;  ///< after "save.txt: /<field>"
    };
    // Several of these would turn into believable values if they were simply cast: 4294967297 is
    // 2^32 + 1 and would wrap to 1 in a 32-bit int, 256 would become 0 in a byte, and 300 would
    // become 44 in a signed char. 2.5 is refused for its fraction and not for its size, hence the
    // different wording.
    const Case cases[] = {
        {R"({"plays": 3000000000})", "/plays: 3000000000 does not fit this field (-2147483648 to 2147483647)"},
        {R"({"plays": 4294967297})", "/plays: 4294967297 does not fit this field (-2147483648 to 2147483647)"},
        {R"({"plays": -2147483649})", "/plays: -2147483649 does not fit this field (-2147483648 to 2147483647)"},
        {R"({"plays": 1e20})", "/plays: 1e+20 does not fit this field (-2147483648 to 2147483647)"},
        {R"({"plays": 2.5})", "/plays: expected a whole number, not 2.5"},
        {R"({"count": -1})", "/count: -1 does not fit this field (0 to 4294967295)"},
        {R"({"small": 256})", "/small: 256 does not fit this field (0 to 255)"},
        {R"({"big": 18446744073709551615})",
         "/big: 18446744073709551615 does not fit this field (-9223372036854775808 to 9223372036854775807)"},
        {R"({"big": 9.3e18})", "/big: 9.3e+18 does not fit this field (-9223372036854775808 to 9223372036854775807)"},
        {R"({"mode": 300})", "/mode: 300 does not fit this field (-128 to 127)"},
        {R"({"scale": 1e300})", "/scale: 1e+300 does not fit this field (a float)"},
        {R"({"offset": [0, -1e300, 0]})", "/offset/1: -1e+300 does not fit this field (a float)"},
    };
    vxtest::TestWorld tw;
    const TypeInfo* type = TypeRegistry::Find("Tests.Numbers");
    ASSERT_NE(type, nullptr);
    FieldContext ctx;
    ctx.file = "save.txt";
    for (const Case& c : cases) {
        // Cleared for each case, so that the count of exactly one error below belongs to this JSON
        // alone.
        tw.log->Clear();
        regtest::Numbers n;
        TypeRegistry::ReadFields(*type, &n, nlohmann::json::parse(c.json), ctx);
        EXPECT_TRUE(tw.HasError(std::string("save.txt: ") + c.error)) << c.json;
        EXPECT_EQ(tw.ErrorCount(), 1) << c.json;
        EXPECT_EQ(n.plays, 7);
        EXPECT_EQ(n.count, 7u);
        EXPECT_EQ(n.small, 7);
        EXPECT_EQ(n.big, 7);
        EXPECT_EQ(n.mode, regtest::Mode::On);
        EXPECT_EQ(n.scale, 7);
        // A vector is taken whole or not at all: in the last case the 0 for x would fit, yet x
        // stays 7 because y does not.
        EXPECT_EQ(n.offset, Vec3(7));
    }

    // The edges of each range, and whole numbers written as floats, still read.
    tw.log->Clear();
    regtest::Numbers n;
    // 255.0 passes as a whole number because it has no fraction, and -3.4e38 is just inside the
    // float range, which ends near 3.403e38.
    TypeRegistry::ReadFields(*type, &n, nlohmann::json::parse(R"({"plays": 2147483647, "count": 4294967295,
        "small": 255.0, "big": -9223372036854775808, "mode": 0, "scale": -3.4e38, "offset": [1, 2, 3]})"), ctx);
    EXPECT_EQ(tw.ErrorCount(), 0);
    EXPECT_EQ(n.plays, 2147483647);
    EXPECT_EQ(n.count, 4294967295u);
    EXPECT_EQ(n.small, 255);
    EXPECT_EQ(n.big, std::numeric_limits<long long>::min());
    EXPECT_EQ(n.mode, regtest::Mode::Off);
    EXPECT_FLOAT_EQ(n.scale, -3.4e38f);
    EXPECT_EQ(n.offset, Vec3(1, 2, 3));
}

TEST(RegistryTest, EventsListBaseFirstInDeclarationOrderWithPayloadKinds) {
    vxtest::TestWorld tw;
    auto* g = tw.CreateWith<regtest::Gadget>("g");
    // Each entry pairs an event's description with what its connect function needs to reach that
    // event on this Gadget.
    auto events = g->Type()->AllEvents(TypeRegistry::AsType(*g->Type(), *g));
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].first->name, "Started");
    EXPECT_EQ(events[1].first->kind, PayloadKind::Int);
    EXPECT_EQ(events[2].first->kind, PayloadKind::Text);
    EXPECT_EQ(events[3].first->kind, PayloadKind::Other);
    int got = 0;
    events[1].first->connect(events[1].second, [&](const nlohmann::json& v) { got = v.get<int>(); });
    g->Hit.Raise(42);
    EXPECT_EQ(got, 42);
}

TEST(RegistryTest, SceneEventCallsOperationsByNameAndPassesThePayload) {
    vxtest::TestWorld tw;
    auto* source = tw.CreateWith<regtest::Gadget>("source");
    auto* sink = tw.CreateWith<regtest::Gadget>("sink");
    sink->count = 5;
    FieldContext ctx;
    ctx.resolveObject = [&](long long id) -> Object* { return id == 2 ? &sink->Owner() : nullptr; };
    // Calls run in list order: Reset brings 5 to 0, then SetCount puts in the payload 11; the
    // other way round, count would end at 0. The missing operation logs an error and the SetActive
    // after it still runs. The component may be given by its full or short name, and SceneObject
    // means the target object itself.
    auto calls = nlohmann::json::parse(R"([
        {"target": 2, "component": "Tests.Gadget", "operation": "Reset"},
        {"target": 2, "component": "Gadget", "operation": "SetCount", "passArgument": true},
        {"target": 2, "component": "Tests.Gadget", "operation": "Missing"},
        {"target": 2, "component": "SceneObject", "operation": "SetActive", "argument": false}])");
    ReadValue(calls, source->onHit, ctx);
    int listened = 0;
    source->onHit.AddListener([&](int v) { listened = v; });
    source->onHit.Invoke(11);
    EXPECT_EQ(sink->count, 11);
    EXPECT_EQ(listened, 11);
    EXPECT_FALSE(sink->Owner().ActiveSelf());
    // This is the report made when the call runs; the one made at load names the file and path
    // instead.
    EXPECT_TRUE(tw.HasError("Scene event: Tests.Gadget has no operation 'Missing'"));
}

// Found after the animation fuzzer's find of the same pattern: a "component" or "passArgument" of the
// wrong kind was thrown out of the reader, and the rest of the scene's fields were never set.
TEST(RegistryTest, SceneEventMembersOfTheWrongKindAreErrorLinesAndTheCallKeepsItsDefaults) {
    vxtest::TestWorld tw;
    auto* source = tw.CreateWith<regtest::Gadget>("source");
    FieldContext ctx;
    ctx.file = "scenes/calls.json";
    ctx.path = "/objects/0/components/0/onHit";
    auto calls = nlohmann::json::parse(R"([
        {"component": 3, "operation": "SetActive", "argument": false},
        {"component": "Tests.Gadget", "operation": "SetCount", "passArgument": "yes"}])");
    ReadValue(calls, source->onHit, ctx);
    EXPECT_TRUE(tw.HasError("scenes/calls.json: /objects/0/components/0/onHit/0/component: expected a text"));
    EXPECT_TRUE(tw.HasError("scenes/calls.json: /objects/0/components/0/onHit/1/passArgument: expected a boolean"));
    source->count = 4;
    source->onHit.Invoke(9);
    EXPECT_EQ(source->count, 4);  // no target, and the payload is not passed on
}

TEST(RegistryTest, SceneEventCallsOfMissingOperationsOrTypesAreReportedAtLoadWithTheirPlace) {
    vxtest::TestWorld tw;
    auto* source = tw.CreateWith<regtest::Gadget>("source");
    FieldContext ctx;
    ctx.file = "scenes/calls.json";
    ctx.path = "/objects/0/components/0/onHit";
    // Only the first call is valid. The last names no component, so its operation is looked up on
    // SceneObject. None of them has a target, and that alone is not an error at load.
    auto calls = nlohmann::json::parse(R"([
        {"component": "Tests.Gadget", "operation": "Reset"},
        {"component": "Tests.Gadget", "operation": "Dance"},
        {"component": "Tests.Gizmo", "operation": "Reset"},
        {"operation": "Hide"}])");
    ReadValue(calls, source->onHit, ctx);
    EXPECT_TRUE(tw.HasError("scenes/calls.json: /objects/0/components/0/onHit/1/operation: Tests.Gadget has no "
                            "operation 'Dance'"));
    EXPECT_TRUE(tw.HasError("scenes/calls.json: /objects/0/components/0/onHit/2/component: unknown component type "
                            "'Tests.Gizmo'"));
    EXPECT_TRUE(tw.HasError("scenes/calls.json: /objects/0/components/0/onHit/3/operation: SceneObject has no "
                            "operation 'Hide'"));
    EXPECT_EQ(tw.ErrorCount(), 3);
    EXPECT_EQ(source->onHit.CallCount(), 4u) << "the calls are kept: each still reports itself when it runs";
}

// Events wired into a loop by content used to recurse until the stack ran out.
TEST(RegistryTest, SceneEventsThatRaiseEachOtherEndWithAnError) {
    vxtest::TestWorld tw;
    auto* a = tw.CreateWith<regtest::Gadget>("a");
    auto* b = tw.CreateWith<regtest::Gadget>("b");
    FieldContext ctx;
    ctx.resolveObject = [&](long long id) -> Object* { return id == 1 ? &a->Owner() : &b->Owner(); };
    // Read only after both objects exist, since each call points at the other: a fires b, and b
    // fires a.
    ReadValue(nlohmann::json::parse(R"([{"target": 2, "component": "Tests.Gadget", "operation": "Fire"}])"), a->onHit, ctx);
    ReadValue(nlohmann::json::parse(R"([{"target": 1, "component": "Tests.Gadget", "operation": "Fire"}])"), b->onHit, ctx);
    a->Fire();
    EXPECT_TRUE(tw.HasError(
        "Scene event: calls nest more than 256 deep (events that raise each other?); 'Fire' is skipped"));
    EXPECT_EQ(tw.ErrorCount(), 1);
    // Firing alternates, beginning with a, so a ends at 129 and b at 128. The refused call raises
    // nothing further, which is why there is a single error.
    EXPECT_EQ(a->count + b->count, 257);  // the first Fire and 256 nested calls
    tw.log->Clear();
    // With b's calls gone, a->Fire makes one nested call and ends. Had the depth stayed at its
    // limit, even that call would be refused and logged.
    b->onHit.calls.clear();
    a->Fire();  // the count of nested calls came back to zero
    EXPECT_EQ(tw.ErrorCount(), 0);
}

}  // namespace
