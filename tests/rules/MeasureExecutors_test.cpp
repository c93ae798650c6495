#include "ExecTestSupport.hpp"

#include <clocale>
#include <map>
#include <cmath>
#include <sstream>

namespace QV::Rules::ExecTest {
namespace {

TEST(MeasureExecutors, rule42ComparesStoredAreasInHectaresAndSquareMetres) {
    Store s;
    // 12 345.678 m² = 1.2345678 ha, rounded to 1.23.
    const auto near = s.add("ZFPropusa", {{"Suprafata", 1.2}}, rect(0, 0, 123.45678, 100));
    const auto far = s.add("ZFPropusa", {{"Suprafata", "1.4"}}, rect(0, 0, 123.45678, 100));
    const auto text = s.add("ZFPropusa", {{"Suprafata", " 1.23"}}, rect(0, 0, 123.45678, 100));
    const auto trailing = s.add("ZFPropusa", {{"Suprafata", "1.23 "}}, rect(0, 0, 123.45678, 100));
    const auto comma = s.add("ZFPropusa", {{"Suprafata", "1,23"}}, rect(0, 0, 123.45678, 100));
    const auto bare = s.add("ZFPropusa", json::object());
    const auto noGeometry = s.add("ZFPropusa", {{"Suprafata", 1}});
    Inputs in;
    // The process's locale must not change how numbers are read or written.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "ro_RO.UTF-8");
    const auto o = run(&s, in, 42, "ZFPropusa-ha", "Suprafata");
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(o.status, OutcomeStatus::Fail);
    EXPECT_EQ(o.message, "5 area mismatch(es): " + far + ": computed 1.230000 != stored 1.400000; " + trailing +
                             ".Suprafata (missing/non-numeric); " + comma + ".Suprafata (missing/non-numeric); " + bare +
                             ".Suprafata (missing/non-numeric); " + noGeometry + " (null geometry)");
    EXPECT_EQ(o.featureUuids, (std::vector<std::string>{far, trailing, comma, bare, noGeometry}));
    (void)near;
    (void)text;

    struct Case {
        std::string formula, expected;
    };
    for (const Case& c : std::vector<Case>{
             {"ZFPropusa-HA", "rule 42 unknown unit suffix 'HA' in ZFPropusa-HA"},
             {"ZFPropusa-mp", "rule 42 unknown unit suffix 'mp' in ZFPropusa-mp"},
             {"ZFPropusa-", "rule 42 unknown unit suffix '' in ZFPropusa-"},
             {"ZFPropusa", "rule 42 formula_regula missing '-<unit>' suffix: ZFPropusa"},
             {"", "rule 42 formula_regula missing '-<unit>' suffix: "},
         })
        EXPECT_EQ(run(nullptr, in, 42, c.formula, "Suprafata").message, c.expected);

    // A column given as a number is "-": every feature lacks it.
    EXPECT_EQ(run(&s, in, 42, "ZFPropusa-m", 5).message.substr(0, 21), "7 area mismatch(es): ");

    // The areas agree with shapely's reading of the same blobs.
    QV_NEEDS(QV::Test::missingPython("shapely"));
    std::istringstream lines(shapelyMeasures(s.working().databasePath(), "ZFPropusa"));
    std::string uuid, area, length;
    int valid = 0;
    while (lines >> uuid >> valid >> area >> length)
        EXPECT_EQ(std::round(std::stod(area) * 0.0001 * 100) / 100, 1.23) << uuid;
}

TEST(MeasureExecutors, rule43ComparesLengthsInMetres) {
    Store s;
    const auto ok = s.add("Linii", {{"Lungime", 40}}, rect(0, 0, 10, 10));
    const auto off = s.add("Linii", {{"Lungime", 39.8}}, rect(0, 0, 10, 10));
    Inputs in;
    EXPECT_EQ(run(&s, in, 43, "Linii", "Lungime").message, "1 length mismatch(es): " + off + ": computed 40.000000 != stored 39.800000");
    EXPECT_EQ(run(&s, in, 43, "Empty", "Lungime").status, OutcomeStatus::Pass);
    (void)ok;
}

TEST(MeasureExecutors, rule44ComparesThePlanAreaWithTheZonesSum) {
    Inputs in;
    struct Case {
        std::vector<json> zones;
        std::string expected;  // with {plan} standing for the plan's UUID
    };
    const std::vector<Case> cases = {
        {{{{"Arie", 60.0}}, {{"Arie", "40.05"}}}, "Pass|"},
        {{{{"Arie", 60.0}}, {{"Arie", 40.2}}}, "Fail|PlanSpatial.Arie=100.000000 != sum(Zona.Arie)=100.200000"},
        {{}, "Fail|PlanSpatial.Arie=100.000000 != sum(Zona.Arie)=0.000000"},
    };
    for (const auto& c : cases) {
        Store s;
        s.add("PlanSpatial", {{"Arie", 100.0}});
        for (const auto& z : c.zones) s.add("Zona", z);
        const auto o = run(&s, in, 44, "PlanSpatial-Arie", "Zona-Arie");
        EXPECT_EQ(statusText(o.status) + "|" + o.message, c.expected);
    }
    Store lack;
    const auto plan = lack.add("PlanSpatial", {{"Arie", "x"}});
    const auto z = lack.add("Zona", {{"Arie", nullptr}});
    EXPECT_EQ(run(&lack, in, 44, "PlanSpatial-Arie", "Zona-Arie").message, "PlanSpatial.Arie missing/non-numeric");
    lack.sql("UPDATE qv_features SET attrs = ?2 WHERE feature_uuid = ?1", plan, R"({"Arie": 1})");
    const auto missing = run(&lack, in, 44, "PlanSpatial-Arie", "Zona-Arie");
    EXPECT_EQ(missing.message, "1 Zona feature(s) lack Arie: " + z + ".Arie (missing/non-numeric)");
    EXPECT_EQ(missing.featureUuids, std::vector<std::string>{z});
    EXPECT_EQ(run(&lack, in, 44, "Empty-Arie", "Zona-Arie").message, "Empty must hold exactly 1 feature, found 0");
    lack.add("PlanSpatial", {{"Arie", 1}});
    EXPECT_EQ(run(&lack, in, 44, "PlanSpatial-Arie", "Zona-Arie").message, "PlanSpatial must hold exactly 1 feature, found 2");
    for (const char* bad : {"PlanSpatial", "-Arie", "PlanSpatial-"})
        EXPECT_EQ(run(nullptr, in, 44, bad, "Zona-Arie").message,
                  "rule 44 expects '<layer>-<column>' in formula_regula and valoare_regula");
    // The layer name may hold dashes: only the last one splits.
    Store dashed;
    dashed.add("Zone-A", {{"Arie", 5}});
    dashed.add("Zone-B", {{"Arie", 5}});
    EXPECT_EQ(run(&dashed, in, 44, "Zone-A-Arie", "Zone-B-Arie").status, OutcomeStatus::Pass);
}

// The plan's calculated area is kept in hectares, the zones' in square metres: rule 44 compares
// them in the plan's unit, within the hundredth of a hectare the plan's area is rounded to.
TEST(MeasureExecutors, rule44ComparesHectaresOfThePlanWithSquareMetresOfTheZones) {
    Inputs in;
    struct Case {
        json plan;                 // the plan's AriePlan, hectares
        std::vector<json> zones;   // the zones' Arie_ZF, square metres
        std::string expected;      // status and message
    };
    const std::vector<Case> cases = {
        {1.93, {5980.0, 2964.0, 10328.0}, "Pass|"},                      // 19 272 m² rounds to 1.93 ha
        {1.93, {19250.0}, "Pass|"},                                      // 1.925 ha: the rounding's half step
        {1.93, {5980.0, 2964.0},
         "Fail|PlanSpatial.AriePlan=1.930000 ha != sum(ZFPropusa.Arie_ZF)=0.894400 ha"},
        {1.93, {19150.0}, "Fail|PlanSpatial.AriePlan=1.930000 ha != sum(ZFPropusa.Arie_ZF)=1.915000 ha"},
        {"1.93", {"19272"}, "Pass|"},
        {0.0, {}, "Pass|"},
    };
    for (const auto& c : cases) {
        Store s;
        s.add("PlanSpatial", {{"AriePlan", c.plan}});
        for (const auto& z : c.zones) s.add("ZFPropusa", {{"Arie_ZF", z}});
        const auto o = run(&s, in, 44, "PlanSpatial-AriePlan", "ZFPropusa-Arie_ZF");
        EXPECT_EQ(statusText(o.status) + "|" + o.message, c.expected) << c.plan.dump() << " vs " << json(c.zones).dump();
    }
    // Two columns in one unit keep the plain comparison: square metres of both zone layers.
    Store same;
    same.add("ZFExistenta", {{"Arie_ZF", 100.0}});
    same.add("ZFPropusa", {{"Arie_ZF", 100.05}});
    EXPECT_EQ(run(&same, in, 44, "ZFExistenta-Arie_ZF", "ZFPropusa-Arie_ZF").status, OutcomeStatus::Pass);
}

}  // namespace
}  // namespace QV::Rules::ExecTest

