#include "zoning/DocumenteOperatie.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acbridge/pane/detail/BrowserPaneImpl.hpp"
#include "core/Geometry.hpp"
#include "core/geos/GeosContext.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"
#include "zoning/CorridorBuilder.hpp"
#include "zoning/ZoneGeometryHelpers.hpp"
#include "zoning/ZoneSubdivider.hpp"

using namespace QV::Zone;
using nlohmann::json;

namespace {

const json kSquare = {{"type", "Polygon"}, {"coordinates", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}}};
const json kLine = {{"type", "LineString"}, {"coordinates", {{0, 0}, {5, 5}}}};

Operand operand(FelOperand kind, std::string uuid = {}, json geometry = nullptr) {
    return Operand{kind, std::move(uuid), "layer", "", std::move(geometry)};
}

RezumatSelectie summary(std::vector<Operand> operands) {
    RezumatSelectie r{std::move(operands), {}};
    for (const auto& o : r.operands) {
        if (o.kind == FelOperand::Zone) ++r.counts.zones;
        if (o.kind == FelOperand::Line) ++r.counts.lines;
        if (o.kind == FelOperand::Context) ++r.counts.context;
        if (o.kind == FelOperand::Polyline) ++r.counts.polylines;
    }
    return r;
}

// The text the page receives when a palette route answers `document`: the bridge serialises the
// reply itself.
std::string asTheBridgeSendsIt(const json& document) {
    return QV::AcBridge::detail::BrowserPaneImpl::callEndpoint([&document](const json&) { return document; }, "");
}

}  // namespace

TEST(DocumenteOperatie, numberMembersAreTruncatedAndClampedToInt32) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        json value;
        std::int32_t expected;
    } cases[] = {
        {"2.9", {{"n", 2.9}}, 2},
        {"-2.9", {{"n", -2.9}}, -2},
        {"integer", {{"n", 17}}, 17},
        {"text", {{"n", "3"}}, 0},
        {"bool", {{"n", true}}, 0},
        {"absent", {{"m", 3}}, 0},
        {"not an object", json::array({1, 2}), 0},
        // Beyond the int32 range (undefined behaviour in a plain conversion): clamped.
        {"1e300", {{"n", 1e300}}, INT32_MAX},
        {"-1e300", {{"n", -1e300}}, INT32_MIN},
        {"2^31", {{"n", 2147483648.0}}, INT32_MAX},
        {"uint64 max", {{"n", std::numeric_limits<std::uint64_t>::max()}}, INT32_MAX},
        {"int64 min", {{"n", std::numeric_limits<std::int64_t>::min()}}, INT32_MIN},
        {"int32 max", {{"n", INT32_MAX}}, INT32_MAX},
        {"int32 min", {{"n", INT32_MIN}}, INT32_MIN},
        {"infinity", {{"n", inf}}, INT32_MAX},
        {"NaN", {{"n", std::nan("")}}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(NumarMembru(c.value, "n"), c.expected) << c.name;
}

TEST(DocumenteOperatie, readsTheSelectionSummary) {
    const json doc = json::parse(R"({
        "operands": [
            {"kind": "zone", "featureUuid": "u1", "layer": "ZFPropusa", "code": "L1a"},
            {"kind": "Zone", "featureUuid": "dropped"},
            {"kind": "line", "featureUuid": "u2", "layer": "Axe", "geometry": {"type": "LineString", "coordinates": [[0,0],[1,1]]}},
            {"kind": "context", "layer": "QV context · parcele", "geometry": {"type": "Polygon", "coordinates": []}},
            {"kind": "polyline", "geometry": 5},
            "not an object",
            {"featureUuid": "no kind"}
        ],
        "counts": {"zones": 2.9, "lines": -2.9, "context": "1", "other": 4}
    })");
    auto r = CerereDinJson(doc);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->counts.zones, 2);
    EXPECT_EQ(r->counts.lines, -2);
    EXPECT_EQ(r->counts.context, 0);
    EXPECT_EQ(r->counts.polylines, 0);
    EXPECT_EQ(r->counts.other, 4);
    ASSERT_EQ(r->operands.size(), 4u);
    EXPECT_EQ(r->operands[0].kind, FelOperand::Zone);
    EXPECT_EQ(r->operands[0].featureUuid, "u1");
    EXPECT_EQ(r->operands[0].code, "L1a");
    EXPECT_TRUE(r->operands[0].geometry.is_null());
    EXPECT_EQ(r->operands[1].geometry, doc["operands"][2]["geometry"]);
    EXPECT_EQ(r->operands[2].layer, "QV context · parcele");
    EXPECT_EQ(r->operands[3].kind, FelOperand::Polyline);
    EXPECT_EQ(r->operands[3].geometry, json(5));  // kept whatever its type

    const json missing[] = {json::object(), json::array(), json{{"operands", json::array()}},
                            json{{"operands", json::object()}, {"counts", json::object()}},
                            json{{"operands", json::array()}, {"counts", json::array()}}};
    for (const auto& m : missing) EXPECT_FALSE(CerereDinJson(m).has_value()) << m.dump();

    const auto s = summary({operand(FelOperand::Polyline, "p"), operand(FelOperand::Zone, "z"),
                            operand(FelOperand::Line, "l"), operand(FelOperand::Polyline, "q")});
    const auto axes = FiltreazaDupaFel(s, {FelOperand::Line, FelOperand::Polyline});
    ASSERT_EQ(axes.size(), 3u);
    EXPECT_EQ(axes[0], &s.operands[0]);
    EXPECT_EQ(axes[1], &s.operands[2]);
    EXPECT_EQ(axes[2], &s.operands[3]);
}

