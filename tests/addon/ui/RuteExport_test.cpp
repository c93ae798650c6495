// The export routes and the export service over an application on the stand-in host with the demo
// rule pack pinned: the hand-in deliverable (its files, the temporary names it leaves no trace of,
// an earlier deliverable that a failed or cancelled export keeps) and the selection export with its
// refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <span>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/AddOnObjectStore.hpp"
#include "addon/export/ExportService.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/ui/RouterFixture.hpp"
#include "api/TestControl.hpp"
#include "core/Dosare.hpp"
#include "core/GeometryTestHelpers.hpp"
#include "export/Attachment.hpp"
#include "store/WorkingStore.hpp"
#include "store/Threads.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

namespace fs = std::filesystem;
using ::QV::Test::Geo::box;
using ::QV::Test::Geo::polygon;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// The names in a folder, sorted.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const json kOverride = {{"reason", "predare de proba"}, {"user", "ana"}};
const std::string kName = "CJ_CLUJ_NAPOCA_54975_PUZ_20240501";

class ExportRoutes : public RouterFixture {
public:
    ::QV::Test::TempDir out;
    Core::Uuid guid = Core::Uuid::random();

    void SetUp() override {
        RouterFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(pinDemoPack(guid));
        syncModel();
    }

    void feature(const std::string& layer, const Core::Geom::Geometry& g, const Core::Model::AttributeMap& a) {
        ASSERT_TRUE(app->store().upsertFeature(Core::Model::Feature(Core::Uuid::random(), layer, g, a, 1, {})));
    }
    void planSpatial() {
        Core::Model::AttributeMap a;
        a.set("Judet", std::string("CJ"));
        a.set("UAT", std::string("Cluj-Napoca"));
        a.set("SIRUTA", std::string("54975"));
        a.set("Data_aprob", std::string("2024-05-01"));
        feature("PlanSpatial", polygon({box(0, 0, 20, 10)}), a);
    }
    void demoPlan() {
        planSpatial();
        Core::Model::AttributeMap z;
        z.set("Cod_ZF", std::string("ZF01"));
        feature("ZFPropusa", polygon({box(0, 0, 20, 10)}), z);
    }
    json exportPackage(const json& extra = json::object()) {
        json request = {{"outputDir", out.path().string()}, {"override", kOverride}};
        request.update(extra);
        return callJson("exportPackage", request);
    }
    // An earlier deliverable of the same names in the output folder.
    void earlierDeliverable() {
        for (const char* n : {"raport.csv", "raport_export.json", "bilant_teritorial.csv"})
            writeAll(out.path() / n, std::string("earlier ") + n);
        writeAll(out.path() / (kName + ".zip"), "earlier archive");
    }
    void expectEarlierDeliverableKept() {
        const std::vector<std::string> names = {kName + ".zip", "bilant_teritorial.csv", "raport.csv",
                                                 "raport_export.json"};
        EXPECT_EQ(names, namesIn(out.path()));
        for (const char* n : {"raport.csv", "raport_export.json", "bilant_teritorial.csv"})
            EXPECT_EQ(std::string("earlier ") + n, readAll(out.path() / n)) << n;
        EXPECT_EQ("earlier archive", readAll(out.path() / (kName + ".zip")));
    }
    void attachmentList(const std::vector<Core::Export::Attachment>& list) {
        const std::string text = Core::Export::attachmentsToJson(list);
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        ASSERT_TRUE(runtime.services().addOnObjects->writeUnique(Core::Export::kAttachmentListObject, bytes));
    }
    fs::path pdf(const std::string& name, fs::path folder = {}) {
        if (folder.empty()) folder = data.path() / "elsewhere";
        fs::create_directories(folder);
        const fs::path p = folder / (name + ".pdf");
        writeAll(p, "%PDF-1.4\n% " + name + "\n%%EOF\n");
        return p;
    }
};

