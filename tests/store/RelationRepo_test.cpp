#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/geos/GeosLibrary.hpp"
#include "store/DerivedRelations.hpp"
#include "store/RelationRepo.hpp"
#include "store/StoreTestUtil.hpp"

namespace QV::Store {
namespace {

using namespace TestUtil;
using Core::Geom::Geometry;

Relation rel(std::string kind, std::uint8_t src, std::uint8_t dst, bool authored, std::string derivation = {}) {
    return Relation{std::move(kind), uuidOf(src), uuidOf(dst), authored, std::move(derivation)};
}

std::vector<Relation> all(SqliteDb& db) {
    auto stmt = db.prepare("SELECT rel_kind, src_uuid, dst_uuid, origin, derivation FROM qv_relations ORDER BY rel_id");
    EXPECT_TRUE(stmt.has_value());
    auto rows = RelationRepo::readRows(*stmt);
    EXPECT_TRUE(rows.has_value());
    return rows ? *rows : std::vector<Relation>{};
}

TEST(RelationRepo, readsBySourceAndByDestinationInInsertionOrder) {
    OpenStore s;
    const std::vector<Relation> rows = {
        rel("rlu_of_zone", 1, 9, false, "code-join:Cod_ZF"),
        rel("within_plan", 2, 1, true),  // an empty derivation
        rel("within_plan", 1, 8, true, "manual"),
        rel("rlu_of_zone", 1, 9, false, "code-join:Cod_ZF"),  // duplicates are not prevented
    };
    for (const auto& r : rows) ASSERT_TRUE(RelationRepo::insert(s.db(), r));
    EXPECT_EQ(RelationRepo::bySrc(s.db(), uuidOf(1)).value(), (std::vector<Relation>{rows[0], rows[2], rows[3]}));
    EXPECT_EQ(RelationRepo::byDst(s.db(), uuidOf(1)).value(), (std::vector<Relation>{rows[1]}));
    EXPECT_TRUE(RelationRepo::bySrc(s.db(), uuidOf(7)).value().empty());
    EXPECT_EQ(intOf(s.db(), "SELECT COUNT(*) FROM qv_relations WHERE derivation IS NULL"), 1);
    EXPECT_EQ(intOf(s.db(), "SELECT COUNT(*) FROM qv_relations WHERE meta = '{}' AND gen_at_derivation IS NULL"), 4);
}

TEST(RelationRepo, aStoredUuidThatDoesNotParseFailsTheRead) {
    OpenStore s;
    ASSERT_TRUE(RelationRepo::insert(s.db(), rel("k", 1, 2, true)));
    ASSERT_TRUE(RelationRepo::insert(s.db(), rel("k", 1, 3, true)));
    ASSERT_TRUE(s.db().exec("UPDATE qv_relations SET dst_uuid = upper(dst_uuid) || 'A' WHERE rel_id = 2"));
    auto r = RelationRepo::bySrc(s.db(), uuidOf(1));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().code, Core::ErrorCode::Parse);
}

TEST(RelationRepo, deleteDerivedKeepsAuthoredRowsAndOtherKinds) {
    OpenStore s;
    const std::vector<Relation> rows = {
        rel("within_plan", 1, 9, false, "within:PlanSpatial"), rel("within_plan", 2, 9, true),
        rel("within_intravilan", 1, 8, false, "within:LimitaIntravilan"), rel("within_intravilan", 3, 8, true),
        rel("rlu_of_zone", 1, 7, false, "code-join:Cod_ZF"),
    };
    for (const auto& r : rows) ASSERT_TRUE(RelationRepo::insert(s.db(), r));
    ASSERT_TRUE(RelationRepo::deleteDerived(s.db(), {}));
    EXPECT_EQ(all(s.db()).size(), 5u);
    ASSERT_TRUE(RelationRepo::deleteDerived(s.db(), {"within_plan", "within_intravilan"}));
    EXPECT_EQ(all(s.db()), (std::vector<Relation>{rows[1], rows[3], rows[4]}));
}

TEST(RelationRepo, theRecomputeReplacesDerivedRowsInOneTransaction) {
    OpenStore s;
    ASSERT_TRUE(RelationRepo::insert(s.db(), rel("within_plan", 1, 9, false, "within:PlanSpatial")));
    ASSERT_TRUE(RelationRepo::insert(s.db(), rel("within_plan", 2, 9, true)));
    const auto fresh = rel("within_plan", 3, 9, false, "within:PlanSpatial");
    ASSERT_TRUE(s.store.recomputeDerivedRelations({"within_plan"}, {fresh}));
    EXPECT_EQ(all(s.db()), (std::vector<Relation>{rel("within_plan", 2, 9, true), fresh}));
}

// ---- code joins ----

JsonObjectPtr json(const char* text) { return std::make_shared<const nlohmann::json>(nlohmann::json::parse(text)); }

DerivedRelations::CodeRow row(std::uint8_t n, const char* attrs) { return {uuidOf(n), json(attrs)}; }

TEST(DerivedRelations, codeOfTakesOnlyAStringMember) {
    struct Case {
        const char* attrs;
        const char* code;
    } cases[] = {
        {R"({"Cod_ZF":"L1a"})", "L1a"},  {R"({"Cod_ZF":" L1a "})", " L1a "}, {R"({"Cod_ZF":12})", ""},
        {R"({"Cod_ZF":null})", ""},      {R"({"Cod_ZF":""})", ""},           {R"({"cod_zf":"L1a"})", ""},
        {R"(["Cod_ZF"])", ""},           {R"("L1a")", ""},                   {R"({"Cod_ZF":["L1a"]})", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DerivedRelations::codeOf(nlohmann::json::parse(c.attrs), "Cod_ZF"), c.code) << c.attrs;
}

TEST(DerivedRelations, codeJoinsInTheirFixedOrder) {
    DerivedRelations::CodeInputs in;
    in.rluRows = {row(20, R"({"Cod_ZF_ZRS":"L1"})"), row(21, R"({"Cod_ZF_ZRS":"L1"})"),  // the first one wins
                  row(22, R"({"Cod_ZF_ZRS":"ZRS1"})"), row(23, R"({"Cod_ZF_ZRS":""})")};
    in.rludRows = {row(30, R"({"Cod_SZF_ZRS_D":"L1a"})"), row(31, R"({"Cod_SZF_ZRS_D":"D1"})")};
    in.zones = {row(1, R"({"Cod_ZF":"L1","Cod_SZF":"L1a"})"), row(2, R"({"Cod_ZF":"l1"})"),  // case matters
                row(3, R"({"Cod_ZF":7})"), row(4, R"({})"), {uuidOf(5), nullptr}, row(6, R"({"Cod_ZF":"L1"})")};
    in.supplementaryZones = {row(10, R"({"Cod_ZRS":"ZRS1","Cod_ZRS_D":"D1"})"), row(11, R"({"Cod_ZRS_D":"L1a"})")};

    const std::vector<Relation> expected = {
        rel("rlu_of_zone", 1, 20, false, "code-join:Cod_ZF"),
        rel("rlu_of_zone", 6, 20, false, "code-join:Cod_ZF"),
        rel("rlud_of_subzone", 1, 30, false, "code-join:Cod_SZF"),
        rel("rlu_of_zone", 10, 22, false, "code-join:Cod_ZRS"),
        rel("zrs_detail", 10, 31, false, "code-join:Cod_ZRS_D"),
        rel("zrs_detail", 11, 30, false, "code-join:Cod_ZRS_D"),
    };
    EXPECT_EQ(DerivedRelations::codeJoins(in), expected);
    EXPECT_TRUE(DerivedRelations::codeJoins({}).empty());
}

// ---- spatial membership ----

class SpatialRelations : public ::testing::Test {
protected:
    void SetUp() override {
        // The add-on refuses to start without GEOS; a build machine without it is broken.
        const auto loaded = Core::Geos::load();
        ASSERT_TRUE(loaded.has_value()) << "GEOS (libgeos_c.so.1) must load: " << loaded.error().message;
    }
};

Geometry rect(double x0, double y0, double x1, double y1) {
    return Geometry::fromRings({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}});
}

TEST_F(SpatialRelations, theOutlineIsGrownByATenthOfAMetre) {
    DerivedRelations::SpatialInputs in;
    in.planOutlines = {{uuidOf(90), rect(0, 0, 100, 100)}};
    in.candidates = {
        {uuidOf(1), rect(10, 10, 20, 20)},        // well inside
        {uuidOf(2), rect(0, 0, 50, 50)},          // on the boundary
        {uuidOf(3), rect(90, 10, 100.05, 20)},    // 0.05 m across the edge
        {uuidOf(4), rect(90, 10, 100.2, 20)},     // 0.2 m across
        {uuidOf(5), Geometry::fromLine({{1, 1}, {99, 99}})},
        {uuidOf(6), Geometry::fromPoint({100.08, 50})},
        {uuidOf(7), Geometry()},                  // no geometry (written as the point 0,0): left out
        {uuidOf(8), Geometry(Core::Geom::Kind::Polygon, {})},
        {uuidOf(90), rect(0, 0, 100, 100)},       // never related to itself
    };
    const auto got = DerivedRelations::spatialRelations(in);
    std::vector<Relation> expected;
    for (std::uint8_t n : {1, 2, 3, 5, 6}) expected.push_back(rel("within_plan", n, 90, false, "within:PlanSpatial"));
    EXPECT_EQ(got, expected);
}

TEST_F(SpatialRelations, planRelationsComeFirstAndEachContainerCounts) {
    DerivedRelations::SpatialInputs in;
    in.candidates = {{uuidOf(1), rect(10, 10, 20, 20)},
                     {uuidOf(2), rect(60, 10, 70, 20)},
                     {uuidOf(3), Geometry::fromPoint({0.02, 0.02})}};
    in.planOutlines = {{uuidOf(90), rect(0, 0, 100, 100)}};
    in.intravilanLimits = {{uuidOf(80), rect(0, 0, 50, 50)},
                           {uuidOf(81), rect(5, 5, 80, 30)},
                           {uuidOf(82), Geometry(Core::Geom::Kind::Polygon, {})},
                           {uuidOf(83), Geometry()}};  // no geometry: not a disc around (0, 0)
    const std::vector<Relation> expected = {
        rel("within_plan", 1, 90, false, "within:PlanSpatial"),
        rel("within_plan", 2, 90, false, "within:PlanSpatial"),
        rel("within_plan", 3, 90, false, "within:PlanSpatial"),
        rel("within_intravilan", 1, 80, false, "within:LimitaIntravilan"),
        rel("within_intravilan", 1, 81, false, "within:LimitaIntravilan"),
        rel("within_intravilan", 2, 81, false, "within:LimitaIntravilan"),
        rel("within_intravilan", 3, 80, false, "within:LimitaIntravilan"),
    };
    EXPECT_EQ(DerivedRelations::spatialRelations(in), expected);
    EXPECT_TRUE(DerivedRelations::spatialRelations({}).empty());
}

TEST_F(SpatialRelations, withinPairsSkipsAFeatureAgainstItself) {
    Core::GeosContext context;
    const std::vector<DerivedRelations::GeometryRow> rows = {{uuidOf(1), rect(0, 0, 10, 10)}};
    {
        auto candidates = DerivedRelations::candidateGeometries(context, rows);
        auto containers = DerivedRelations::containerGeometries(context, rows);
        ASSERT_EQ(candidates.size(), 1u);
        ASSERT_EQ(containers.size(), 1u);
        std::vector<Relation> out;
        DerivedRelations::withinPairs(out, candidates, containers, "k", "d");
        EXPECT_TRUE(out.empty());
    }
}

}  // namespace
}  // namespace QV::Store
