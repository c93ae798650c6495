#include "acbridge/common/AcHostAttributeSets.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "acbridge/common/AcHostImpl.hpp"
#include "api/Host.hpp"

using namespace QV;
using AcBridge::IAcHost;
using AcBridge::detail::AcHostImpl;
using Core::ErrorCode;

namespace {

// Colleagues 2 and 3 have names; 4 has an empty one and 9 is no member the host knows.
class AttributeSetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.teamwork().addMember(2, "Ana Pop");
        host.teamwork().addMember(3, "Dan Ionescu");
        host.teamwork().addMember(4, "");
    }
    void share(bool reachable) {
        host.teamwork().setShared(true);
        host.teamwork().setServerReachable(reachable);
    }
    std::size_t calls(const char* op) { return host.test().count(op); }

    Host::Host host;
    AcHostImpl impl{host};
};

TEST_F(AttributeSetsTest, statusOfOneSet) {
    struct Case {
        const char* name;
        bool shared, reachable;
        std::string key;
        std::vector<std::int16_t> holders;   // of "FillTypes"
        bool available;
        std::uint8_t expected;
        std::vector<std::string> who;
    };
    const Case cases[] = {
        {"solo", false, true, "FillTypes", {}, true, 5, {}},
        {"offline", true, false, "FillTypes", {}, true, 4, {}},
        {"unknown key", true, true, "Hatches", {}, true, 6, {}},
        {"key is case-sensitive", true, true, "filltypes", {}, true, 6, {}},
        {"free", true, true, "FillTypes", {}, true, 0, {}},
        {"mine", true, true, "FillTypes", {1}, true, 1, {}},
        {"mine with a colleague", true, true, "FillTypes", {2, 1}, true, 1, {}},
        {"colleagues", true, true, "FillTypes", {2, 9, 4, 3}, true, 2, {"Ana Pop", "Dan Ionescu"}},
        {"not available", true, true, "FillTypes", {}, false, 4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.teamwork().setShared(c.shared);
        host.teamwork().setServerReachable(c.reachable);
        host.teamwork().holdSet("FillTypes", c.holders);
        host.teamwork().setSetAvailable("FillTypes", c.available);
        host.test().clearCalls();
        const auto state = impl.lockableStatus(c.key);
        EXPECT_EQ((IAcHost::StareSet{c.key, c.expected, c.who}), state);
        if (!c.shared) {
            EXPECT_EQ(0u, calls("teamwork.isServerReachable"));
        }
    }
}

TEST_F(AttributeSetsTest, reservingOneSet) {
    struct Case {
        const char* name;
        bool shared, reachable;
        std::string key;
        std::vector<std::int16_t> holders;   // of "FillTypes" before the call
        bool available, right;
        const char* fault;                   // "teamwork.reserveSet" refused by the host
        std::optional<ErrorCode> error;
        const char* message;
        std::optional<std::int32_t> native;
        std::vector<std::string> who;
        std::size_t reserveCalls;
        bool heldAfter;                       // this user holds "FillTypes" after the call
    };
    const Case cases[] = {
        {"solo", false, false, "FillTypes", {}, true, true, nullptr, {}, "", {}, {}, 0, true},
        {"offline", true, false, "FillTypes", {}, true, true, nullptr, ErrorCode::TeamworkOffline,
         "Teamwork server unreachable", {}, {}, 0, false},
        {"unknown key", true, true, "Hatches", {}, true, true, nullptr, ErrorCode::NotFound, "unknown lockable set", {},
         {}, 0, false},
        {"already mine", true, true, "FillTypes", {1}, true, true, nullptr, {}, "", {}, {}, 0, true},
        {"held by two colleagues", true, true, "FillTypes", {2, 3, 9}, true, true, nullptr, ErrorCode::TeamworkLocked,
         "reserved by someone else", {}, {"Ana Pop", "Dan Ionescu"}, 0, false},
        {"not available", true, true, "FillTypes", {}, false, true, nullptr, ErrorCode::TeamworkOffline,
         "Teamwork server unreachable", {}, {}, 0, false},
        {"no right", true, true, "FillTypes", {}, true, false, nullptr, ErrorCode::TeamworkForbidden, "no access right",
         {}, {}, 0, false},
        {"free", true, true, "FillTypes", {}, true, true, nullptr, {}, "", {}, {}, 1, true},
        {"host refuses", true, true, "FillTypes", {}, true, true, "teamwork.reserveSet", ErrorCode::HostApi,
         "ACAPI call failed", Host::kErrGeneral, {}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.teamwork().setShared(c.shared);
        host.teamwork().setServerReachable(c.reachable);
        host.teamwork().holdSet("FillTypes", c.holders);
        host.teamwork().setSetAvailable("FillTypes", c.available);
        host.teamwork().setReserveRight("FillTypes", c.right);
        host.test().clearFaults();
        if (c.fault) host.test().failNth(c.fault, 1, Host::kErrGeneral);
        host.test().clearCalls();
        std::vector<std::string> who{"left from before"};
        const auto result = impl.rezervaSetAtribute(c.key, who);
        EXPECT_EQ(c.who, who);
        EXPECT_EQ(c.reserveCalls, calls("teamwork.reserveSet"));
        EXPECT_EQ(c.heldAfter, host.teamwork().holdsSet("FillTypes"));
        if (!c.error) {
            EXPECT_TRUE(result.has_value()) << result.error().message;
            continue;
        }
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(*c.error, result.error().code);
        EXPECT_EQ(c.message, result.error().message);
        EXPECT_EQ("AcHostImpl::rezervaSetAtribute", result.error().where);
        EXPECT_EQ(c.native, result.error().nativeCode);
        EXPECT_EQ("", result.error().subiect);
    }
}

TEST_F(AttributeSetsTest, releasingGoesThroughEveryKeyAndReportsTheLastFailure) {
    share(true);
    std::vector<std::string> who;
    ASSERT_TRUE(impl.rezervaSetAtribute("FillTypes", who).has_value());
    host.teamwork().holdSet("Profiles", {2});   // a colleague's: the host refuses to release it
    host.test().clearCalls();

    std::vector<std::string> failed{"left from before"};
    const auto result = impl.elibereazaSeturiAtribute({"FillTypes", "Hatches", "Profiles"}, failed);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ((std::vector<std::string>{"Hatches", "Profiles"}), failed);
    EXPECT_EQ(ErrorCode::TeamworkLocked, result.error().code);
    EXPECT_EQ(std::optional<std::int32_t>(Host::kErrNotReserved), result.error().nativeCode);
    EXPECT_EQ("AcHostImpl::elibereazaSeturiAtribute", result.error().where);
    EXPECT_FALSE(host.teamwork().holdsSet("FillTypes"));
    EXPECT_EQ(2, impl.lockableStatus("Profiles").stare);

    // The changes went to the server once, before anything was released.
    const auto log = host.test().calls();
    std::vector<std::string> order;
    for (const auto& call : log)
        if (call.op == "teamwork.sendChanges" || call.op == "teamwork.releaseSet") order.push_back(call.op);
    EXPECT_EQ((std::vector<std::string>{"teamwork.sendChanges", "teamwork.releaseSet", "teamwork.releaseSet"}), order);

    // A key the host does not know is failed with the host's bad-name code.
    const auto unknownOnly = impl.elibereazaSeturiAtribute({"Hatches"}, failed);
    ASSERT_FALSE(unknownOnly.has_value());
    EXPECT_EQ((std::vector<std::string>{"Hatches"}), failed);
    EXPECT_EQ(ErrorCode::HostApi, unknownOnly.error().code);
    EXPECT_EQ(std::optional<std::int32_t>(Host::kErrBadName), unknownOnly.error().nativeCode);
}

TEST_F(AttributeSetsTest, releasingWithoutServerOrSetsSendsNothing) {
    struct Case {
        const char* name;
        bool shared, reachable;
        std::vector<std::string> keys;
        bool fails;
    };
    const Case cases[] = {
        {"solo", false, true, {"FillTypes", "Hatches"}, false},
        {"no keys", true, true, {}, false},
        {"offline", true, false, {"FillTypes", "Hatches"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.teamwork().setShared(c.shared);
        host.teamwork().setServerReachable(c.reachable);
        host.test().clearCalls();
        std::vector<std::string> failed{"left from before"};
        const auto result = impl.elibereazaSeturiAtribute(c.keys, failed);
        EXPECT_EQ(0u, calls("teamwork.sendChanges") + calls("teamwork.releaseSet"));
        if (!c.fails) {
            EXPECT_TRUE(result.has_value());
            EXPECT_TRUE(failed.empty());
            continue;
        }
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(ErrorCode::TeamworkOffline, result.error().code);
        EXPECT_EQ("Teamwork server unreachable", result.error().message);
        EXPECT_EQ("AcHostImpl::elibereazaSeturiAtribute", result.error().where);
        EXPECT_EQ(c.keys, failed);
    }
}

TEST_F(AttributeSetsTest, setGuidsAndHolderNames) {
    EXPECT_TRUE(AcBridge::GuidSetBlocabil(host, "Hatches").isNil());
    const auto fills = AcBridge::GuidSetBlocabil(host, "FillTypes");
    EXPECT_FALSE(fills.isNil());
    EXPECT_EQ(fills, AcBridge::GuidSetBlocabil(host, "FillTypes"));
    EXPECT_NE(fills, AcBridge::GuidSetBlocabil(host, "LineTypes"));

    std::vector<std::string> names{"Eva"};
    AcBridge::AdaugaDetinatorii(host, {3, 9, 4, 2, 3}, names);
    EXPECT_EQ((std::vector<std::string>{"Eva", "Dan Ionescu", "Ana Pop", "Dan Ionescu"}), names);
}

class AttributeLookupTest : public AttributeSetsTest {
protected:
    Host::Guid make(Host::AttributeType type, const std::string& name) {
        Host::Attribute a;
        a.type = type;
        a.name = name;
        EXPECT_EQ(Host::kOk, host.undo().run("attribute", [&] { return host.attributes().create(a); }));
        return a.guid;
    }
    static std::string lower(std::string s) {
        for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    }
};

TEST_F(AttributeLookupTest, kindsAreTriedInOrderAndTheFirstAnswerWins) {
    struct Case {
        Host::AttributeType type;
        const char* tip;
        std::size_t hostCalls;
    };
    const Case cases[] = {
        {Host::AttributeType::BuildingMaterial, "BuildingMaterial", 1},
        {Host::AttributeType::Fill, "Fill", 3},
        {Host::AttributeType::ZoneCategory, "ZoneCategory", 8},
        {Host::AttributeType::Layer, "Layer", 11},
        {Host::AttributeType::LayerCombination, "LayerCombination", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tip);
        const std::string name = std::string("QV 1022 · ") + c.tip;
        const Host::Guid guid = make(c.type, name);
        host.test().clearCalls();
        EXPECT_EQ((IAcHost::AtributGasit{true, c.tip, name}), impl.attributeByGuid(guid.text()));
        EXPECT_EQ(c.hostCalls, calls("attributes.byGuid"));
    }
}

TEST_F(AttributeLookupTest, guidTextForms) {
    const Host::Guid guid = make(Host::AttributeType::Surface, "Beton");
    const std::string upper = guid.text();
    const IAcHost::AtributGasit found{true, "Surface", "Beton"};
    struct Case {
        std::string text;
        bool found;
        std::size_t hostCalls;
    };
    std::string spaced = "{ " + lower(upper) + " }";
    spaced.insert(12, " ");
    std::string badLetter = upper;
    badLetter[0] = 'G';
    std::string noDashes;
    for (char ch : upper)
        if (ch != '-') noDashes += ch;
    AcBridge::AcGuid memoryOrder;
    memoryOrder.bytes = guid.bytes;
    const Case cases[] = {
        {upper, true, 7},
        {"{" + lower(upper) + "}", true, 7},
        {spaced, true, 7},
        {noDashes, false, 0},
        {badLetter, false, 0},
        {"", false, 0},
        {"{00000000-0000-0000-0000-000000000000}", false, 0},
        {Host::Guid::random().text(), false, 12},
        // The add-on's own memory-order text names other bytes: it is not this attribute.
        {AcBridge::TextDinGuid(memoryOrder), false, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        host.test().clearCalls();
        const auto answer = impl.attributeByGuid(c.text);
        EXPECT_EQ(c.found ? found : IAcHost::AtributGasit{}, answer);
        EXPECT_EQ(c.hostCalls, calls("attributes.byGuid"));
    }
}

}  // namespace