TEST_F(ExportRoutes, theDeliverableLandsUnderItsNamesWithTwoDocumentsAndNoTemporaryTrace) {
    demoPlan();
    for (const char* title : {"Memoriu general", "Regulament local"}) {
        const json r = callJson("attachDocument", json{{"path", pdf(title).string()},
                                                       {"subfolder", "2_Piese_scrise"},
                                                       {"title", title}});
        ASSERT_EQ(true, r["ok"]) << r.dump();
    }
    earlierDeliverable();

    const json reply = exportPackage();
    ASSERT_EQ(true, reply["ok"]) << reply.dump();
    EXPECT_EQ("quorvia-demo-puz", reply["data"]["rulepackId"]);
    const json& e = reply["data"]["export"];
    const fs::path zip = out.path() / (kName + ".zip");
    EXPECT_EQ(zip.string(), e["deliverableZip"]);
    EXPECT_EQ(2, e["attachedDocuments"]);
    EXPECT_EQ((std::vector<std::string>{kName + ".zip", "bilant_teritorial.csv", "raport.csv", "raport_export.json"}),
              namesIn(out.path()));
    EXPECT_NE("earlier archive", readAll(zip));
    EXPECT_EQ(0, ::QV::Test::runCommand("unzip -tq '" + zip.string() + "' > /dev/null"));
    std::string listing;
    EXPECT_EQ(0, ::QV::Test::runCommand("unzip -Z1 '" + zip.string() + "'", &listing));
    EXPECT_NE(std::string::npos, listing.find(kName + "/0_Seturi_date_spatiale/" + kName + ".gpkg")) << listing;
    EXPECT_NE(std::string::npos, listing.find(kName + "/2_Piese_scrise/Memoriu_general.pdf")) << listing;

    const json report = json::parse(readAll(out.path() / "raport_export.json"));
    EXPECT_EQ(kName, report["deliverableName"]);
    const std::string exportId = report["exportId"];
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / ("qv-export-" + exportId)));
    // The gaps between zones were measured in a copy of the store: their sentence reaches the
    // outcome and the report alike, and no closing could have left more than it found.
    const std::string rosturi = e.value("rosturi", std::string());
    EXPECT_EQ(std::string::npos, rosturi.find("nu le-am putut măsura")) << rosturi;
    if (!rosturi.empty()) {
        EXPECT_EQ(rosturi, report["rosturi"]["rand"]);
    }
    if (e.contains("rosturiCifre")) {
        EXPECT_LE(e["rosturiCifre"]["inchise"].get<std::uint64_t>(), e["rosturiCifre"]["gasite"].get<std::uint64_t>());
    }
    const fs::path archived = e["archiveDir"].get<std::string>();
    EXPECT_EQ((std::vector<std::string>{"manifest.json", "raport.csv", "snapshot.gpkg"}), namesIn(archived));
    const json manifest = json::parse(readAll(archived / "manifest.json"));
    EXPECT_EQ(exportId, manifest["exportId"]);
    EXPECT_EQ("export", manifest["kind"]);
    EXPECT_EQ(guid.toString(), manifest["projectGuid"]);
}