TEST(DocumenteOperatie, buildsTheRequestOfEachOperation) {
    const auto& doc = PresetariZrs();
    const CerereZrs preset{"ZRS27", 20, "Conductă", "Legea 123", true};
    const CerereZrs plain{"ZRS05", 12, "", "", false};
    const CerereZrs noCode{"", 12, "", "", false};
    const CerereZrs noWidth{"ZRS05", 0, "", "", false};
    const auto zone1 = operand(FelOperand::Zone, "z1");
    const auto zone2 = operand(FelOperand::Zone, "z2");
    const auto ctx1 = operand(FelOperand::Context, "", kSquare);
    const auto ctx2 = operand(FelOperand::Context, "", json{{"type", "Polygon"}, {"coordinates", json::array()}});
    const auto poly = operand(FelOperand::Polyline, "", kLine);
    const auto line = operand(FelOperand::Line, "l1", kLine);
    const auto lineNoId = operand(FelOperand::Line, "", kLine);

    auto corridor = [&](const CerereZrs& zrs, bool fromArea, json extra) {
        json j = {{"kind", fromArea ? "bandFromArea" : "corridorFromAxis"},
                  {"widthMeters", zrs.widthMeters},
                  {"targetLayer", "ZonaReglementareSuplimentara"},
                  {"prefill", AtributeZrs(zrs, fromArea, doc)},
                  {"regulationSeed", zrs.fromPreset ? json{{"Tip_zona", doc.tipZonaRLU}} : json::object()}};
        j.update(extra);
        return j;
    };
    struct Case {
        const char* name;
        Operatie op;
        RezumatSelectie selection;
        CerereZrs zrs;
        std::string code;
        std::optional<json> expected;
    } cases[] = {
        {"combine", Operatie::combine, summary({zone1, poly, zone2}), plain, "",
         json{{"kind", "combine"}, {"features", {"z1", "z2"}}}},
        {"combine one zone", Operatie::combine, summary({zone1}), plain, "", std::nullopt},
        {"combineToNew", Operatie::combineToNew, summary({ctx1, ctx2}), plain, "ZF11",
         json{{"kind", "combineToNew"},
              {"geometries", {kSquare, ctx2.geometry}},
              {"targetLayer", "ZFPropusa"},
              {"prefill", {{"Cod_ZF", "ZF11"}}}}},
        {"combineToNew without a code", Operatie::combineToNew, summary({ctx1, ctx2, ctx1}), plain, "", std::nullopt},
        {"splitByLine", Operatie::splitByLine, summary({zone1, poly, line, poly}), plain, "",
         json{{"kind", "splitByLine"}, {"features", {"z1"}}, {"geometries", {kLine, kLine}}}},
        {"extendToLine with two zones", Operatie::extendToLine, summary({zone1, zone2, poly}), plain, "", std::nullopt},
        {"extendToLine with a line only", Operatie::extendToLine, summary({zone1, line}), plain, "", std::nullopt},
        {"subtractCorridor", Operatie::subtractCorridor, summary({zone1, ctx1}), plain, "",
         json{{"kind", "subtractCorridor"}, {"features", {"z1"}}, {"geometries", {kSquare}}}},
        {"corridorFromAxis on a line", Operatie::corridorFromAxis, summary({line}), preset, "",
         corridor(preset, false, {{"features", {"l1"}}})},
        {"corridorFromAxis on a line without id", Operatie::corridorFromAxis, summary({lineNoId}), plain, "",
         corridor(plain, false, {{"geometries", {kLine}}})},
        {"corridorFromAxis on a polyline", Operatie::corridorFromAxis, summary({poly}), plain, "",
         corridor(plain, false, {{"geometries", {kLine}}})},
        {"corridorFromAxis with a zone", Operatie::corridorFromAxis, summary({poly, zone1}), plain, "", std::nullopt},
        {"corridorFromAxis without a code", Operatie::corridorFromAxis, summary({poly}), noCode, "", std::nullopt},
        {"corridorFromAxis without a width", Operatie::corridorFromAxis, summary({poly}), noWidth, "", std::nullopt},
        {"bandFromArea on a zone", Operatie::bandFromArea, summary({zone1}), preset, "",
         corridor(preset, true, {{"features", {"z1"}}})},
        {"bandFromArea on a parcel", Operatie::bandFromArea, summary({ctx1}), plain, "",
         corridor(plain, true, {{"geometries", {kSquare}}})},
        {"bandFromArea on both", Operatie::bandFromArea, summary({zone1, ctx1}), plain, "", std::nullopt},
        {"bandFromArea without a code", Operatie::bandFromArea, summary({zone1}), noCode, "", std::nullopt},
        {"unknown operation", static_cast<Operatie>(9), summary({zone1, zone2}), plain, "ZF11", std::nullopt},
    };
    struct Sent {
        const char* name;
        std::string text;  // as the palette bridge hands it over
        json expected;
    };
    std::vector<Sent> sent;
    for (const auto& c : cases) {
        const auto r = CerereOperatie(c.op, c.selection, c.zrs, c.code, doc);
        ASSERT_EQ(r.has_value(), c.expected.has_value()) << c.name;
        if (!r) continue;
        EXPECT_EQ(*r, *c.expected) << c.name << "\n" << r->dump(1);
        sent.push_back({c.name, asTheBridgeSendsIt(*r), *c.expected});
    }
    // The summary's context count, not its operand list, decides a band on a zone.
    auto zoneAndCountedParcel = summary({zone1});
    zoneAndCountedParcel.counts.context = 1;
    EXPECT_FALSE(CerereOperatie(Operatie::bandFromArea, zoneAndCountedParcel, plain, "", doc).has_value());

    // jq reads each request as the bridge sends it (labels with diacritics included) and finds
    // the document this table expects, member by member.
    QV_NEEDS(::QV::Test::missingProgram("jq"));
    QV::Test::TempDir dir;
    for (const auto& s : sent) {
        QV::Test::writeFile(dir / "request.json", s.text);
        QV::Test::writeFile(dir / "expected.json", s.expected.dump());
        std::string out;
        const int status = QV::Test::runCommand("jq -e --slurpfile want '" + (dir / "expected.json").string() +
                                                    "' '. == $want[0]' '" + (dir / "request.json").string() + "' 2>&1",
                                                &out);
        EXPECT_EQ(status, 0) << s.name << ": " << out << "\n" << s.text;
    }
}

