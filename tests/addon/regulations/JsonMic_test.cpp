// The never-throwing JSON readers used on values that come from outside.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "addon/regulations/JsonMic.hpp"

namespace QV::Test::JsonMic {
namespace {

using nlohmann::json;

TEST(JsonMic, stringMemberAnswersOnlyAStringHeldUnderTheKey) {
    struct Case {
        const char* name;
        json value;
        const char* want;
    };
    const Case cases[] = {
        {"text", json{{"rulepackId", "ro.puz.2024"}}, "ro.puz.2024"},
        {"emptyText", json{{"rulepackId", ""}}, ""},
        {"number", json{{"rulepackId", 7}}, ""},
        {"null", json{{"rulepackId", nullptr}}, ""},
        {"nestedObject", json{{"rulepackId", {{"id", "x"}}}}, ""},
        {"missing", json{{"other", "x"}}, ""},
        {"array", json::array({"rulepackId", "x"}), ""},
        {"notAnObject", json("rulepackId"), ""},
        {"nothing", json(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, Json::stringMember(c.value, "rulepackId"));
    }
}

TEST(JsonMic, parseOrNullGivesNullForAnythingThatIsNotJson) {
    EXPECT_EQ(json::parse(R"({"a":[1,2.5,"ă"]})"), Json::parseOrNull(R"({"a":[1,2.5,"ă"]})"));
    EXPECT_EQ(json(false), Json::parseOrNull("false"));
    for (const char* bad : {"", "{", "[1,]", "{\"a\":1} x", "NaN", "\xff"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(Json::parseOrNull(bad).is_null());
    }
}

}  // namespace
}  // namespace QV::Test::JsonMic