// A county plan (PATJ) names its permits with its own prefix, the one the archive's rules look for:
// the tree of the deliverable holds "4_Avize_acorduri/7_1_Aviz_…".
TEST_F(ExportRoutes, aPatjDeliverableNamesItsPermitsWithItsPrefix) {
    // The demo pack as a county plan's pack: another id, plan type PATJ, unsigned, no digest list.
    const fs::path demo = Dosare::Rulepacks() / "quorvia-demo-puz";
    const fs::path patj = Dosare::Rulepacks() / "quorvia-demo-patj";
    fs::copy(demo, patj, fs::copy_options::recursive);
    json manifest = json::parse(readAll(patj / "manifest.json"));
    manifest["packId"] = "quorvia-demo-patj";
    manifest["planType"] = "PATJ";
    manifest.erase("signature");
    writeAll(patj / "manifest.json", manifest.dump());
    fs::remove(patj / "manifest.sha256");
    Core::Model::ProjectPins pins = app->project().loadPins().value();
    pins.rulepackId = "quorvia-demo-patj";
    pins.schemaPackageId = "quorvia-demo-patj";
    ASSERT_TRUE(app->project().savePins(pins));

    demoPlan();
    for (const char* title : {"Aviz mediu", "Aviz ISU"}) {
        const json r = callJson("attachDocument", json{{"path", pdf(title).string()},
                                                       {"subfolder", "4_Avize_acorduri"},
                                                       {"title", title},
                                                       {"category", "L"}});
        ASSERT_EQ(true, r["ok"]) << r.dump();
    }
    const json reply = exportPackage();
    ASSERT_EQ(true, reply["ok"]) << reply.dump();
    EXPECT_EQ("quorvia-demo-patj", reply["data"]["rulepackId"]);
    const fs::path zip = reply["data"]["export"]["deliverableZip"].get<std::string>();
    std::string listing;
    ASSERT_EQ(0, ::QV::Test::runCommand("unzip -Z1 '" + zip.string() + "'", &listing));
    const std::string archiveRoot = zip.stem().string();
    EXPECT_NE(std::string::npos, archiveRoot.find("_PATJ_")) << archiveRoot;
    EXPECT_NE(std::string::npos, listing.find(archiveRoot + "/4_Avize_acorduri/7_1_Aviz_L_Aviz_mediu.pdf")) << listing;
    EXPECT_NE(std::string::npos, listing.find(archiveRoot + "/4_Avize_acorduri/7_2_Aviz_L_Aviz_ISU.pdf")) << listing;
    EXPECT_EQ(std::string::npos, listing.find("/4_1_Aviz")) << listing;
}

TEST_F(ExportRoutes, aFailedArchiveCopyKeepsTheEarlierDeliverableAndLeavesNoTemporaryFile) {
    demoPlan();
    earlierDeliverable();
    // The archive folder's name is taken by a file: the dated copy cannot be made.
    fs::create_directories(Dosare::Proiect(guid));
    writeAll(Dosare::Proiect(guid) / "Quorvia_Arhiva", "in the way");

    const json reply = exportPackage();
    ASSERT_EQ(false, reply["ok"]) << reply.dump();
    EXPECT_EQ("E_EXPORT_FAILED", reply["error"]["code"]);
    EXPECT_EQ("quorvia-demo-puz", reply["data"]["rulepackId"]);
    expectEarlierDeliverableKept();
}

// Every derogated export is its own journal row, however close together: two overrides stamped
// with the same second (and the same author) both stay, read back with sqlite3.
TEST_F(ExportRoutes, twoOverridesWithinOneSecondAreTwoJournalRows) {
    demoPlan();
    const std::pair<const char*, const char*> overrides[] = {{"avizul ISU vine mai tarziu", "ana"},
                                                             {"avizul de mediu vine mai tarziu", "ana"}};
    for (const auto& [reason, user] : overrides) {
        const json reply =
            exportPackage(json{{"override", json{{"reason", reason}, {"user", user}, {"ts", "2026-03-02T10:11:12Z"}}}});
        ASSERT_EQ(true, reply["ok"]) << reply.dump();
    }
    std::string rows;
    ASSERT_EQ(0, ::QV::Test::runCommand("sqlite3 '" + (Dosare::Proiect(guid) / "journal.sqlite").string() +
                                            "' \"SELECT uuid, gen, author, ts, cause FROM qv_history"
                                            " WHERE kind = 'export_override' ORDER BY seq\"",
                                        &rows));
    const std::string row = guid.toString() + "|0|ana|2026-03-02T10:11:12Z|ExportDeliverable\n";
    EXPECT_EQ(row + row, rows);
}

