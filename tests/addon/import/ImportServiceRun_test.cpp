#include <nlohmann/json.hpp>

#include "addon/import/ImportServiceFixture.hpp"
#include "core/Dosare.hpp"
#include "store/ContextSourceRepo.hpp"
#include "support/CrossCheck.hpp"

namespace QV::Addon::Svc::ImportTest {

using Core::ErrorCode;
using Core::Import::LayerMapping;
using nlohmann::json;

namespace {

json contextPayload(const std::vector<std::pair<std::string, double>>& features) {
    json fs = json::array();
    for (const auto& [id, x] : features)
        fs.push_back({{"type", "Feature"},
                      {"properties", {{"layer", "cladiri"}, {"id", id}, {"nume", "C " + id}}},
                      {"geometry",
                       {{"type", "Polygon"},
                        {"coordinates", json::array({json::array({json::array({x, 400000.0}), json::array({x + 10, 400000.0}),
                                                                  json::array({x + 10, 400010.0}), json::array({x, 400000.0})})})}}}});
    return {{"type", "FeatureCollection"}, {"metadata", {{"crs", "EPSG:3844"}}}, {"features", fs}};
}

std::string sqlite(const std::filesystem::path& db, const std::string& query) {
    std::string out;
    EXPECT_EQ(QV::Test::runCommand("sqlite3 '" + db.string() + "' \"" + query + "\"", &out), 0) << query;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace

TEST_F(ImportServiceTest, planImportDrawsElementsMirrorsTablesAndJournalsOnce) {
    ASSERT_EQ(runScript("make-sources.py", "'" + files.path().string() + "'"), 0);
    loadTemplate();
    const Core::Uuid projectId = configureProject();
    const auto report = files / "raport";
    // A layer without any CRS is imported with the CRS the user assigned.
    const std::vector<LayerMapping> mappings = {
        {"zone31700", "ZFPropusa", 1, {{"Cod_ZF", "Cod_ZF", 1}, {"Nota", "Tip_ZF", 1}}},
        {"tabel", "RegulamentLocalUrbanism", 1, {{"Nume", "Cod_ZF_ZRS", 1}}},
        {"fara_crs", "ZFExistenta", 1, {}},
    };
    auto outcome = service.runImport(files / "sources.gpkg", mappings, {}, report, "EPSG:3844", false, {}, false, 120.0);
    ASSERT_TRUE(outcome) << describe(outcome.error());
    EXPECT_EQ(outcome->featuresRead, 6u);
    EXPECT_EQ(outcome->created, 3u);
    EXPECT_EQ(outcome->aspatialMirrored, 3u);  // one zone without geometry and the two table rows
    EXPECT_FALSE(outcome->workingRadius);
    EXPECT_EQ(outcome->sourceId, "");
    EXPECT_EQ(attachScans, 1);
    EXPECT_EQ(elements.ownElements().size(), 3u);
    EXPECT_TRUE(elements.contextElements().empty());
    EXPECT_EQ(importEntries(projectId).size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(report / "raport_import.json"));
    const json written = json::parse(QV::Test::readText(report / "raport_import.json"));
    EXPECT_EQ(written["source"], "sources.gpkg");
    EXPECT_EQ(written["totals"]["featuresRead"], 6);

    QV_NEEDS(QV::Test::missingProgram("sqlite3"));
    // Only the rows without geometry are written by the import itself; the drawn ones come through
    // the model sync. "None" was read as a null and is not stored.
    EXPECT_EQ(sqlite(store.databasePath(), "SELECT l.name, count(*) FROM qv_features f JOIN qv_schema_layers l USING (layer_id) GROUP BY l.name ORDER BY l.name"),
              "RegulamentLocalUrbanism|2\nZFPropusa|1");
    EXPECT_EQ(sqlite(store.databasePath(), "SELECT f.attrs FROM qv_features f JOIN qv_schema_layers l USING (layer_id) WHERE l.name='ZFPropusa'"), R"({"Cod_ZF":"L3","Tip_ZF":"text"})");

    // A second import into the same layers reports what the plan already held.
    auto again = service.runImport(files / "sources.gpkg", {mappings[1]}, {}, {}, "", false, {}, false, std::nullopt);
    ASSERT_TRUE(again) << describe(again.error());
    ASSERT_FALSE(again->report.warnings.empty());
    EXPECT_EQ(again->report.warnings.front(), (Core::Import::ImportWarning{"plan-avea-deja", 2, ""}));
    EXPECT_EQ(importEntries(projectId).size(), 2u);
}

TEST_F(ImportServiceTest, badInputIsRefusedAndWritesNothing) {
    ASSERT_EQ(runScript("make-sources.py", "'" + files.path().string() + "'"), 0);
    loadTemplate();
    const Core::Uuid projectId = configureProject();
    QV::Test::writeFile(files / "not.gpkg", "plain text");
    QV::Test::writeFile(files / "bad.geojson", R"({"type":"FeatureCollection","features":[)");
    QV::Test::writeFile(files / "wgs.geojson", R"({"type":"FeatureCollection","features":[]})");
    const struct {
        std::string name;
        std::filesystem::path path;
        std::vector<LayerMapping> mappings;
        std::string crs;
        bool context;
        std::optional<double> radius;
        ErrorCode code;
    } cases[] = {
        {"not a GeoPackage", files / "not.gpkg", {{"x", "ZFPropusa", 1, {}}}, "", false, {}, ErrorCode::Gdal},
        {"truncated geometry blob", files / "truncated.gpkg", {{"zone", "ZFPropusa", 1, {}}}, "", false, {}, ErrorCode::Gdal},
        {"remote path", "/vsicurl/http://127.0.0.1:9/a.gpkg", {{"x", "ZFPropusa", 1, {}}}, "", false, {}, ErrorCode::Invalid},
        {"layer without CRS, none assigned", files / "sources.gpkg", {{"fara_crs", "ZFPropusa", 1, {}}}, "", false, {}, ErrorCode::Invalid},
        {"unknown CRS assigned", files / "sources.gpkg", {{"fara_crs", "ZFPropusa", 1, {}}}, "EPSG:999999", false, {}, ErrorCode::Proj},
        {"truncated payload", files / "bad.geojson", {}, "", true, {}, ErrorCode::Parse},
        {"GeoJSON without features", files / "wgs.geojson", {}, "", true, {}, ErrorCode::Invalid},
        {"relative path", "../../etc/passwd", {{"x", "ZFPropusa", 1, {}}}, "", false, {}, ErrorCode::Invalid},
        {"relative context path", "a.geojson", {}, "", true, {}, ErrorCode::Invalid},
        {"radius out of range", files / "sources.gpkg", {}, "", true, 200.5, ErrorCode::Parse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = service.runImport(c.path, c.mappings, {}, files / "raport", c.crs, c.context, {}, false, c.radius);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, c.code) << describe(r.error());
    }
    auto radius = service.runImport(files / "sources.gpkg", {}, {}, {}, "", true, {}, false, -1.0);
    ASSERT_FALSE(radius);
    EXPECT_EQ(radius.error(), Core::Error(ErrorCode::Parse, "raza de lucru trebuie sa fie intre 0 si 200 m", "ImportService"));

    Core::Threads::CancelSource cancel;
    cancel.cancel();
    auto cancelled = service.runImport(files / "sources.gpkg", {{"ZFPropusa", "ZFPropusa", 1, {}}}, cancel.token(), {}, "",
                                       false, {}, false, std::nullopt);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(importErrorCode(cancelled.error().code), "E_CANCELLED");

    EXPECT_TRUE(elements.ownElements().empty());
    EXPECT_TRUE(elements.contextElements().empty());
    EXPECT_TRUE(importEntries(projectId).empty());
    EXPECT_FALSE(std::filesystem::exists(files / "raport"));
}

TEST_F(ImportServiceTest, contextBatchLifecycle) {
    const Core::Uuid projectId = configureProject();
    const auto file = files / "context-siruta-12345.geojson";
    QV::Test::writeFile(file, contextPayload({{"a", 500000}, {"b", 500020}, {"c", 500040}}).dump());

    auto first = service.runImport(file, {}, {}, {}, "", true, {}, false, 120.0);
    ASSERT_TRUE(first) << describe(first.error());
    EXPECT_EQ(first->created, 3u);
    EXPECT_EQ(first->aspatialMirrored, 3u);
    EXPECT_EQ(first->workingRadius, 120.0);
    auto batch = Core::Uuid::parse(first->sourceId);
    ASSERT_TRUE(batch);
    EXPECT_EQ(elements.contextElements().size(), 3u);
    EXPECT_EQ(attachScans, 0);

    // The same file name from another folder finds the batch; another name only by its path.
    QV::Test::TempDir elsewhere;
    EXPECT_EQ(service.findContextBatch(elsewhere / "context-siruta-12345.geojson").value(), *batch);
    EXPECT_EQ(service.findContextBatch(elsewhere / "parcels.geojson").value(), std::nullopt);
    EXPECT_EQ(service.lastWorkingRadius().value(), 120.0);

    auto listed = service.listContextBatches();
    ASSERT_TRUE(listed) << describe(listed.error());
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0].id, first->sourceId);
    EXPECT_EQ((*listed)[0].fileState, 1);
    EXPECT_EQ((*listed)[0].inPlan, 3u);
    EXPECT_EQ((*listed)[0].radius, 120.0);
    EXPECT_EQ((*listed)[0].featureCount, 3);
    EXPECT_EQ((*listed)[0].crs, "EPSG:3844");

