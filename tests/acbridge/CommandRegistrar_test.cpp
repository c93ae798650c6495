#include "acbridge/common/detail/CommandRegistrarImpl.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

#include "acbridge/common/FloorPlanScope.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::detail {
namespace {

using nlohmann::json;

class CommandRegistrarTest : public ::testing::Test {
protected:
    Host::Host host;
    // "CitesteZone" stands for one of the assistant's own model tools.
    CommandRegistrarImpl registrar{host, [](std::string_view n) { return n == "CitesteZone"; }};

    json run(std::string_view name, std::string_view params = "{}") {
        auto a = host.loop().executeCommand("Quorvia", name, params);
        EXPECT_TRUE(a.has_value());
        return a ? json::parse(*a) : json();
    }
    std::int32_t currentDb() { return host.navigator().currentDatabase()->id; }
};

TEST_F(CommandRegistrarTest, NamesAreAsciiLettersAndDigitsOnly) {
    struct Case {
        std::string name;
        bool accepted;
    } cases[] = {
        {"GetProjectStatus", true}, {"Cmd42", true},      {"Get-Status", false}, {"Get Status", false},
        {"Get_Status", false},      {"Stare\xC8\x99", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = registrar.registerJsonCommand(c.name, [](const json&) { return json::object(); });
        EXPECT_EQ(c.accepted, r.has_value());
        EXPECT_EQ(c.accepted, host.loop().hasCommand("Quorvia", c.name));
        if (!r) {
            EXPECT_EQ(Core::ErrorCode::Invalid, r.error().code);
            EXPECT_EQ("command name \"" + c.name + "\" is not only ASCII letters and digits: Archicad refuses it",
                      r.error().message);
            EXPECT_EQ("CommandRegistrarImpl::registerJsonCommand(" + c.name + ")", r.error().where);
        }
    }
}

TEST_F(CommandRegistrarTest, HostRefusalIsMappedWithTheNameInTheContext) {
    host.test().failNth("loop.registerCommand", 1, Host::kErrGeneral);
    auto r = registrar.registerJsonCommand("Refuzata", [](const json&) { return json::object(); });
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(kHostGeneralError, r.error().nativeCode);
    EXPECT_EQ("CommandRegistrarImpl::registerJsonCommand(Refuzata)", r.error().where);
    EXPECT_FALSE(host.loop().hasCommand("Quorvia", "Refuzata"));
    // A second registration of a taken name is the host's refusal too.
    ASSERT_TRUE(registrar.registerJsonCommand("Dubla", [](const json&) { return json::object(); }));
    EXPECT_FALSE(registrar.registerJsonCommand("Dubla", [](const json&) { return json::object(); }));
}

TEST_F(CommandRegistrarTest, HandlerSeesItsObjectParametersOrAnEmptyObject) {
    json seen;
    ASSERT_TRUE(registrar.registerJsonCommand("Ecou", [&](const json& in) {
        seen = in;
        return json{{"ok", true}, {"text", "\xC8\x99" "coal\xC4\x83"}};
    }));
    EXPECT_EQ((json{{"ok", true}, {"text", "\xC8\x99" "coal\xC4\x83"}}), run("Ecou", R"({"a":[1,2]})"));
    EXPECT_EQ((json{{"a", {1, 2}}}), seen);
    run("Ecou", "{}");
    EXPECT_EQ(json::object(), seen);
}

TEST_F(CommandRegistrarTest, FailuresBecomeOkFalseAnswers) {
    ASSERT_TRUE(registrar.registerJsonCommand("Arunca", [](const json&) -> json { throw std::runtime_error("boom"); }));
    ASSERT_TRUE(registrar.registerJsonCommand("AruncaInt", [](const json&) -> json { throw 7; }));
    ASSERT_TRUE(registrar.registerJsonCommand("Lista", [](const json&) { return json::array({1, 2}); }));
    ASSERT_TRUE(registrar.registerJsonCommand("Rupt", [](const json&) { return json{{"t", std::string("a\xFF")}}; }));
    EXPECT_EQ((json{{"ok", false}, {"error", {{"code", "E_INTERNAL"}, {"message", "boom"}}}}), run("Arunca"));
    EXPECT_EQ((json{{"ok", false}, {"error", {{"code", "E_INTERNAL"}, {"message", "unknown error"}}}}),
              run("AruncaInt"));
    EXPECT_EQ((json{{"ok", false}, {"error", "response JSON -> ObjectState conversion failed"}}), run("Lista"));
    // Invalid UTF-8 in an answer is replaced, not a failure.
    EXPECT_EQ((json{{"t", "a\xEF\xBF\xBD"}}), run("Rupt"));
}

TEST_F(CommandRegistrarTest, ModelCommandsRunOnTheFloorPlanAndRestoreTheWindow) {
    struct Case {
        const char* name;
        bool floorPlan;
    } cases[] = {{"AsistentAplica", true}, {"AsistentRezerva", true}, {"CitesteZone", true},
                 {"ZoneSelection", false}, {"AltaComanda", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t during = -1;
        ASSERT_TRUE(registrar.registerJsonCommand(c.name, [&](const json&) -> json {
            during = currentDb();
            throw std::runtime_error("still restored");
        }));
        ASSERT_EQ(Host::kOk, host.navigator().switchDatabase(2));
        run(c.name);
        EXPECT_EQ(c.floorPlan ? 1 : 2, during);
        EXPECT_EQ(2, currentDb());
    }
}

TEST_F(CommandRegistrarTest, FloorPlanScopeLeavesTheDatabaseAloneWhenItCannotReadIt) {
    ASSERT_EQ(Host::kOk, host.navigator().switchDatabase(2));
    host.test().failNth("navigator.currentDatabase", 1, Host::kErrGeneral);
    {
        FloorPlanScope scope(host);
        scope.arm();
        EXPECT_FALSE(scope.switched());
        EXPECT_EQ(2, currentDb());
    }
    EXPECT_EQ(2, currentDb());
    {
        FloorPlanScope scope(host);
        scope.arm();
        EXPECT_TRUE(scope.switched());
        EXPECT_EQ(1, currentDb());
    }
    EXPECT_EQ(2, currentDb());
}

}  // namespace
}  // namespace QV::AcBridge::detail