struct ExportBadCase {
    const char* what;
    std::function<void(ExportRoutes&)> arrange;
    json request;
    const char* code;
    const char* message;
};
class ExportBadInput : public ExportRoutes, public ::testing::WithParamInterface<ExportBadCase> {};

const ExportBadCase kExportBadCases[] = {
    {"no output folder", [](ExportRoutes& t) { t.demoPlan(); }, json{{"outputDir", ""}}, "E_INVALID",
     "outputDir is required"},
    {"no PlanSpatial feature", [](ExportRoutes&) {}, json::object(), "E_NOT_READY",
     "no PlanSpatial feature — cannot name the deliverable"},
    {"two PlanSpatial features",
     [](ExportRoutes& t) {
         t.demoPlan();
         t.planSpatial();
     },
     json::object(), "E_BLOCKED",
     "expected exactly one PlanSpatial feature, found 2 — cannot name the deliverable deterministically"},
    {"a document neither on this computer nor in the project",
     [](ExportRoutes& t) {
         t.demoPlan();
         Core::Export::Attachment a;
         a.subfolder = "2_Piese_scrise";
         a.title = "Memoriu";
         a.sourcePath = (Dosare::Proiect(t.guid) / "attachments" / "gone.pdf").string();
         t.attachmentList({a});
     },
     json::object(), "E_DOCUMENT_MISSING", nullptr},
    {"a document of a folder without a slot",
     [](ExportRoutes& t) {
         t.demoPlan();
         Core::Export::Attachment a;
         a.subfolder = "9_Altele";
         a.title = "Memoriu";
         a.sourcePath = t.pdf("altele", Dosare::Proiect(t.guid) / "attachments").string();
         t.attachmentList({a});
     },
     json::object(), "E_INVALID", "deliverable attachment targets an unknown subfolder: 9_Altele"},
    {"a blocked gate without a complete override", [](ExportRoutes& t) { t.demoPlan(); },
     json{{"override", json{{"reason", "fara autor"}}}}, "E_BLOCKED", nullptr},
};

TEST_P(ExportBadInput, getsItsCodeAndLosesNothing) {
    const ExportBadCase& c = GetParam();
    SCOPED_TRACE(c.what);
    c.arrange(*this);
    earlierDeliverable();
    const json reply = exportPackage(c.request);
    ASSERT_EQ(false, reply["ok"]) << reply.dump();
    EXPECT_EQ(c.code, reply["error"]["code"]) << reply.dump();
    if (c.message) {
        EXPECT_EQ(c.message, reply["error"]["message"]);
    }
    EXPECT_TRUE(reply["data"].contains("rulepackId")) << reply.dump();
    expectEarlierDeliverableKept();
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportBadInput, ::testing::ValuesIn(kExportBadCases));

TEST_F(ExportRoutes, aFileThatIsNoPdfIsRefusedWhenAttached) {
    const fs::path notPdf = data.path() / "nu.pdf";
    writeAll(notPdf, "just text");
    const json r =
        callJson("attachDocument", json{{"path", notPdf.string()}, {"subfolder", "2_Piese_scrise"}, {"title", "Nu"}});
    EXPECT_EQ("E_INVALID", r["error"]["code"]) << r.dump();
    EXPECT_EQ(0, callJson("listAttachments")["data"]["attachments"].size());
}