namespace QV::Rules::ExecTest {
namespace {

// Areas shapely measures on the store's own blobs, written back as the stored attributes (the
// plan's in hectares, the zones' in square metres): rules 42 and 44 accept them; rule 42 finds a
// change of 0.2 m², rule 44 one of 100 m² (a hundredth of a hectare).
TEST(MeasureExecutors, areasShapelyMeasuresPassRules42And44) {
    Store s;
    const auto plan = s.add("PlanSpatial", json::object(),
                            Core::Geom::Geometry::fromRings({{{0, 0}, {137.25, 0}, {150.5, 88.125}, {12.75, 101.5}, {0, 0}}}));
    std::vector<std::string> zones;
    zones.push_back(s.add("ZFPropusa", json::object(), Core::Geom::Geometry::fromRings({{{0, 0}, {70.3, 0}, {81.7, 90.2}, {6.4, 50.8}, {0, 0}}})));
    zones.push_back(s.add("ZFPropusa", json::object(),
                          Core::Geom::Geometry::fromRings({{{70.3, 0}, {137.25, 0}, {150.5, 88.125}, {81.7, 90.2}, {70.3, 0}},
                                                           {{100, 20}, {110, 20}, {105, 30}, {100, 20}}})));
    QV_NEEDS(QV::Test::missingPython("shapely"));
    std::map<std::string, double> areas;
    for (const std::string& layer : {std::string("PlanSpatial"), std::string("ZFPropusa")}) {
        std::istringstream lines(shapelyMeasures(s.working().databasePath(), layer));
        std::string uuid, area, length;
        int valid = 0;
        while (lines >> uuid >> valid >> area >> length) areas[uuid] = std::stod(area);
    }
    ASSERT_EQ(areas.size(), 3u);
    double sum = 0;
    for (const auto& z : zones) {
        s.sql("UPDATE qv_features SET attrs = ?2 WHERE feature_uuid = ?1", z, json{{"Arie_ZF", areas[z]}}.dump());
        sum += areas[z];
    }
    s.sql("UPDATE qv_features SET attrs = ?2 WHERE feature_uuid = ?1", plan, json{{"AriePlan", sum / 10000}}.dump());
    Inputs in;
    EXPECT_EQ(run(&s, in, 42, "ZFPropusa-m", "Arie_ZF").status, OutcomeStatus::Pass);
    EXPECT_EQ(run(&s, in, 44, "PlanSpatial-AriePlan", "ZFPropusa-Arie_ZF").status, OutcomeStatus::Pass);
    s.sql("UPDATE qv_features SET attrs = ?2 WHERE feature_uuid = ?1", zones[0], json{{"Arie_ZF", areas[zones[0]] + 0.2}}.dump());
    EXPECT_EQ(run(&s, in, 42, "ZFPropusa-m", "Arie_ZF").featureUuids, std::vector<std::string>{zones[0]});
    EXPECT_EQ(run(&s, in, 44, "PlanSpatial-AriePlan", "ZFPropusa-Arie_ZF").status, OutcomeStatus::Pass);
    s.sql("UPDATE qv_features SET attrs = ?2 WHERE feature_uuid = ?1", zones[0], json{{"Arie_ZF", areas[zones[0]] + 100}}.dump());
    EXPECT_EQ(run(&s, in, 44, "PlanSpatial-AriePlan", "ZFPropusa-Arie_ZF").featureUuids, std::vector<std::string>{plan});
}

}  // namespace
}  // namespace QV::Rules::ExecTest
