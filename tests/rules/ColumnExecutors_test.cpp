#include "ExecTestSupport.hpp"

#include "rules/exec/ColumnChecks.hpp"
#include "rules/exec/DataValues.hpp"

namespace QV::Rules::ExecTest {
namespace {

using namespace QV::Rules::Exec::Data;

TEST(ColumnChecks, typeTokensAcceptAndRejectValues) {
    QV::Store::ReadSnapshot snapshot;
    Core::GeosContext geos;
    Vocabularies vocabularies{{"zfzrsvalidare", {entry("L1a", "Zona de locuinte"), entry(" L2 ", "x")}},
                              {"tipru", {entry("a", " Teren "), entry("b", "Teren")}},
                              {"hilucs2validare", {}}};
    struct Case {
        std::string line, type, value;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"standard", "Date", " 2024-03-15 ", true},
        {"standard", "Date", "2024-03-15T00:00:00", false},
        {"standard", "Zecimale", " 12.5", false},
        {"standard", "Zecimale", "12.0", true},
        {"standard", "HCL", "999999", true},
        {"standard", "DA_NU", "DA", true},
        {"standard", "DA_NU", "da", false},
        {"standard", "DA_NU", "DA ", false},
        {"standard", "date", "date", true},
        {"standard", "date", "2024-03-15", false},
        {"standard", "", "", true},
        {"standard", "check_cod", "L1a", true},
        {"standard", "check_cod", " L1a ", false},
        {"kit", "check_cod", " L1a ", true},
        {"kit", "check_cod", "L2", true},  // kit trims the entries of check_cod
        {"standard", "check_cod", "L2", false},
        {"kit", "TRU", "Teren", true},
        {"kit", "TRU", " Teren ", true},   // the value is trimmed on the kit line
        {"standard", "TRU", " Teren ", true},  // an entry written with blanks
        {"standard", "check_tipcod", "Zona de locuinte", true},
    };
    for (const auto& c : cases) {
        const json pins = {{"validatorLine", c.line}};
        RunContext context(snapshot, geos, vocabularies, pins, nullptr, nullptr, nullptr, nullptr, nullptr, {});
        const auto check = makeValidator(c.type, context);
        ASSERT_TRUE(check.missingVocabulary.empty()) << c.type;
        EXPECT_EQ(!check.reject(c.value), c.accepted) << c.line << " [" << c.type << "] '" << c.value << "'";
    }
    const json pins = json::object();
    RunContext context(snapshot, geos, vocabularies, pins, nullptr, nullptr, nullptr, nullptr, nullptr, {});
    EXPECT_EQ(makeValidator("check_h2", context).missingVocabulary, "hilucs2validare");
    EXPECT_EQ(makeValidator("check_h3", context).missingVocabulary, "hilucs3validare");
    EXPECT_FALSE(makeValidator("check_h3", context).reject);
}

TEST(ColumnChecks, valueFunctions) {
    EXPECT_EQ(splitCommaList("a,,b ,"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(splitCommaList("Cod, Tip"), (std::vector<std::string>{"Cod", "Tip"}));
    EXPECT_TRUE(splitCommaList("-").empty());
    EXPECT_EQ(splitCommaList(" - "), (std::vector<std::string>{"-"}));
    EXPECT_TRUE(splitCommaList("").empty());
    EXPECT_EQ(parseColumnToken("Data_aprob-Date")->type, "Date");
    EXPECT_EQ(parseColumnToken("Cod -TZ")->column, "Cod ");
    EXPECT_FALSE(parseColumnToken("Cod"));
    EXPECT_FALSE(parseColumnToken("a-b-c"));
    EXPECT_EQ(splitUnderscores("A__B"), (std::vector<std::string>{"A", "", "B"}));
    EXPECT_EQ(replaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
    const json attrs = {{"t", true}, {"r", 12.0}, {"i", 12}, {"s", "x"}, {"n", nullptr}, {"u", "\xc8\x9b"}};
    EXPECT_EQ(cellText(attrs, "t"), "True");
    EXPECT_EQ(cellText(attrs, "r"), "12.0");
    EXPECT_EQ(cellText(attrs, "i"), "12");
    EXPECT_EQ(cellText(attrs, "u"), "\xc8\x9b");
    EXPECT_FALSE(cellText(attrs, "n"));
    EXPECT_FALSE(cellText(attrs, "absent"));
    EXPECT_EQ(attributeText(attrs, "t"), "true");
    EXPECT_EQ(attributeText(attrs, "n"), std::string("\x01null"));
    EXPECT_EQ(attributeText(json{{"x", "null"}}, "x"), "null");
}

TEST(ColumnExecutors, rule23ChecksEachTokenAndReportsTheFirstFailingColumn) {
    Store s;
    const auto f1 = s.add("Z", {{"Cod", "L1a"}, {"Data", "2024-01-01"}, {"Flag", true}});
    const auto f2 = s.add("Z", {{"Cod", "X"}, {"Data", "01.01.2024"}});
    const auto f3 = s.add("Z", {{"Cod", "Y"}, {"Data", nullptr}, {"Flag", "DA"}});
    Inputs in;
    in.vocabularies = {{"zfzrsvalidare", {entry("L1a")}}};
    struct Case {
        std::string line;
        json value;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"standard", nullptr, "Pass|"},
        {"standard", "-", "Pass|"},
        {"standard", "Cod-check_cod, Data-Date", "Fail|Cod [check_cod]: 2 invalid: " + f2 + ", " + f3},
        {"standard", "Data-Date", "Fail|Data [Date]: 1 invalid: " + f2},
        {"kit", "Data-Date", "Fail|Data [Date]: 2 invalid: " + f2 + ", " + f3},
        {"standard", "Flag-True_DA", "Pass|"},  // a boolean reads "True"; a feature without it passes
        {"kit", "Flag-True_DA", "Fail|Flag [True_DA]: 1 invalid: " + f2},
        {"standard", "Data-Date, Cod", "Fail|Data [Date]: 1 invalid: " + f2},
        {"standard", "Cod", "Error|malformed rule-23 token (expected Col-dtype): Cod"},
        {"standard", "Cod-check_h2", "Error|vocabulary 'hilucs2validare' is missing from the installed rule-pack (needed by Cod "
                                     "[check_h2]) \u2014 repair/reinstall the pack"},
    };
    for (const auto& c : cases) {
        in.pins["validatorLine"] = c.line;
        const auto o = run(&s, in, 23, "Z", c.value);
        EXPECT_EQ(statusText(o.status) + "|" + o.message, c.expected) << c.value.dump();
    }
    in.pins["validatorLine"] = "standard";
    EXPECT_EQ(run(&s, in, 23, "Z", "Cod-check_cod").featureUuids, (std::vector<std::string>{f2, f3}));
    EXPECT_EQ(run(&s, in, 23, "Nowhere", "Cod-check_cod").status, OutcomeStatus::Pass);
    EXPECT_EQ(run(nullptr, in, 23, "Z", "Cod-check_cod").message, "store read failed: snapshot not open");
    (void)f1;
}

TEST(ColumnExecutors, rule56MatchesPackPatternsPerLayerAndColumn) {
    Store s;
    const auto a = s.add("A", {{"Cod", " L1a "}, {"Nr", "12"}});
    const auto b = s.add("A", {{"Cod", "bad"}, {"Nr", "   "}});
    const auto c = s.add("B", {{"X", "x"}});
    const json patterns = {{"A", {{{"match", "L\\d+[a-z]?"}, {"columns", {"Cod", " Nr "}}},
                                  {{"match", "\\d+"}, {"columns", {"Nr"}}},
                                  {{"match", 5}, {"columns", {"Cod"}}},
                                  "not an entry"}},
                           {"B", {{{"match", "y"}, {"columns", {"X", 7}}}}}};
    Inputs in;
    const auto o = run(&s, in, 56, "", patterns);
    EXPECT_EQ(o.status, OutcomeStatus::Fail);
    EXPECT_EQ(o.message, "4 value(s) fail their column regex: A.Nr/" + a + ", A.Cod/" + b + ", A.Nr/" + b + ", B.X/" + c);
    EXPECT_EQ(o.featureUuids, (std::vector<std::string>{a, b, c}));
    // The object given as JSON text reads the same; text that is no JSON, or no object, passes.
    EXPECT_EQ(run(&s, in, 56, "", patterns.dump()).message, o.message);
    EXPECT_EQ(run(&s, in, 56, "", "{broken").status, OutcomeStatus::Pass);
    EXPECT_EQ(run(&s, in, 56, "", json::array()).status, OutcomeStatus::Pass);

    const json broken = {{"A", {{{"match", "L.*"}, {"columns", {"Cod"}}}}}, {"B", {{{"match", "("}, {"columns", {"X"}}}}}};
    const auto e = run(&s, in, 56, "", broken);
    EXPECT_EQ(e.status, OutcomeStatus::Error);
    EXPECT_EQ(e.message, "rule-56: invalid regex '(' for layer 'B'");
    // A catastrophic pattern on a long value ends as an invalid pattern, not a crash.
    const auto d = s.add("C", {{"V", std::string(20000, 'a') + "!"}});
    (void)d;
    const auto bomb = run(&s, in, 56, "", json{{"C", {{{"match", "(a+)+$"}, {"columns", {"V"}}}}}});
    EXPECT_EQ(bomb.status, OutcomeStatus::Error);
    EXPECT_EQ(bomb.message, "rule-56: invalid regex '(a+)+$' for layer 'C'");
    // A megabyte value gets an answer from both pattern layers.
    const auto huge = s.add("D", {{"V", std::string(1 << 20, '7')}, {"W", std::string(1 << 20, 'x') + "2024-01-01"}});
    EXPECT_EQ(run(&s, in, 56, "", json{{"D", {{{"match", "\\d+"}, {"columns", {"V"}}}}}}).status, OutcomeStatus::Pass);
    EXPECT_EQ(run(&s, in, 23, "D", "W-Date, V-HCL").message, "W [Date]: 1 invalid: " + huge);
    // A layer that cannot be read is reported, not passed over.
    EXPECT_EQ(run(nullptr, in, 56, "", patterns).message, "store read failed: snapshot not open");
}

}  // namespace
}  // namespace QV::Rules::ExecTest