TEST(DocumenteOperatie, readsGeoJsonPolygons) {
    const json ring = {{0, 0}, {4, 0}, {4, 4}, {0, 0}};
    const json hole = {{1, 1}, {2, 1}, {2, 2}, {1, 1}};
    const json shortRing = {{0, 0}, {1, 1}};
    const json nanRing = json::array({json::array({0, 0}), json::array({std::nan(""), 1}), json::array({1, 1}),
                                      json::array({0, 0})});
    const json odd = {{0, 0, 9}, "x", {1}, {1, "y"}, {4, 0}, {4, 4}};
    struct Case {
        const char* name;
        json geometry;
        std::vector<std::pair<std::size_t, std::size_t>> polygons;  // outer points, holes
    } cases[] = {
        {"polygon with a hole", {{"type", "Polygon"}, {"coordinates", {ring, hole}}}, {{4, 1}}},
        {"short hole left out", {{"type", "Polygon"}, {"coordinates", {ring, shortRing, hole}}}, {{4, 1}}},
        {"short outer ring drops the polygon", {{"type", "Polygon"}, {"coordinates", {shortRing, hole}}}, {}},
        {"NaN positions skipped below three points", {{"type", "Polygon"}, {"coordinates", {nanRing}}}, {{3, 0}}},
        {"odd positions skipped, extra ordinates ignored", {{"type", "Polygon"}, {"coordinates", {odd}}}, {{3, 0}}},
        {"multipolygon keeps its good members",
         {{"type", "MultiPolygon"}, {"coordinates", {{shortRing}, {ring}, json::array(), {ring, hole}}}},
         {{4, 0}, {4, 1}}},
        {"type is case-sensitive", {{"type", "polygon"}, {"coordinates", {ring}}}, {}},
        {"lines are not read", {{"type", "LineString"}, {"coordinates", ring}}, {}},
        {"coordinates not an array", {{"type", "Polygon"}, {"coordinates", "x"}}, {}},
        {"not an object", ring, {}},
    };
    for (const auto& c : cases) {
        const auto polygons = GeometrieDinGeoJson(c.geometry);
        ASSERT_EQ(polygons.size(), c.polygons.size()) << c.name;
        for (std::size_t i = 0; i < polygons.size(); ++i) {
            EXPECT_EQ(polygons[i].outer.size(), c.polygons[i].first) << c.name;
            EXPECT_EQ(polygons[i].holes.size(), c.polygons[i].second) << c.name;
        }
    }
    EXPECT_EQ(GeometrieDinGeoJson(cases[0].geometry)[0].holes[0][1], (QV::Core::Geom::Point{2, 1}));
}

