#include "addon/import/ImportServiceFixture.hpp"

namespace QV::Addon::Svc::ImportTest {

using Core::Geom::Geometry;
using Core::Import::ImportWarning;

namespace {

Core::Model::Feature featureOf(const std::string& layer, Geometry g) {
    return Core::Model::Feature(Core::Uuid::random(), layer, std::move(g), {}, 0, {});
}

Geometry square(double x, double y, double s) {
    return Geometry::fromRings({{{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}, {x, y}}});
}

}  // namespace

TEST(ImportServiceReport, layerCountsAndWarnings) {
    MaterializeStats stats;
    stats.perLayer = {{"UTR", 2, 0, 4, 3}, {"Numai", 0, 0, 0, 0}};
    stats.failures = {{"UTR", "Polygon", Core::ErrorCode::HostApi, "refuzat", "L12"},
                      {"UTR", "", Core::ErrorCode::Conflict, "cod dublu", ""},
                      {"UTR", "", Core::ErrorCode::Sqlite, "scriere", ""},
                      {"UTR", "Polygon", Core::ErrorCode::HostApi, "alt refuz", ""}};
    stats.holesDropped = {{"UTR", 2.5, "prea mica"}, {"UTR", 9, "a doua"}};
    stats.spikeFixes = {{"UTR", 3}};
    const std::vector<Core::Model::Feature> features = {featureOf("UTR", square(0, 0, 1)), featureOf("UTR", Geometry(Core::Geom::Kind::Polygon, {})),
                                                        featureOf("Alt", square(5, 5, 1))};
    Core::Geom::SnapReport snap;
    snap.changedIndices = {0, 7};
    snap.largestShift = 3e-6;
    ImportOutcome totals;
    totals.featuresRead = 3;
    const auto r = ImportService::buildReport("a.gpkg", "2026-01-01T00:00:00Z", totals, stats, features, snap);
    ASSERT_EQ(r.layers.size(), 3u);
    EXPECT_EQ(r.layers[1].schemaLayerId, "Numai");
    EXPECT_EQ(r.layers[1].read, 0u);
    const auto& utr = r.layers[0];
    EXPECT_EQ(utr.read, 2u);
    EXPECT_EQ(utr.mirrored, 1u);
    EXPECT_EQ(utr.created, 2u);
    const std::vector<ImportWarning> expected = {
        {"failed-create", 2, "refuzat"},
        {"dup-code-refused", 1, "cod dublu"},
        {"failed-write", 1, "scriere"},
        {"gaura-scoasa", 2, "2.500000 mp: prea mica"},
        {"varfuri-lipite", 1,
         "varfuri mai apropiate de 0,01 mm (ArchiCAD le socoteste un punct), lipite in acelasi punct in toate trasaturile; "
         "cel mult 3.0e-06 m"},
        {"tepi-scosi", 1,
         "3 varfuri scoase sau mutate ca ArchiCAD sa primeasca zona (pliuri mai inguste de 0,005 mm, varfuri mai apropiate "
         "de 0,01 mm, un varf dus la 0,005 mm de latura pe care o atingea)"},
        {"skipped-no-code", 4, "UTR"},
    };
    EXPECT_EQ(utr.warnings, expected);
    EXPECT_TRUE(r.layers[2].warnings.empty());
}

TEST(ImportServiceReport, missingCodeColumnsAndDistanceFromPlan) {
    Core::Model::SchemaModel schema({{"ZFPropusa", "POLYGON", "", {{"COD_ZONA", "String", 0, ""}, {"denumire", "String", 0, ""}, {"Cod_ZF", "String", 0, ""}}},
                                     {"UTR", "POLYGON", "", {{"Cod_UTR", "String", 0, ""}}}},
                                    "");
    const std::vector<Core::Import::SourceLayerInfo> inventory = {{"a", "Polygon", "", 1, {{"cod_zona", "String"}}},
                                                                  {"b", "Polygon", "", 1, {}}};
    const auto warning = ImportService::missingCodeColumns(
        inventory, {{"a", "ZFPropusa", 1, {}}, {"b", "utr", 1, {}}, {"a", "", 1, {}}, {"lipsa", "UTR", 1, {}}}, schema);
    EXPECT_EQ(warning, (ImportWarning{"coloana-lipsa", 2, "Cod_ZF (ZFPropusa)"}));
    EXPECT_FALSE(ImportService::missingCodeColumns(inventory, {{"a", "Nimic", 1, {}}}, schema));

    const std::pair<double, std::uint64_t> cases[] = {{150000, 150}, {90000, 0}, {99990, 0}, {100400, 100}, {100600, 101}};
    for (const auto& [east, km] : cases) {
        std::vector<Core::Model::Feature> features = {featureOf("L", square(500000 + east, 400000, 10)),
                                                      featureOf("L", Geometry(Core::Geom::Kind::Polygon, {}))};
        EXPECT_EQ(ImportService::farFromPlanKm(features, {499990, 400000}), km) << east;
    }
    EXPECT_EQ(ImportService::farFromPlanKm({}, {0, 0}), 0u);
}

}  // namespace QV::Addon::Svc::ImportTest
