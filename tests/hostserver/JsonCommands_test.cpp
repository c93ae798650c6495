#include "server/detail/JsonCommands.hpp"

#include <atomic>
#include <random>
#include <stdexcept>
#include <thread>

#include "ServerFixture.hpp"

namespace QV::Host {
namespace {

using nlohmann::json;
using TestHelpers::ServerTest;

class JsonCommandsTest : public ServerTest {};

TEST_F(JsonCommandsTest, hostCommandsAnswerInTheEnvelope) {
    HostInfo info = host.info();
    struct Case {
        const char* body;
        json result;
    } cases[] = {
        {R"({"command":"API.IsAlive"})", {{"isAlive", true}}},
        {R"({"command":"API.IsAlive","parameters":{}})", {{"isAlive", true}}},
        {R"({"command":"API.GetProductInfo","parameters":{}})",
         {{"version", 30}, {"buildNumber", info.buildNumber}, {"languageCode", "INT"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        json answer = postJson(c.body);
        EXPECT_EQ((json{{"succeeded", true}, {"result", c.result}}), answer);
    }
}

TEST_F(JsonCommandsTest, elementsAndSelectionAreListedByGuid) {
    host.test().setRequireUndoStep(false);
    ASSERT_EQ(kOk, host.project().newProject());
    auto e = host.elements().defaults(ElementType::Line);
    ASSERT_TRUE(e);
    std::get<LineData>(e->body).end = {5, 0};
    const Guid a = *host.elements().create(*e);
    const Guid b = *host.elements().create(*e);
    ASSERT_EQ(kOk, host.selection().add(std::vector<Guid>{b}));
    auto ids = [](std::initializer_list<Guid> guids) {
        json list = json::array();
        for (const Guid& g : guids) list.push_back({{"elementId", {{"guid", g.text()}}}});
        return json{{"succeeded", true}, {"result", {{"elements", list}}}};
    };
    EXPECT_EQ(ids({a, b}), postJson(R"({"command":"API.GetAllElements"})"));
    EXPECT_EQ(ids({b}), postJson(R"({"command":"API.GetSelectedElements","parameters":{}})"));
    ASSERT_EQ(kOk, host.selection().clear());
    EXPECT_EQ(ids({}), postJson(R"({"command":"API.GetSelectedElements"})"));
    json refused = postJson(R"({"command":"API.GetAllElements","parameters":{"type":"Zone"}})");
    EXPECT_FALSE(refused["succeeded"].get<bool>());
}

struct PolicyCase {
    const char* name;
    CommandPolicy policy;
    bool onMainThread;
};

class AddOnCommandPolicyTest : public ServerTest, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(AddOnCommandPolicyTest, runsOnTheThreadItsPolicyNamesAndAnswersItsResponse) {
    std::atomic<bool> ranOnMain{false};
    ASSERT_EQ(kOk, host.loop().registerCommand("Quorvia", "Ecou", GetParam().policy, [&](std::string_view params) {
        ranOnMain = host.test().isMainThread();
        return Answer<std::string>("{\"ecou\":" + std::string(params) + "}");
    }));
    json params = {{"text", "Grădina Icoanei, ș ț"}, {"n", 3}, {"list", {1, 2}}};
    json answer = postJson(addOnCall("Quorvia", "Ecou", params));
    EXPECT_EQ((json{{"succeeded", true}, {"result", {{"addOnCommandResponse", {{"ecou", params}}}}}}), answer);
    EXPECT_EQ(GetParam().onMainThread, ranOnMain.load());
}

INSTANTIATE_TEST_SUITE_P(Policies, AddOnCommandPolicyTest,
                         ::testing::Values(PolicyCase{"callingThread", CommandPolicy::CallingThread, false},
                                           PolicyCase{"mainThread", CommandPolicy::MainThread, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(JsonCommandsTest, missingAddOnParametersReachTheCommandAsAnEmptyObject) {
    std::string seen;
    ASSERT_EQ(kOk, host.loop().registerCommand("Quorvia", "Vede", CommandPolicy::MainThread, [&](std::string_view p) {
        seen = p;
        return Answer<std::string>("{}");
    }));
    json answer = postJson(
        R"({"command":"API.ExecuteAddOnCommand","parameters":{"addOnCommandId":{"commandNamespace":"Quorvia","commandName":"Vede"}}})");
    EXPECT_EQ(true, answer["succeeded"]);
    EXPECT_EQ("{}", seen);
}

TEST_F(JsonCommandsTest, twoIdenticalProbesGiveIdenticalAnswers) {
    // Like the add-on's own probe: a fingerprint drawn once per process, answered on the calling thread.
    std::string fingerprint;
    std::random_device rd;
    for (int i = 0; i < 32; ++i) fingerprint += "0123456789abcdef"[rd() & 0xF];
    ASSERT_EQ(kOk, host.loop().registerCommand("Quorvia", "AsistentCine", CommandPolicy::CallingThread,
                                               [&](std::string_view) {
                                                   return Answer<std::string>(
                                                       R"({"data":{"proces":")" + fingerprint + R"("},"ok":true})");
                                               }));
    std::string body = addOnCall("Quorvia", "AsistentCine", json::object());
    auto first = post(body);
    auto second = post(body);
    ASSERT_EQ(200, first.status);
    EXPECT_EQ(first.body, second.body);
    EXPECT_EQ(fingerprint, json::parse(first.body)["result"]["addOnCommandResponse"]["data"]["proces"]);
}

TEST_F(JsonCommandsTest, badRequestsAndFailingCommandsAnswerSucceededFalse) {
    auto reg = [&](const char* name, CommandFunction fn) {
        ASSERT_EQ(kOk, host.loop().registerCommand("Quorvia", name, CommandPolicy::MainThread, std::move(fn)));
    };
    reg("Refuza", [](std::string_view) { return Answer<std::string>(std::unexpected(kErrRefused)); });
    reg("Lista", [](std::string_view) { return Answer<std::string>("[1,2]"); });
    reg("Arunca", [](std::string_view) -> Answer<std::string> { throw std::runtime_error("boom"); });
    auto idOnly = [](const std::string& id) {
        return R"({"command":"API.ExecuteAddOnCommand","parameters":{"addOnCommandId":)" + id + "}}";
    };
    std::string deep = std::string(600, '[') + std::string(600, ']');

    struct Case {
        std::string name;
        std::string body;
        Code code;
        std::string message;  // a part of the message
    } cases[] = {
        {"emptyBody", "", kErrBadParameter, "not valid JSON"},
        {"notJson", "command=API.IsAlive", kErrBadParameter, "not valid JSON"},
        {"trailingText", R"({"command":"API.IsAlive"} x)", kErrBadParameter, "not valid JSON"},
        {"invalidUtf8", "{\"command\":\"API.IsAlive\xff\"}", kErrBadParameter, "not valid JSON"},
        {"array", R"([{"command":"API.IsAlive"}])", kErrBadParameter, "not a JSON object"},
        {"noCommand", R"({"parameters":{}})", kErrBadParameter, "no \"command\" text"},
        {"commandNotText", R"({"command":1})", kErrBadParameter, "no \"command\" text"},
        {"unknownMember", R"({"command":"API.IsAlive","parametri":{}})", kErrBadParameter,
         "unknown member \"parametri\""},
        {"parametersNotObject", R"({"command":"API.IsAlive","parameters":[]})", kErrBadParameter,
         "\"parameters\" is not an object"},
        {"unknownCommand", R"({"command":"API.Nimic"})", kErrBadName, "unknown command \"API.Nimic\""},
        {"commandNamesAreExact", R"({"command":"api.isalive"})", kErrBadName, "unknown command"},
        {"isAliveTakesNoParameters", R"({"command":"API.IsAlive","parameters":{"x":1}})", kErrBadParameter,
         "unknown member \"x\""},
        {"noAddOnId", R"({"command":"API.ExecuteAddOnCommand","parameters":{}})", kErrBadParameter,
         "\"addOnCommandId\" is missing"},
        {"noParametersAtAll", R"({"command":"API.ExecuteAddOnCommand"})", kErrBadParameter,
         "\"addOnCommandId\" is missing"},
        {"namespaceNotText", idOnly(R"({"commandNamespace":7,"commandName":"Ecou"})"), kErrBadParameter,
         "\"commandNamespace\""},
        {"noName", idOnly(R"({"commandNamespace":"Quorvia"})"), kErrBadParameter, "\"commandName\""},
        {"unknownIdMember", idOnly(R"({"commandNamespace":"Quorvia","commandName":"Ecou","v":1})"),
         kErrBadParameter, "unknown member \"v\""},
        {"addOnParametersNotObject", addOnCall("Quorvia", "Refuza", json::array()), kErrBadParameter,
         "\"addOnCommandParameters\" is not an object"},
        {"unknownAddOnCommand", addOnCall("Quorvia", "Nimeni", json::object()), kErrBadName,
         "unknown add-on command Quorvia.Nimeni"},
        {"wrongNamespace", addOnCall("QuorviaZovud", "Refuza", json::object()), kErrBadName,
         "unknown add-on command QuorviaZovud.Refuza"},
        {"commandRefuses", addOnCall("Quorvia", "Refuza", json::object()), kErrRefused, "kErrRefused"},
        {"answerNotObject", addOnCall("Quorvia", "Lista", json::object()), kErrBadParameter, "Quorvia.Lista failed"},
        {"commandThrows", addOnCall("Quorvia", "Arunca", json::object()), kErrGeneral, "Quorvia.Arunca failed"},
        {"nestedTooDeep", R"({"command":"API.IsAlive","parameters":{"x":)" + deep + "}}", kErrBadParameter,
         "deeper than 512"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json answer = postJson(c.body);
        ASSERT_TRUE(answer.is_object()) << answer;
        EXPECT_EQ(false, answer["succeeded"]);
        EXPECT_FALSE(answer.contains("result"));
        EXPECT_EQ(c.code, answer["error"]["code"].get<Code>());
        EXPECT_NE(std::string::npos, answer["error"]["message"].get<std::string>().find(c.message))
            << answer["error"]["message"];
    }
    // None of them hurt the server.
    EXPECT_EQ(true, postJson(R"({"command":"API.IsAlive"})")["succeeded"]);
}

TEST(JsonNesting, bracketsInsideStringsDoNotCount) {
    struct Case {
        std::string json;
        std::size_t limit;
        bool deeper;
    } cases[] = {
        {"[[[]]]", 3, false},
        {"[[[[]]]]", 3, true},
        {R"({"a":[{"b":[]}]})", 4, false},
        {R"({"a":[{"b":[]}]})", 3, true},
        {R"(["[[[[[[", "{{{{"])", 1, false},
        {R"(["\"[[[[", "\\"])", 1, false},   // escaped quotes do not end the string
        {R"(["\\", [[]]])", 2, true},        // an escaped backslash does end it
        {"]][[[", 2, true},                  // stray closers do not hide the depth that follows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(c.deeper, detail::nestsDeeperThan(c.json, c.limit));
    }
}

}  // namespace
}  // namespace QV::Host