TEST(DocumenteOperatie, readsThePreviewAndItsExtent) {
    const json doc = json::parse(R"({
        "items": [
            {"layer": "ZFPropusa", "code": "L1", "areaM2": 100.5, "keepsIdentity": true,
             "geometry": {"type": "Polygon", "coordinates": [[[0,0],[10,0],[10,10],[0,0]], [[2,1],[3,1],[3,-4],[2,1]]]}},
            {"layer": "ZFPropusa", "areaM2": "12", "keepsIdentity": 1},
            7,
            {"geometry": {"type": "MultiPolygon", "coordinates": [[[[20,20],[25,20],[25,30],[20,20]]]]}, "areaM2": null}
        ],
        "removeCount": 2.7,
        "noOp": "true"
    })");
    auto d = DeltaDinJson(doc);
    ASSERT_TRUE(d.has_value());
    ASSERT_EQ(d->items.size(), 3u);
    EXPECT_EQ(d->items[0].code, "L1");
    EXPECT_DOUBLE_EQ(d->items[0].areaM2, 100.5);
    EXPECT_TRUE(d->items[0].keepsIdentity);
    EXPECT_EQ(d->items[1].areaM2, 0);
    EXPECT_FALSE(d->items[1].keepsIdentity);
    EXPECT_TRUE(d->items[1].polygons.empty());
    EXPECT_EQ(d->items[2].polygons.size(), 1u);
    EXPECT_EQ(d->removeCount, 2);
    EXPECT_FALSE(d->noOp);
    // The hole reaches below the outer ring: every ring counts.
    EXPECT_EQ(CadrulSelectiei(*d), (Cadru{0, -4, 25, 30}));

    EXPECT_FALSE(DeltaDinJson(json{{"items", json::object()}}).has_value());
    EXPECT_FALSE(DeltaDinJson(json::array()).has_value());
    auto empty = DeltaDinJson(json{{"items", json::array({json::object()})}, {"noOp", true}});
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->noOp);
    EXPECT_FALSE(CadrulSelectiei(*empty).has_value());
}

