#include "ExecTestSupport.hpp"

namespace QV::Rules::ExecTest {
namespace {

TEST(RegulationExecutors, rule46TripleFormCorrelatesRegulationRowsWithZones) {
    Store s;
    s.add("ZF", {{"cod", "L1"}, {"tip", "Locuire"}});
    s.add("ZF", {{"cod", "L2"}, {"tip", "Mixt\xc4\x83"}});
    const auto good = s.add("RLU", {{"cod", "L1"}, {"tip", " Locuire "}, {"zona", "Zon\xc4\x83 func\xc5\xa3ional\xc4\x83"}});
    const auto both = s.add("RLU", {{"cod", "L2"}, {"tip", "Alt"}, {"zona", "Alta"}});
    const auto codeBlank = s.add("RLU", {{"cod", " L1"}, {"tip", 5}, {"zona", nullptr}});  // not a candidate
    const auto capital = s.add("RLU", {{"cod", "L1"}, {"tip", "Locuire"}, {"zona", "ZON\xc4\x82 FUNC\xc5\xa2IONAL\xc4\x82"}});
    Inputs in;
    const std::string zone = "ZF-cod,tip,Zon\xc4\x83 func\xc8\x9bional\xc4\x83";
    const auto o = run(&s, in, 46, "RLU-cod,tip,zona", zone);
    EXPECT_EQ(o.message, "2 RLU row(s) miscorrelated: " + both + " tip zona; " + capital + " zona");
    EXPECT_EQ(o.featureUuids, (std::vector<std::string>{both, capital}));
    (void)good;
    (void)codeBlank;
    EXPECT_EQ(run(&s, in, 46, "RLU-cod,tip", zone).message, "rule 46 formula_regula must be 'layer-cod,tip,zona': RLU-cod,tip");
    EXPECT_EQ(run(&s, in, 46, "RLU-cod,tip,zona-x", zone).message,
              "rule 46 formula_regula must be 'layer-cod,tip,zona': RLU-cod,tip,zona-x");
    EXPECT_EQ(run(&s, in, 46, "RLU-cod,tip,zona", "ZF-cod,tip").message, "rule 46 valoare_regula must be 'layer-cod,tip,literal'");
    EXPECT_EQ(run(&s, in, 46, "RLU-cod,tip,zona", "Nowhere-cod,tip,x").status, OutcomeStatus::Pass);

    Store t;
    t.add("ZF", {{"cod", "L1"}, {"tip", nullptr}});
    t.add("RLU", {{"cod", "L1"}, {"tip", "x"}, {"zona", "z"}});
    EXPECT_EQ(run(&t, in, 46, "RLU-cod,tip,zona", "ZF-cod,tip,z").message, "rule 46: ZF.tip null/non-string (strip throws)");
    Store u;
    u.add("ZF", {{"cod", "L1"}, {"tip", "x"}});
    u.add("RLU", {{"cod", "L1"}, {"tip", "x"}, {"zona", 1}});
    EXPECT_EQ(run(&u, in, 46, "RLU-cod,tip,zona", "ZF-cod,tip,z").message, "rule 46: RLU.zona null/non-string (replace throws)");
}

TEST(RegulationExecutors, rule46EntryListFormFindsZonesWithoutARegulationRow) {
    Store s;
    s.add("RLU", {{"cod", "L1"}, {"tip", "A"}});
    s.add("RLU", {{"cod", "L1"}, {"tip", "B"}});  // the later row's type counts
    s.add("RLU", {{"cod", 7}, {"tip", "C"}});
    const auto zA = s.add("ZF", {{"c", "L1"}, {"t", "A"}});
    s.add("ZF", {{"c", "L1"}, {"t", "B"}});
    s.add("ZF", {{"c", "7"}, {"t", "C"}});
    const auto zNull = s.add("ZF", {{"c", "L1"}, {"t", nullptr}});
    const auto yOther = s.add("ZR", {{"c", "L9"}, {"t", "B"}});
    const json entries = json::array({{{"layer", "RLU"}, {"validated_fields", {"cod", "tip"}},
                                       {"matches_fields_from", {{"ZR", {"c", "t"}}, {"ZZ", {"x", "y"}}}}},
                                      {{"layer", "RLU"}, {"validated_fields", {"cod", "tip", "extra"}},
                                       {"matches_fields_from", {{"ZF", {"c", "t"}}}}}});
    Inputs in;
    const auto o = run(&s, in, 46, "", entries);
    EXPECT_EQ(o.message, "3 zone(s) without a matching regulation row: ZF:" + zA + ", ZF:" + zNull + ", ZR:" + yOther);
    EXPECT_EQ(o.featureUuids, (std::vector<std::string>{yOther, zA, zNull}));
    EXPECT_EQ(run(&s, in, 46, "", entries.dump()).message, o.message);
    EXPECT_EQ(run(&s, in, 46, "", json::array()).status, OutcomeStatus::Pass);
    struct Case {
        json value;
        std::string message;
    };
    const std::vector<Case> errors = {
        {json::array({5}), "rule 46: a v3 entry is not an object"},
        {json::array({{{"layer", "RLU"}, {"validated_fields", {"cod"}}, {"matches_fields_from", {{"ZF", {"c", "t"}}}}}}),
         "rule 46: a v3 entry needs layer/matches_fields_from/validated_fields"},
        {json::array({{{"layer", 3}, {"validated_fields", {"cod", "tip"}}, {"matches_fields_from", {{"ZF", {"c", "t"}}}}}}),
         "rule 46: a v3 entry needs layer/matches_fields_from/validated_fields"},
        {json::array({{{"layer", "RLU"}, {"validated_fields", {"cod", "tip"}}, {"matches_fields_from", json::object()}}}),
         "rule 46: a v3 entry needs layer/matches_fields_from/validated_fields"},
        {json::array({{{"layer", "RLU"}, {"validated_fields", {"cod", "tip"}}, {"matches_fields_from", {{"ZF", {"c"}}}}}}),
         "rule 46: matches_fields_from needs two field names"},
    };
    for (const auto& c : errors) EXPECT_EQ(run(&s, in, 46, "", c.value).message, c.message) << c.value.dump();
}

TEST(RegulationExecutors, rule53PairsMustOccurInTheSourceLayers) {
    Store s;
    s.add("RLU", {{"cod", "L1"}, {"tip", "A"}});
    s.add("RLUD", {{"c", "L2"}, {"t", "B"}});
    s.add("RLUD", {{"c", "L3"}});
    s.add("ZF", {{"cod", "L1"}, {"tip", "A"}});
    const auto wrong = s.add("ZF", {{"cod", "L1"}, {"tip", "B"}});
    s.add("ZF", {{"cod", "L2"}, {"tip", "B"}});
    const auto lacking = s.add("ZF", {{"cod", "L3"}});
    const json entry = {{"validated_layer", "ZF"}, {"validated_fields", {"cod", "tip"}},
                        {"valid_pairs_from", {{{"layer", "RLU"}, {"fields", {"cod", "tip"}}}, {{"layer", "RLUD"}, {"fields", {"c", "t"}}}}}};
    Inputs in;
    EXPECT_EQ(run(&s, in, 53, "", json::array({entry})).message,
              "2 (code,type) pair(s) not present in the source layers: ZF:" + wrong + ", ZF:" + lacking);
    const auto twice = run(&s, in, 53, "", json::array({entry, entry}));
    EXPECT_EQ(twice.message.substr(0, 2), "4 ");
    EXPECT_EQ(twice.featureUuids, (std::vector<std::string>{wrong, lacking}));
    EXPECT_EQ(run(&s, in, 53, "", json::array()).status, OutcomeStatus::Pass);
    struct Case {
        json value;
        std::string message;
    };
    const std::vector<Case> errors = {
        {json::object(), "rule 53: valoare_regula is not a JSON array"},
        {json::array({7}), "rule 53: entry needs validated_layer/validated_fields[2]/valid_pairs_from"},
        {json::array({{{"validated_layer", "ZF"}, {"validated_fields", {"cod", "tip", "x"}}, {"valid_pairs_from", json::array()}}}),
         "rule 53: entry needs validated_layer/validated_fields[2]/valid_pairs_from"},
        {json::array({{{"validated_layer", "ZF"}, {"validated_fields", {"cod", "tip"}}, {"valid_pairs_from", {{{"layer", ""}}}}}}),
         "rule 53: a valid_pairs_from entry needs layer/fields[2]"},
        {json::array({{{"validated_layer", "ZF"}, {"validated_fields", {"cod", "tip"}}, {"valid_pairs_from", {"RLU"}}}}),
         "rule 53: a valid_pairs_from entry needs layer/fields[2]"},
    };
    for (const auto& c : errors) EXPECT_EQ(run(&s, in, 53, "", c.value).message, c.message) << c.value.dump();
}

TEST(IntravilanExecutor, rule55ChecksSirutaCountyAndUnitAgainstThePlan) {
    Store s;
    s.add("PlanSpatial", {{"SIRUTA", "54975"}, {"Judet", "Cluj"}, {"UAT", "Cluj-Napoca"}});
    const auto own = s.add("Intravilan", {{"SIRUTA", "54975"}, {"Judet", "Cluj"}, {"UAT", "Cluj-Napoca"}});
    const auto village = s.add("Intravilan", {{"SIRUTA", "55001"}, {"Judet", "Cluj"}, {"UAT", "Cluj-Napoca"}});
    const auto grandchild = s.add("Intravilan", {{"SIRUTA", 55002}, {"Judet", "Cluj"}, {"UAT", "Cluj-Napoca"}});
    const auto foreign = s.add("Intravilan", {{"SIRUTA", "99999"}, {"Judet", "Alba"}});
    const auto both = s.add("Intravilan", {{"SIRUTA", "55001"}, {"Judet", "Alba"}, {"UAT", "Floresti"}});
    const json value = {{"source_layer", "PlanSpatial"},
                        {"source_fields", {"SIRUTA", "Judet", "UAT"}},
                        {"validated_layers", {{{"layer", "Intravilan"}, {"fields", {"SIRUTA", "Judet", "UAT"}}}}}};
    Inputs in;
    const auto hierarchy = Vocabulary{entry("12", ""), entry("54975", "12"), entry("55001", "54975"), entry("55002", "55001"),
                                      entry("55003", "55002"), entry("55002", "55003")};  // a cycle ends the walk too
    in.vocabularies = {{"siruta_ierarhie", hierarchy}, {"siruta", {entry("55001", "54975"), entry("55002", "55001")}}};
    in.pins = {{"validatorLine", "kit"}, {"kitVersion", "3.0.3"}};
    auto o = run(&s, in, 55, "", value);
    EXPECT_EQ(o.message, "1 SIRUTA value(s) not subordinate to the plan's SIRUTA: Intravilan:" + foreign +
                             " | 1 Judet diferit de PlanSpatial (Cluj): Intravilan:" + both +
                             " | 1 UAT diferit de PlanSpatial (Cluj-Napoca): Intravilan:" + both);
    EXPECT_EQ(o.featureUuids, (std::vector<std::string>{foreign, both}));

    // One level down only, and the plan's own code is not allowed, below kit 3.0.3.
    in.pins["kitVersion"] = "3.0.2";
    o = run(&s, in, 55, "", value.dump());
    EXPECT_EQ(o.message.substr(0, o.message.find(" |")),
              "3 SIRUTA value(s) not subordinate to the plan's SIRUTA: Intravilan:" + own + ", Intravilan:" + grandchild +
                  ", Intravilan:" + foreign);
    (void)village;

    in.pins["kitVersion"] = "3.14.1";
    Store unknown;
    unknown.add("PlanSpatial", {{"SIRUTA", "777"}});
    unknown.add("PlanSpatial", {{"SIRUTA", "111"}});
    EXPECT_EQ(run(&unknown, in, 55, "", value).message, "SIRUTA din PlanSpatial nu exista in tabela _siruta: 111, 777");

    Store noCounty;
    noCounty.add("PlanSpatial", {{"SIRUTA", "54975"}});
    const auto withCounty = noCounty.add("Intravilan", {{"SIRUTA", "55001"}, {"Judet", "Cluj"}, {"UAT", "X"}});
    EXPECT_EQ(run(&noCounty, in, 55, "", value).message, "1 Judet diferit de PlanSpatial (gol): Intravilan:" + withCounty);

    struct Case {
        json value;
        std::string message;
    };
    const std::vector<Case> errors = {
        {"not json", "rule 55: valoare_regula is not a JSON object"},
        {{{"source_layer", "PlanSpatial"}, {"source_fields", {5}}, {"validated_layers", json::array()}},
         "rule 55: needs source_layer/source_fields/validated_layers"},
        {{{"source_layer", "PlanSpatial"}, {"source_fields", {"SIRUTA"}}}, "rule 55: needs source_layer/source_fields/validated_layers"},
        {{{"source_layer", "PlanSpatial"}, {"source_fields", {"SIRUTA"}}, {"validated_layers", {7}}},
         "rule 55: a validated_layers entry needs layer/fields"},
        {{{"source_layer", "PlanSpatial"}, {"source_fields", {"SIRUTA"}}, {"validated_layers", {{{"layer", 7}}}}},
         "rule 55: a validated_layers entry needs layer/fields"},
    };
    for (const auto& c : errors) EXPECT_EQ(run(&s, in, 55, "", c.value).message, c.message) << c.value.dump();
    EXPECT_EQ(run(&s, in, 55, "", json{{"source_layer", "PlanSpatial"}, {"source_fields", {"SIRUTA"}}, {"validated_layers", json::array()}})
                  .status,
              OutcomeStatus::Pass);
    in.vocabularies.erase("siruta_ierarhie");
    EXPECT_EQ(run(&s, in, 55, "", value).message,
              "vocabulary 'siruta_ierarhie' (the SIRUTA hierarchy of _siruta) is missing from the installed rule-pack \u2014 "
              "repair/reinstall the pack");
}

}  // namespace
}  // namespace QV::Rules::ExecTest
