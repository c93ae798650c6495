#include "rules/exec/ColumnChecks.hpp"
#include "rules/exec/Pattern.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Rules::Exec {
namespace {

using nlohmann::json;

struct MatchCase {
    std::string pattern;
    std::string value;
};

// The four built-in patterns and pack-like ones, with values that separate right from wrong.
const std::vector<MatchCase>& matchCases() {
    static const std::vector<MatchCase> cases = [] {
        const std::string date = R"(^\d{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])( 00:00:00(\+00:00)?)?$)";
        const std::string date2 = R"(^\d{1,6}/(0[1-9]|[1-2][0-9]|3[0-1])\.(0[1-9]|1[0-2])\.\d{4}$)";
        const std::string zecimale = R"(^\d*\.\d{1,2}\n?$)";
        const std::string hcl = R"(^\d{1,6}\n?$)";
        std::vector<MatchCase> c;
        for (const char* v : {"2024-03-15", "2024-03-15 00:00:00", "2024-03-15 00:00:00+00:00", "2024-03-15T00:00:00",
                              "2024-3-15", "2024-03-15 12:00:00", "2024-02-31", " 2024-03-15"})
            c.push_back({date, v});
        for (const char* v : {"12/05.03.2024", "1234567/05.03.2024", "/05.03.2024", "12/5.3.2024"}) c.push_back({date2, v});
        for (const char* v : {"12.5", "12.50", ".5", "12.5\n", "12", "12.505", "12,5", " 12.5", "12.0"})
            c.push_back({zecimale, v});
        for (const char* v : {"0", "1", "999999", "1234567", "", "12a", "12\n"}) c.push_back({hcl, v});
        for (const char* v : {"L1a", "L1", "ZF", "l1a", "L12b", "L1aX"}) c.push_back({"L\\d+[a-z]?", v});
        for (const char* v : {"PUZ_CLUJ", "PUZ", "XPUZ", "puz"}) c.push_back({"PUZ", v});
        for (const char* v : {"abab", "ab", "aba", ""}) c.push_back({"(ab)*", v});
        for (const char* v : {"x", "xy"}) c.push_back({"x|xy", v});
        for (const char* v : {"\\u0041", "A", "B"}) c.push_back({"\\u0041", v});
        for (const char* v : {"ab", "a"}) c.push_back({"a(?=b)", v});
        for (const char* v : {"aa", "a", "abab"}) c.push_back({"(a)\\1", v});
        for (const char* v : {"", "a"}) c.push_back({"[]", v});
        for (const char* v : {"a\n", "a"}) c.push_back({"a$", v});
        return c;
    }();
    return cases;
}

TEST(Pattern, wholeAndPrefixMatchesAgreeWithNodeRegExp) {
    json table = json::array();
    std::vector<std::pair<bool, bool>> ours;
    for (const auto& c : matchCases()) {
        auto p = Pattern::compile(c.pattern);
        ASSERT_TRUE(p) << c.pattern << ": " << p.error().message;
        auto whole = p->matches(c.value, Pattern::Anchor::Whole);
        auto prefix = p->matches(c.value, Pattern::Anchor::Prefix);
        ASSERT_TRUE(whole && prefix) << c.pattern;
        ours.emplace_back(*whole, *prefix);
        table.push_back({{"p", c.pattern}, {"v", c.value}});
    }
    QV::Test::TempDir dir;
    QV::Test::writeFile(dir / "cases.json", table.dump());
    QV::Test::writeFile(dir / "check.js",
                        "const cases = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'));\n"
                        "console.log(JSON.stringify(cases.map(c => [new RegExp('(?:' + c.p + ')$', 'y').test(c.v),"
                        " new RegExp(c.p, 'y').test(c.v)])));\n");
    QV_NEEDS(QV::Test::missingProgram("node"));
    std::string out;
    ASSERT_EQ(QV::Test::runCommand("node " + (dir / "check.js").string() + " " + (dir / "cases.json").string(), &out), 0);
    const json theirs = json::parse(out);
    ASSERT_EQ(theirs.size(), ours.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i].first, theirs[i][0].get<bool>()) << "whole " << table[i].dump();
        EXPECT_EQ(ours[i].second, theirs[i][1].get<bool>()) << "prefix " << table[i].dump();
    }
}

TEST(Pattern, costlyPatternsAndHugeValuesEndInAnAnswer) {
    auto bomb = Pattern::compile("(a+)+$");
    ASSERT_TRUE(bomb);
    const std::string attack = std::string(5000, 'a') + "!";
    auto r = bomb->matches(attack, Pattern::Anchor::Whole);
    ASSERT_FALSE(r);  // the match limit stops it: an invalid pattern for the rule
    EXPECT_EQ(r.error().message, "regex match limit exceeded");

    // A megabyte value: the recursive std::regex of libstdc++ crashed on a tenth of it.
    auto alternation = Pattern::compile("(a|b)*$");
    ASSERT_TRUE(alternation);
    const std::string big(1 << 20, 'a');
    auto m = alternation->matches(big, Pattern::Anchor::Whole);
    if (m) {
        EXPECT_TRUE(*m);
    } else {
        EXPECT_EQ(m.error().message, "regex match limit exceeded");
    }

    EXPECT_FALSE(Pattern::compile(std::string(Pattern::kMaxPatternBytes + 1, 'a')));
    for (const char* bad : {"(", "[a-", "a{2,1}", "(?<=a+)b"}) {
        auto p = Pattern::compile(bad);
        ASSERT_FALSE(p) << bad;
        EXPECT_EQ(p.error().codeNumber(), 12);
    }
    // Bytes that are not UTF-8 are matched, not refused.
    auto any = Pattern::compile("a.*");
    ASSERT_TRUE(any);
    auto invalid = any->matches(std::string("a\xff\xfe", 3), Pattern::Anchor::Prefix);
    ASSERT_TRUE(invalid);
    EXPECT_TRUE(*invalid);
}

}  // namespace
}  // namespace QV::Rules::Exec