TEST(DocumenteOperatie, judgesTheApplyResult) {
    struct Case {
        const char* doc;
        Efect expected;
    } cases[] = {
        {"{}", Efect::Nestiut},
        {"[]", Efect::Nestiut},
        {R"({"createdFeatures": []})", Efect::FaraEfect},
        {R"({"createdFeatures": ["0f3c4a56-8f1e-4c1a-9b1e-123456789abc"]})", Efect::CuEfect},
        {R"({"updatedElements": 0, "createdElements": 0, "removedElements": 0})", Efect::FaraEfect},
        {R"({"noOp": true, "updatedElements": 3})", Efect::FaraEfect},
        {R"({"noOp": false, "removedElements": 1})", Efect::CuEfect},
        {R"({"updatedElements": "3"})", Efect::Nestiut},
        {R"({"createdFeatures": "x", "createdElements": 0})", Efect::FaraEfect},
        {R"({"survivorUuid": null, "regulationCreated": true})", Efect::Nestiut},
    };
    for (const auto& c : cases) EXPECT_EQ(RezultatFaraEfect(json::parse(c.doc)), c.expected) << c.doc;
}

// Real edit results: a preview made of them reads back with its holes and extent, and GDAL's
// ogrinfo reads the same geometries as the product writes them (its WKB; nothing in the product
// writes GeoJSON) and finds their areas.
TEST(DocumenteOperatie, editResultsReadBackAsAPreviewAndInOgrinfo) {
    QV::Core::GeosContext context;
    using QV::Test::Geo::box;
    using QV::Test::Geo::polygon;
    const auto zone = QV::Test::Zone::feature(polygon({box(0, 0, 100, 100)}));
    auto pieces = QV::ZoneSubdivider::subdivide(zone, {QV::Core::Geom::Geometry::fromLine({{50, -10}, {50, 110}})},
                                                context);
    auto band = QV::CorridorBuilder::buildBand(zone, {10, "ZonaReglementareSuplimentara", false}, context);
    ASSERT_TRUE(pieces.has_value());
    ASSERT_TRUE(band.has_value());
    std::vector<QV::Core::Model::Feature> all = *pieces;
    all.push_back(band->front());
    json preview = {{"items", json::array()}, {"removeCount", 1}, {"noOp", false}};
    for (const auto& f : all)
        preview["items"].push_back({{"layer", f.layer},
                                    {"code", "L1"},
                                    {"areaM2", QV::Core::Geom::area(f.geometry)},
                                    {"keepsIdentity", false},
                                    {"geometry", QV::Test::Zone::geoJson(f.geometry)}});
    auto d = DeltaDinJson(preview);
    ASSERT_TRUE(d.has_value());
    ASSERT_EQ(d->items.size(), 3u);
    EXPECT_EQ(d->items[2].polygons.front().holes.size(), 1u);
    EXPECT_EQ(CadrulSelectiei(*d), (Cadru{-5, -5, 105, 105}));

    QV_NEEDS(::QV::Test::missingProgram("ogrinfo"));
    QV::Test::TempDir dir;
    std::string csv = "layer,wkb\n";
    for (const auto& f : all) csv += f.layer + "," + QV::Test::hex(QV::Core::Geom::toWkb(f.geometry)) + "\n";
    QV::Test::writeFile(dir / "results.csv", csv);
    std::string out;
    const int status = QV::Test::runCommand("ogrinfo -ro -q -oo GEOM_POSSIBLE_NAMES=wkb -oo KEEP_GEOM_COLUMNS=NO '" +
                                                (dir / "results.csv").string() +
                                                "' -sql 'SELECT layer, OGR_GEOM_AREA AS area FROM results' 2>&1",
                                            &out);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    std::vector<double> areas;
    const std::string marker = "area (Real) = ";
    for (std::size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at + 1))
        areas.push_back(std::strtod(out.c_str() + at + marker.size(), nullptr));
    ASSERT_EQ(areas.size(), all.size()) << out;
    EXPECT_DOUBLE_EQ(areas[0], 5000) << out;
    EXPECT_DOUBLE_EQ(areas[1], 5000) << out;
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_NEAR(areas[i], QV::Core::Geom::area(all[i].geometry), 1e-9 * areas[i]) << "feature " << i << "\n" << out;
    // The band keeps its hole: an outer ring and one inner ring.
    const std::size_t bandAt = out.rfind("POLYGON ((");
    ASSERT_NE(bandAt, std::string::npos) << out;
    EXPECT_NE(out.find("),(", bandAt), std::string::npos) << out;
}