    auto brought = service.listBroughtFeatureIds(1);
    ASSERT_TRUE(brought);
    EXPECT_EQ(brought->ids, (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_TRUE(brought->box);
    EXPECT_EQ(brought->box->maxX, 500050);
    EXPECT_EQ(json::parse(brought->shapes)["features"].size(), 3u);

    // The file changes: listed as changed; a refresh with another radius keeps the batch id.
    QV::Test::writeFile(file, contextPayload({{"a", 500000}, {"d", 500100}}).dump());
    EXPECT_EQ(service.listContextBatches().value()[0].fileState, 2);
    auto refreshed = service.refreshContextBatch(*batch, {}, false, 80.0);
    ASSERT_TRUE(refreshed) << describe(refreshed.error());
    EXPECT_EQ(refreshed->sourceId, first->sourceId);
    EXPECT_EQ(refreshed->created, 2u);
    EXPECT_EQ(elements.contextElements().size(), 2u);
    EXPECT_EQ(service.listContextBatches().value()[0].radius, 80.0);
    EXPECT_EQ(service.listBroughtFeatureIds(1).value().ids, (std::vector<std::string>{"a", "d"}));

    // A moved file: the refresh fails and the batch stays as it was.
    std::filesystem::rename(file, files / "moved.geojson");
    auto moved = service.refreshContextBatch(*batch, {}, false, std::nullopt);
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().code, ErrorCode::Parse);
    EXPECT_EQ(elements.contextElements().size(), 2u);
    ASSERT_EQ(service.listContextBatches().value().size(), 1u);
    EXPECT_EQ(service.listContextBatches().value()[0].fileState, 0);

    auto unknown = service.refreshContextBatch(Core::Uuid::random(), {}, false, std::nullopt);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().code, ErrorCode::NotFound);
    EXPECT_EQ(unknown.error().message.rfind("context batch not found: ", 0), 0u);

