#include "core/AttrsJson.hpp"

#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

using namespace QV::Core::Model;

TEST(AttrsJson, writesCompactObjectInKeyOrder) {
    AttributeMap m;
    m.set("Tip", std::string("L1a \xc8\x99 \"q\"\n"));
    m.set("Nr", std::int64_t{-3});
    m.set("Arie_ZF", 10000.0);
    m.set("Frac", 0.1);
    m.set("Bun", true);
    m.set("Data_aprob", Date{987, 3, 5});
    m.set("Data_mare", Date{12345, 12, 31});
    m.set("Nimic", AttributeValue{});
    m.set("NaN", std::numeric_limits<double>::quiet_NaN());
    m.set("Inf", -std::numeric_limits<double>::infinity());
    // Null and non-finite values are left out; 10000.0 keeps its ".0" so that it reads back as a
    // real; non-ASCII text stays raw UTF-8.
    EXPECT_EQ(attrsToJson(m),
              "{\"Arie_ZF\":10000.0,\"Bun\":true,\"Data_aprob\":\"0987-03-05\",\"Data_mare\":\"12345-12-31\","
              "\"Frac\":0.1,\"Nr\":-3,\"Tip\":\"L1a \xc8\x99 \\\"q\\\"\\n\"}");
    EXPECT_EQ(attrsToJson(AttributeMap{}), "{}");
}

TEST(AttrsJson, invalidUtf8TextMakesTheJsonLibraryThrow) {
    AttributeMap m;
    m.set("Cod", std::string("\xc8"));
    EXPECT_THROW(attrsToJson(m), nlohmann::json::type_error);
}

TEST(AttrsJson, readsScalarMembersAndLeavesOutTheRest) {
    const auto j = nlohmann::json::parse(R"({
        "s": "text", "i": -7, "u": 42, "big": 9223372036854775807, "over": 9223372036854775808,
        "r": 2.0, "b": false, "n": null, "a": [1, 2], "o": {"x": 1}
    })");
    const AttributeMap m = attrsFromJson(j);
    AttributeMap expected;
    expected.set("s", std::string("text"));
    expected.set("i", std::int64_t{-7});
    expected.set("u", std::int64_t{42});
    expected.set("big", std::numeric_limits<std::int64_t>::max());
    // Beyond the signed range: the real the number stands for, never a wrapped negative integer.
    expected.set("over", 9223372036854775808.0);
    expected.set("r", 2.0);
    expected.set("b", false);
    EXPECT_EQ(m, expected);
}

TEST(AttrsJson, anythingButAnObjectGivesAnEmptyMap) {
    for (const char* text : {"[1,2]", "\"x\"", "3", "null", "true"})
        EXPECT_TRUE(attrsFromJson(nlohmann::json::parse(text)).empty()) << text;
    EXPECT_TRUE(attrsFromJson(nlohmann::json::parse("{", nullptr, false)).empty());
}

TEST(AttrsJson, roundTripKeepsIntegerAndRealApart) {
    AttributeMap m;
    m.set("I", std::int64_t{2});
    m.set("R", 2.0);
    m.set("Min", std::numeric_limits<std::int64_t>::min());
    m.set("Tiny", 5e-324);
    const AttributeMap back = attrsFromJson(nlohmann::json::parse(attrsToJson(m)));
    EXPECT_EQ(back, m);
}
