#include "ExecTestSupport.hpp"

namespace QV::Rules::ExecTest {
namespace {

TEST(CodeExecutors, rule37CountsDuplicateValuesPerColumn) {
    Store s;
    for (const json& cod : {json("A"), json("A"), json("A"), json("B"), json("B"), json("None"), json("None"), json(""), json(""), json(5), json("5")})
        s.add("Z", {{"cod", cod}});
    Inputs in;
    const auto o = run(&s, in, 37, "Z", "cod");
    EXPECT_EQ(statusText(o.status) + "|" + o.message, "Fail|3 duplicate: cod=5 x2; cod=A x3; cod=B x2");
    EXPECT_TRUE(o.featureUuids.empty());
    EXPECT_EQ(run(&s, in, 37, "Z", 7).status, OutcomeStatus::Pass);
    EXPECT_EQ(run(nullptr, in, 37, "Z", 7).message, "store read failed: snapshot not open");
}

TEST(CodeExecutors, rule38TypesMustNotEqualCodes) {
    Store s;
    const auto a = s.add("ZONE", {{"cod", "L1"}, {"tip", "L2"}});
    const auto b = s.add("ZONE", {{"cod", "L2"}, {"tip", "L1"}});
    const auto c = s.add("ZONE", {{"tip", "x"}});
    const auto d = s.add("ZONE", {{"cod", "M"}});
    s.add("OTHER", {{"cod", "x"}, {"tip", "x"}});
    Inputs in;
    const auto o = run(&s, in, 38, "ZONE:cod", "OTHER:tip");
    EXPECT_EQ(o.message, "3 type value(s) collide with codes: " + a + ": tip='L2' is a cod value; " + b +
                             ": tip='L1' is a cod value; " + d + ": tip='\x01null' is a cod value");
    EXPECT_EQ(o.featureUuids, (std::vector<std::string>{a, b, d}));
    (void)c;
    for (const auto& [f, v] : std::vector<std::pair<std::string, json>>{{"ZONE", "OTHER:tip"}, {"ZONE:cod", 3}, {"", "x:y"}})
        EXPECT_EQ(run(nullptr, in, 38, f, v).message, "rule 38 expects 'layer:column' in formula_regula and valoare_regula");
}

TEST(CodeExecutors, rule26CodesMustOccurInTheCodeLayer) {
    Store s;
    s.add("ZF", {{"Cod", "L1"}});
    s.add("ZF", {{"Cod", 7}});
    s.add("ZF", {{"Cod", "None"}});
    s.add("UTR", {{"Cod_ZF", "L1"}});
    const auto n = s.add("UTR", {{"Cod_ZF", "7"}});
    const auto none = s.add("UTR", {{"Cod_ZF", "None"}});
    const auto x = s.add("UTR", {{"Cod_ZF", "X"}});
    Inputs in;
    const auto o = run(&s, in, 26, "ZF:Cod", "UTR:Cod_ZF");
    EXPECT_EQ(o.message, "2 uncorrelated: " + none + ".Cod_ZF=<null>; " + x + ".Cod_ZF=X");
    (void)n;
    EXPECT_EQ(run(&s, in, 26, "Empty:Cod", "UTR:Cod_ZF").message.substr(0, 16), "4 uncorrelated: ");
    EXPECT_EQ(run(nullptr, in, 26, "ZF:Cod", "UTR").message, "rule 26 expects 'layer:column' in formula_regula and valoare_regula");
}

TEST(CodeExecutors, rules52And54ReadEntryLists) {
    Store s;
    s.add("RLU", {{"cod", "L1"}});
    s.add("RLUD", {{"cod", "L2"}});
    const auto z1 = s.add("ZF", {{"c", "L1"}, {"t", "A"}});
    const auto z2 = s.add("ZF", {{"c", "L9"}, {"t", "B"}});
    const auto z3 = s.add("ZF", {{"c", "L1"}, {"t", "C"}});
    const auto z4 = s.add("ZF", {{"c", "L2"}});
    Inputs in;
    const json entries52 = json::array({{{"validated_layer", "ZF"}, {"validated_field", "c"},
                                         {"valid_codes_from", {{{"layer", "RLU"}, {"field", "cod"}}, {{"layer", "RLUD"}, {"field", "cod"}}}}}});
    EXPECT_EQ(run(&s, in, 52, "", entries52).message, "1 code(s) not present in the source layers: ZF:" + z2);
    EXPECT_EQ(run(&s, in, 52, "", entries52.dump()).message, "1 code(s) not present in the source layers: ZF:" + z2);
    const json none52 = json::array({{{"validated_layer", "ZF"}, {"validated_field", "c"}, {"valid_codes_from", json::array()}}});
    EXPECT_EQ(run(&s, in, 52, "", none52).featureUuids.size(), 4u);
    struct Case {
        int type;
        json value;
        std::string message;
    };
    const std::vector<Case> errors = {
        {52, "not json", "rule 52: valoare_regula is not a JSON array"},
        {52, json::object(), "rule 52: valoare_regula is not a JSON array"},
        {52, json::array({{{"validated_layer", "ZF"}}}), "rule 52: entry needs validated_layer/validated_field/valid_codes_from"},
        {52, json::array({"not an object"}), "rule 52: entry needs validated_layer/validated_field/valid_codes_from"},
        {52, json::array({{{"validated_layer", nullptr}, {"validated_field", "c"}, {"valid_codes_from", json::array()}}}),
         "rule 52: entry needs validated_layer/validated_field/valid_codes_from"},
        {52, json::array({{{"validated_layer", "ZF"}, {"validated_field", "c"}, {"valid_codes_from", {{{"layer", "RLU"}}}}}}),
         "rule 52: a valid_codes_from entry needs layer/field"},
        {52, json::array({{{"validated_layer", "ZF"}, {"validated_field", "c"}, {"valid_codes_from", {7}}}}),
         "rule 52: a valid_codes_from entry needs layer/field"},
        {54, json::object(), "rule 54: valoare_regula is not a JSON array"},
        {54, json::array({{{"layer", "ZF"}, {"code_field", "c"}}}), "rule 54: entry needs layer/code_field/type_field"},
        {54, json::array({{{"layer", "ZF"}, {"code_field", "c"}, {"type_field", 3}}}), "rule 54: entry needs layer/code_field/type_field"},
    };
    for (const auto& c : errors) EXPECT_EQ(run(&s, in, c.type, "", c.value).message, c.message) << c.value.dump();

    const json entry54 = {{"layer", "ZF"}, {"code_field", "c"}, {"type_field", "t"}};
    const auto o = run(&s, in, 54, "", json::array({entry54}));
    EXPECT_EQ(o.message, "3 row(s) with an inconsistent code->type mapping: ZF:" + z3 + ", ZF:" + z1 + ", ZF:" + z4);
    EXPECT_EQ(o.featureUuids, (std::vector<std::string>{z3, z1, z4}));
    const auto twice = run(&s, in, 54, "", json::array({entry54, entry54}));
    EXPECT_EQ(twice.message.substr(0, 2), "6 ");
    EXPECT_EQ(twice.featureUuids.size(), 3u);
}

TEST(CodeExecutors, rule54ReportsTheFirstHolderOfACodeOnce) {
    Store s;
    const auto f1 = s.add("L", {{"c", "Z1"}, {"t", "A"}});
    const auto f2 = s.add("L", {{"c", "Z1"}, {"t", "B"}});
    const auto f3 = s.add("L", {{"c", "Z1"}, {"t", "C"}});
    Inputs in;
    EXPECT_EQ(run(&s, in, 54, "", json::array({{{"layer", "L"}, {"code_field", "c"}, {"type_field", "t"}}})).message,
              "3 row(s) with an inconsistent code->type mapping: L:" + f2 + ", L:" + f1 + ", L:" + f3);
}

TEST(CodeExecutors, rule45ComparesTheFirstFeatureWithThePinnedSiruta) {
    const std::string pinned = "54975";
    const std::string blank;
    Inputs in;
    EXPECT_EQ(run(nullptr, in, 45, "PlanSpatial", "SIRUTA").message, "UAT SIRUTA not pinned (rule 45 needs the provisioned UAT code)");
    in.siruta = &blank;
    EXPECT_EQ(run(nullptr, in, 45, "PlanSpatial", "SIRUTA").message, "UAT SIRUTA not pinned (rule 45 needs the provisioned UAT code)");
    in.siruta = &pinned;
    EXPECT_EQ(run(nullptr, in, 45, "PlanSpatial", "SIRUTA").message, "store read failed (PlanSpatial): snapshot not open");
    struct Case {
        std::vector<json> rows;
        std::string expected;  // {u} is the first feature's UUID
    };
    const std::vector<Case> cases = {
        {{}, "Error|PlanSpatial has no features (rule 45 reads SIRUTA[0])"},
        {{{{"SIRUTA", 54975}}, {{"SIRUTA", "1"}}}, "Pass|"},
        {{{{"SIRUTA", " 54975 "}}}, "Fail|PlanSpatial.SIRUTA= 54975  does not match the pinned UAT SIRUTA 54975"},
        {{{{"SIRUTA", "None"}}}, "Fail|PlanSpatial.SIRUTA is null/absent on the first feature -> no UAT"},
    };
    for (const auto& c : cases) {
        Store s;
        std::string first;
        for (const auto& r : c.rows) {
            const auto u = s.add("PlanSpatial", r);
            if (first.empty()) first = u;
        }
        const auto o = run(&s, in, 45, "PlanSpatial", "SIRUTA");
        EXPECT_EQ(statusText(o.status) + "|" + o.message, c.expected);
        if (o.status == OutcomeStatus::Fail) {
            EXPECT_EQ(o.featureUuids, std::vector<std::string>{first});
        }
    }
}

}  // namespace
}  // namespace QV::Rules::ExecTest