    // Removal: the elements and the register row go.
    ASSERT_TRUE(service.removeContextBatch(*batch, undoNameBatchRemoval()));
    EXPECT_TRUE(elements.contextElements().empty());
    EXPECT_TRUE(service.listContextBatches().value().empty());
    EXPECT_EQ(service.lastWorkingRadius().value(), 50.0);
    EXPECT_EQ(importEntries(projectId).size(), 2u);

    QV_NEEDS(QV::Test::missingProgram("sqlite3"));
    EXPECT_EQ(sqlite(store.databasePath(), "SELECT count(*) FROM qv_features WHERE origin='context'"), "0");
}

TEST_F(ImportServiceTest, contextStoreWritesFailingTakeTheDrawnElementsBack) {
    configureProject();
    const auto file = files / "ctx.geojson";
    QV::Test::writeFile(file, contextPayload({{"a", 500000}, {"b", 500020}}).dump());
    auto first = service.runImport(file, {}, {}, {}, "", true, {}, false, 50.0);
    ASSERT_TRUE(first) << describe(first.error());
    ASSERT_EQ(elements.contextElements().size(), 2u);
    auto batch = Core::Uuid::parse(first->sourceId);
    ASSERT_TRUE(batch);

    // Writing the same batch again collides with its register row: nothing of the second run may
    // stay, neither elements nor features.
    auto second = service.runImport(file, {}, {}, {}, "", true, *batch, false, 50.0);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().code, ErrorCode::Sqlite);
    EXPECT_EQ(elements.contextElements().size(), 2u);
    auto rows = service.listContextBatches();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].inPlan, 2u);
}

TEST_F(ImportServiceTest, dxfParcelsAsContext) {
    ASSERT_EQ(runScript("make-dxf.py", "'" + files.path().string() + "'"), 0);
    configureProject();
    auto outcome = service.runImport(files / "parcels.dxf", {}, {}, {}, "", true, {}, true, std::nullopt);
    ASSERT_TRUE(outcome) << describe(outcome.error());
    EXPECT_EQ(outcome->created, 4u);
    EXPECT_EQ(outcome->workingRadius, 50.0);
    // Parcels that are no zones are drawn as outlines, one line per ring: the hatch with a hole
    // gives two.
    EXPECT_EQ(elements.contextElements().size(), 5u);
    EXPECT_EQ(service.listContextBatches().value()[0].crs, "EPSG:3844");
}

}  // namespace QV::Addon::Svc::ImportTest

namespace QV::Addon::Svc::ImportTest {

// A project never set up gets its own id on its first import: its store, register and journal
// never land under the nil id that every other such project would share.
TEST_F(ImportServiceTest, aFirstImportGivesTheProjectItsOwnId) {
    QV::Test::writeFile(files / "a.geojson", contextPayload({{"A", 500000}}).dump());
    ASSERT_FALSE(project.hasProjectObject());
    auto context = service.runImport(files / "a.geojson", {}, {}, {}, "", true, {}, false, 20.0);
    ASSERT_TRUE(context) << describe(context.error());
    auto plan = service.runImport(files / "a.geojson", {{"cladiri", "cladiri", 1, {}}}, {}, {}, "", false, {}, false, std::nullopt);
    ASSERT_TRUE(plan) << describe(plan.error());

    auto id = project.loadPins();
    ASSERT_TRUE(id);
    ASSERT_NE(Core::Uuid{}, id->projectGuid);
    EXPECT_FALSE(std::filesystem::exists(Dosare::Proiect(Core::Uuid{})));
    EXPECT_EQ(2u, importEntries(id->projectGuid).size());
    auto listed = service.listContextBatches();
    ASSERT_TRUE(listed);
    EXPECT_EQ(1u, listed->size());
}

}  // namespace QV::Addon::Svc::ImportTest
