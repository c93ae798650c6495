#include "core/TextCamp.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using QV::Core::Asistent::TextCamp;
using nlohmann::json;

TEST(TextCamp, onlyStringMembersOfObjects) {
    struct Case {
        json valoare;
        std::string_view cheie;
        std::string text;
    } cases[] = {
        {json{{"a", "  text  "}}, "a", "  text  "},  // not trimmed
        {json{{"a", ""}}, "a", ""},
        {json{{"a", 5}}, "a", ""},
        {json{{"a", nullptr}}, "a", ""},
        {json{{"a", json::array({"x"})}}, "a", ""},
        {json{{"a", "x"}}, "b", ""},
        {json{{"a", "x"}}, "A", ""},
        {json::array({"a", "x"}), "a", ""},
        {json("a"), "a", ""},
        {json(), "a", ""},
        {json{{"ă", "ț"}}, "ă", "ț"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextCamp(c.valoare, c.cheie), c.text) << c.valoare.dump();
}
