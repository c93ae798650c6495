// The import service as the application builds it, over the stand-in host holding the demo
// project: a plan import of a GeoPackage, context imports of a drawing and of a payload, then the
// batches listed, refreshed and dropped. Driven in-process: the palette's routes reach the
// service only once the router wires them.

#include <nlohmann/json.hpp>

#include "addon/app/AppFixture.hpp"
#include "acbridge/common/IElementStore.hpp"
#include "acbridge/common/detail/MainThreadExecutorImpl.hpp"
#include "addon/app/Application.hpp"
#include "addon/features/SyncCoordinator.hpp"
#include "addon/features/ValidationService.hpp"
#include "addon/import/ImportService.hpp"
#include "addon/svc/ProjectService.hpp"
#include "app/DemoProject.hpp"
#include "core/Dosare.hpp"
#include "support/CrossCheck.hpp"

namespace QV::Addon {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string sqlite(const fs::path& db, const std::string& query) {
    std::string out;
    EXPECT_EQ(QV::Test::runCommand("sqlite3 '" + db.string() + "' \"" + query + "\"", &out), 0) << query;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

int fixture(const std::string& script, const fs::path& folder) {
    const auto path = QV::Test::sourceDir() / "tests" / "fixtures" / "import" / script;
    return QV::Test::runCommand(QV::Test::systemPython() + " '" + path.string() + "' '" + folder.string() + "' >/dev/null 2>&1");
}

using ImportEndToEnd = AppTest::AppFixture;

TEST_F(ImportEndToEnd, planAndContextImportsInTheDemoProject) {
    QV_NEEDS(QV::Test::missingPython("osgeo.gdal, ezdxf, shapely"));
    QV::Test::TempDir files;
    ASSERT_EQ(fixture("make-sources.py", files.path()), 0);
    ASSERT_EQ(fixture("make-dxf.py", files.path()), 0);
    ASSERT_EQ(fixture("make-context.py", files.path()), 0);

    host.setAddOnPath(QV::Test::buildDir() / "src" / "addon" / "libquorvia.so");
    host.test().makeThisThreadMain();
    host.test().clock().setManual(1'000'000'000'000, 1'765'000'000'000);
    ASSERT_EQ(Host::kOk, Host::fillDemoProject(host));
    Application app(runtime.services());
    ASSERT_TRUE(app.sync().startObservers(*runtime.services().observers));
    auto& imports = app.imports();

    // The project pinned to the demo pack the build lays beside the add-on.
    auto projectId = app.project().projectGuid();
    ASSERT_TRUE(projectId);
    auto pins = app.project().loadPins();
    ASSERT_TRUE(pins);
    pins->rulepackId = "quorvia-demo-puz";
    ASSERT_TRUE(app.project().savePins(*pins));
    ASSERT_TRUE(imports.templateSchema()) << "the pinned template";

    // Plan import: inspection, then the mapping the palette sends back.
    const auto gpkg = files / "sources.gpkg";
    auto inspection = imports.openSource(gpkg, "", false);
    ASSERT_TRUE(inspection) << describe(inspection.error());
    json spec = Svc::ImportService::mappingJson(*inspection, gpkg.string());
    for (auto& l : spec["layers"])
        if (l["source"] == "zone31700") {
            l["targetLayer"] = "ZFPropusa";
            l["action"] = "materialize";
            l["columnMap"] = json::parse(R"([{"source":"Cod_ZF","target":"Cod_ZF"}])");
        }
    const auto request = Svc::ImportService::parseMappingSpec({{"path", gpkg.string()}, {"mappingSpec", spec}});
    ASSERT_TRUE(request.layers);
    const std::size_t before = runtime.services().elements->ownElements().size();
    auto plan = imports.runImport(request.path, *request.layers, {}, files / "raport", "", false, {}, false, std::nullopt);
    ASSERT_TRUE(plan) << describe(plan.error());
    EXPECT_EQ(plan->created, 4u);  // the proposed ZFPropusa and the two polygons of zone31700
    EXPECT_EQ(runtime.services().elements->ownElements().size(), before + plan->created);
    // The import asked for an attach scan: the drawn elements reach the store through the sync
    // once its quiet period has passed.
    for (int i = 0; i < 5; ++i) {
        host.test().clock().advance(200'000'000);
        // Without the delegate no wake-up service is registered: the posted tasks run here.
        runtime.executor().drain();
    }
    EXPECT_GE(app.sync().stats().rowsInserted, plan->created);

    // Context imports: a drawing and a payload.
    auto dxf = imports.runImport(files / "parcels.dxf", {}, {}, {}, "", true, {}, true, 60.0);
    ASSERT_TRUE(dxf) << describe(dxf.error());
    auto payload = imports.runImport(files / "context-payload.geojson", {}, {}, {}, "", true, {}, false, std::nullopt);
    ASSERT_TRUE(payload) << describe(payload.error());
    EXPECT_EQ(payload->workingRadius, 60.0);  // the last batch's radius

    auto listed = imports.listContextBatches();
    ASSERT_TRUE(listed) << describe(listed.error());
    ASSERT_EQ(listed->size(), 2u);
    auto payloadBatch = Core::Uuid::parse(payload->sourceId);
    ASSERT_TRUE(payloadBatch);
    auto refreshed = imports.refreshContextBatch(*payloadBatch, {}, false, 90.0);
    ASSERT_TRUE(refreshed) << describe(refreshed.error());
    ASSERT_TRUE(imports.removeContextBatch(*Core::Uuid::parse(dxf->sourceId), Svc::undoNameBatchRemoval()));
    listed = imports.listContextBatches();
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0].radius, 90.0);
    EXPECT_EQ((*listed)[0].inPlan, 3u);

    QV_NEEDS(QV::Test::missingProgram("sqlite3"));
    const fs::path work = Dosare::Proiect(*projectId);
    fs::path storeFile;
    for (const auto& e : fs::directory_iterator(work))
        if (e.path().extension() == ".gpkg") storeFile = e.path();
    ASSERT_FALSE(storeFile.empty());
    EXPECT_EQ(sqlite(storeFile, "SELECT count(*) FROM qv_features WHERE origin='context'"), "3");
    EXPECT_EQ(sqlite(storeFile, "SELECT count(*) FROM qv_context_sources"), "1");
    // The drawn zones as the sync read them from the model (a zone numbered L1 is a ZF11 zone of
    // subzone L1), and the one without geometry as the import wrote it.
    EXPECT_EQ(sqlite(storeFile, "SELECT count(*) FROM qv_features f JOIN qv_schema_layers l USING (layer_id) "
                                "WHERE l.name='ZFPropusa' AND f.origin='element' AND f.state='active' "
                                "AND (json_extract(f.attrs, '$.Cod_ZF') IN ('ZF01', 'ZF02', 'L3') "
                                "OR json_extract(f.attrs, '$.Cod_SZF') = 'L1')"),
              "4");
    EXPECT_EQ(sqlite(work / "journal.sqlite", "SELECT count(*) FROM qv_history WHERE kind='import'"), "4");
}

}  // namespace
}  // namespace QV::Addon
