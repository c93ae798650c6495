#include "ExecTestSupport.hpp"

#include "rules/exec/ColumnChecks.hpp"

namespace QV::Rules::ExecTest {
namespace {

TEST(VocabularyExecutors, rule39ComparesTypesWithTheCodesLongDefinitions) {
    Store s;
    // ș and ț written with cedillas in the data; ţ also in the vocabulary.
    const auto ok1 = s.add("Z", {{"Cod", "L1"}, {"Tip", "Zon\xc4\x83 locuin\xc5\xa3" "e "}});
    const auto bad = s.add("Z", {{"Cod", "L1"}, {"Tip", "Altceva"}});
    const auto ok2 = s.add("Z", {{"Cod", "S1"}, {"Tip", "Spa\xc5\xa3iu \xc5\x9f" "colar"}});
    const auto never = s.add("Z", {{"Cod", "M1"}, {"Tip", "Mixt\xc4\x83 \xc8\x99"}});
    Inputs in;
    in.vocabularies = {{"zfzrsvalidare",
                        {entry("L1", "Zon\xc4\x83 locuin\xc8\x9b" "e"), entry("L1", "ignored"),
                         entry("S1", "Spa\xc5\xa3iu \xc8\x99" "colar"), entry("M1", "Mixt\xc4\x83 \xc5\x9f")}}};
    const auto o = run(&s, in, 39, "Z", "Cod, Tip");
    EXPECT_EQ(o.status, OutcomeStatus::Fail);
    EXPECT_EQ(o.message, "2 Cod/Tip mismatches: " + bad + ", " + never);
    (void)ok1;
    (void)ok2;

    struct Case {
        json value;
        std::string message;
    };
    const std::vector<Case> errors = {
        {"Cod", "rule-39 expects 'Cod,Tip', got 1 columns"},
        {"-", "rule-39 expects 'Cod,Tip', got 0 columns"},
        {5, "rule-39 expects 'Cod,Tip', got 0 columns"},
        {"A,B,C", "rule-39 expects 'Cod,Tip', got 3 columns"},
    };
    for (const auto& c : errors) EXPECT_EQ(run(nullptr, in, 39, "Z", c.value).message, c.message);

    Store t;
    t.add("Z", {{"Tip", "x"}});
    t.add("Z", {{"Cod", "Q"}, {"Tip", "x"}});
    EXPECT_EQ(run(&t, in, 39, "Z", "Cod,Tip").message, "rule-39: null/absent Cod (cod lookup throws)");
    Store u;
    u.add("Z", {{"Cod", 7}, {"Tip", "x"}});
    EXPECT_EQ(run(&u, in, 39, "Z", "Cod,Tip").message, "rule-39: Cod '7' is not a known code");
    Store v;
    v.add("Z", {{"Cod", "L1"}, {"Tip", 3}});
    EXPECT_EQ(run(&v, in, 39, "Z", "Cod,Tip").message, "rule-39: Tip null/absent/non-string (normalization throws)");
    Inputs none;
    EXPECT_EQ(run(&s, none, 39, "Empty", "Cod,Tip").message,
              "vocabulary 'zfzrsvalidare' is missing from the installed rule-pack \u2014 repair/reinstall the pack");
}

TEST(VocabularyExecutors, rule25HoldsTheHilucsHierarchy) {
    Store s;
    const auto good = s.add("L", {{"H1", "1_Prim"}, {"H2", "1_1_Agri"}, {"H3", "1_1_1_Crop"}});
    const auto onlyL1 = s.add("L", {{"H1", "1_Prim"}});
    const auto noL1 = s.add("L", {{"H2", "1_1_Agri"}});
    const auto wrongParent = s.add("L", {{"H1", "2_Sec"}, {"H2", "1_1_Agri"}});
    const auto trailing = s.add("L", {{"H1", "1_Prim "}});
    const auto noDigits = s.add("L", {{"H1", "Prim"}, {"H2", "1_1_Agri"}});
    Inputs in;
    in.vocabularies = {{"hilucs1validare", {entry("1_Prim"), entry("2_Sec"), entry("Prim")}},
                       {"hilucs2validare", {entry("1_1_Agri")}},
                       {"hilucs3validare", {entry("1_1_1_Crop")}}};
    const auto o = run(&s, in, 25, "L", "H1,H2,H3,Extra");
    EXPECT_EQ(o.status, OutcomeStatus::Fail);
    EXPECT_EQ(o.message, "3 HILUCS hierarchy violations: " + noL1 + ", " + wrongParent + ", " + trailing);
    (void)good;
    (void)onlyL1;
    (void)noDigits;
    EXPECT_EQ(run(nullptr, in, 25, "L", "H1,H2").message, "rule-25 expects 3 HILUCS columns, got 2");
    in.vocabularies.erase("hilucs2validare");
    EXPECT_EQ(run(&s, in, 25, "L", "H1,H2,H3").message,
              "vocabulary 'hilucs2validare' is missing from the installed rule-pack \u2014 repair/reinstall the pack");
}

TEST(VocabularyExecutors, vocabularyForColumnFollowsTheFirstDecidingRule) {
    std::vector<RuleRecord> rules = {ruleOf(23, "Z", "Data-Date, Tip-TRU"), ruleOf(25, "Z", "Data,H2,H3,Tip4"),
                                     ruleOf(25, "Z", "H1,H2,H3"), ruleOf(23, "Other", "H1-check_h1")};
    const auto bound = [&](std::string_view layer, std::string_view column) {
        const auto b = vocabularyForColumn(rules, layer, column);
        return b.name + (b.byLongDefinition ? "+long" : "");
    };
    EXPECT_EQ(bound("Z", "Data"), "");
    EXPECT_EQ(bound("Z", "Tip"), "tipru+long");
    EXPECT_EQ(bound("Z", "H2"), "hilucs2validare");
    EXPECT_EQ(bound("Z", "H1"), "hilucs1validare");
    EXPECT_EQ(bound("Z", "Tip4"), "");
    EXPECT_EQ(bound("Other", "H1"), "hilucs1validare");
    EXPECT_EQ(bound("Nowhere", "H1"), "");
}

}  // namespace
}  // namespace QV::Rules::ExecTest