TEST_F(ExportRoutes, selectionExportChecksItsRequestBeforeAnyFolderIsAsked) {
    demoPlan();
    struct Case {
        json request;
        const char* code;
        const char* message;
    };
    const std::vector<Case> cases = {
        {json{{"format", "DXF"}}, "E_INVALID", "format must be dxf or gpkg"},
        {json{{"format", 3}}, "E_INVALID", "format must be dxf or gpkg"},
        {json{{"format", "DXF"}, {"scope", "plan"}}, "E_INVALID", "format must be dxf or gpkg"},
        {json{{"format", "dxf"}, {"scope", "plan"}}, "E_INVALID", "scope must be selection or all"},
        // Nothing selected.
        {json::object(), "E_NO_SELECTION", "nothing exportable is selected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.dump());
        host.test().scriptFolderPick(out.path().string());
        const json reply = callJson("exportSelection", c.request);
        EXPECT_EQ(c.code, reply["error"]["code"]) << reply.dump();
        EXPECT_EQ(c.message, reply["error"]["message"]);
        EXPECT_TRUE(namesIn(out.path()).empty());
    }
}

TEST_F(ExportRoutes, theWholePlanGoesToOneFileOfEitherFormatAndACancelledFolderPickWritesNothing) {
    demoPlan();
    host.test().scriptFolderPick(std::nullopt);
    const json cancelled = callJson("exportSelection", json{{"scope", "all"}});
    EXPECT_EQ("E_CANCELLED", cancelled["error"]["code"]) << cancelled.dump();
    EXPECT_TRUE(namesIn(out.path()).empty());

    for (const char* format : {"gpkg", "dxf"}) {
        SCOPED_TRACE(format);
        host.test().scriptFolderPick(out.path().string());
        const json reply = callJson("exportSelection", json{{"scope", "all"}, {"format", format}});
        ASSERT_EQ(true, reply["ok"]) << reply.dump();
        EXPECT_EQ(2, reply["data"]["features"]);
        EXPECT_EQ("all", reply["data"]["scope"]);
        const fs::path written = reply["data"]["path"].get<std::string>();
        EXPECT_EQ(out.path(), written.parent_path());
        EXPECT_TRUE(written.filename().string().starts_with("Plan_"));
        EXPECT_EQ(std::string(".") + format, written.extension().string());
    }
    // Only the two files: nothing temporary is left beside them.
    EXPECT_EQ(2u, namesIn(out.path()).size());
    const auto names = namesIn(out.path());
    const fs::path gpkg = out.path() / (names[0].ends_with(".gpkg") ? names[0] : names[1]);
    std::string integrity;
    EXPECT_EQ(0, ::QV::Test::runCommand("sqlite3 '" + gpkg.string() + "' 'pragma integrity_check'", &integrity));
    EXPECT_EQ("ok\n", integrity);
}

// A zone made of two elements leaves the store as one feature with both parts: ogrinfo reads one
// multi-polygon of two polygons in the exported file.
TEST_F(ExportRoutes, aZoneOfTwoElementsIsExportedWithBothParts) {
    planSpatial();
    const Core::Uuid feature = Core::Uuid::random();
    const auto zf = ownLayer("ZFPropusa");
    zone(zf, rect(0, 0, 10, 10), feature);
    zone(zf, rect(20, 0, 30, 10), feature);
    app->sync().resyncAll();
    host.loop().runPending();

    host.test().scriptFolderPick(out.path().string());
    const json reply = callJson("exportSelection", json{{"scope", "all"}, {"format", "gpkg"}});
    ASSERT_EQ(true, reply["ok"]) << reply.dump();
    const std::string file = reply["data"]["path"];
    std::string listing;
    ASSERT_EQ(0, ::QV::Test::runCommand("ogrinfo -ro -q '" + file + "' ZFPropusa 2>&1", &listing)) << listing;
    std::vector<std::string> zones;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
        if (line.find("POLYGON") != std::string::npos && line.find("((") != std::string::npos) zones.push_back(line);
    ASSERT_EQ(1u, zones.size()) << listing;
    EXPECT_NE(std::string::npos, zones[0].find("MULTIPOLYGON (((")) << zones[0];
    std::size_t parts = 1;
    for (std::size_t at = zones[0].find(")),(("); at != std::string::npos; at = zones[0].find(")),((", at + 1)) ++parts;
    EXPECT_EQ(2u, parts) << zones[0];
}

TEST_F(ExportRoutes, aCancelledExportEndsWithItsCodeAndKeepsTheEarlierDeliverable) {
    demoPlan();
    earlierDeliverable();
    Core::Threads::CancelSource cancel;
    cancel.cancel();
    const Svc::ExportOverride override{"predare de proba", "ana", ""};
    auto r = app->exportService().exportDeliverable(out.path(), &override, cancel.token());
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(11, r.error().codeNumber()) << r.error().message;
    EXPECT_STREQ("E_CANCELLED", Svc::exportErrorCode(r.error().codeNumber()));
    expectEarlierDeliverableKept();
}

TEST_F(ExportRoutes, theSelectedZoneGoesToADrawingThatEzdxfAudits) {
    demoPlan();
    const Core::Uuid selected = Core::Uuid::random();
    const AcBridge::AcGuid made = zone(ownLayer("ZFPropusa"), rect(30, 0, 40, 10), selected);
    app->sync().resyncAll();
    host.loop().runPending();
    Host::Guid g;
    g.bytes = made.bytes;
    ASSERT_EQ(Host::kOk, host.selection().add(std::span<const Host::Guid>(&g, 1)));
    host.test().scriptFolderPick(out.path().string());

    const json reply = callJson("exportSelection", json{{"format", "dxf"}});
    ASSERT_EQ(true, reply["ok"]) << reply.dump();
    EXPECT_EQ(1, reply["data"]["features"]);
    EXPECT_EQ("selection", reply["data"]["scope"]);
    const fs::path written = reply["data"]["path"].get<std::string>();
    EXPECT_TRUE(written.filename().string().starts_with("Selectie_")) << written;
    EXPECT_EQ((std::vector<std::string>{written.filename().string()}), namesIn(out.path()));
    std::string audit;
    EXPECT_EQ(0, ::QV::Test::runCommand(::QV::Test::systemPython() +
                                            " -c 'import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
                                            "a=d.audit(); print(len(a.errors), len(d.modelspace()))' '" +
                                            written.string() + "'",
                                        &audit));
    EXPECT_EQ("0 1\n", audit);
}

TEST_F(ExportRoutes, selectionExportsThatFindNothingOrLackAPackAreRefusedWithoutWriting) {
    demoPlan();
    using Scope = Svc::ExportService::SelectionScope;
    struct Case {
        const char* what;
        std::vector<Svc::ExportService::SelectionItem> items;
        const char* format;
        Scope scope;
        int code;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"a format in capitals", {}, "DXF", Scope::All, 7, "format must be dxf or gpkg, got 'DXF'"},
        {"an empty selection", {}, "dxf", Scope::Selection, 7, "the selection carries no exportable feature"},
        {"a feature no longer stored", {{Core::Uuid::random(), "ZFPropusa"}}, "gpkg", Scope::Selection, 7,
         "the selection carries no exportable feature"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = app->exportService().exportSelection(out.path(), c.items, c.format, c.scope, {});
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(c.code, r.error().codeNumber());
        EXPECT_EQ(c.message, r.error().message);
        EXPECT_TRUE(namesIn(out.path()).empty());
    }
    // A GeoPackage needs the pinned pack's template; a drawing does not.
    Core::Model::ProjectPins unpinned;
    unpinned.projectGuid = guid;
    ASSERT_TRUE(app->project().savePins(unpinned).has_value());
    auto r = app->exportService().exportSelection(out.path(), {}, "gpkg", Scope::All, {});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(9, r.error().codeNumber());
    EXPECT_EQ("no rule-pack pinned — configure first", r.error().message);
    EXPECT_TRUE(namesIn(out.path()).empty());
    auto drawing = app->exportService().exportSelection(out.path(), {}, "dxf", Scope::All, {});
    ASSERT_TRUE(drawing.has_value()) << drawing.error().message;
    EXPECT_EQ(2u, drawing->features);
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest
