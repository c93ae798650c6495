// The import palette on the stand-in host, driven through its items, with the import routes
// answered by recording handlers on the endpoint pane; and the assistant's import hook.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/pane/EndpointPane.hpp"
#include "addon/Gazda.hpp"
#include "addon/dialogs/CereLocalitatea.hpp"
#include "addon/dialogs/ImportDialog.hpp"
#include "addon/dialogs/PaletaCuRute.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"
#include "support/TestSupport.hpp"

namespace QV::AcBridge {
namespace {

using nlohmann::json;

json ImpTestOk(json data) { return json{{"ok", true}, {"data", std::move(data)}}; }
json ImpTestEroare(const std::string& code, const std::string& message = "") {
    return json{{"ok", false}, {"error", {{"code", code}, {"message", message}}}};
}

json InventarGpkg() {
    return ImpTestOk({{"inventory",
                       {{"layers",
                         json::array({{{"name", "zone"}, {"geometryTypeName", "MultiPolygon"}, {"featureCount", 3}},
                                      {{"name", "drumuri"}, {"geometryTypeName", "LineString"}, {"featureCount", 20}},
                                      {{"name", "note"}, {"aspatial", true}, {"featureCount", 7}}})}}},
                      {"mapping", {{"layers", json::array({{{"source", "zone"}, {"targetLayer", "Zone"}}})}}}});
}

SumarImport SumarCreate(std::int64_t n) {
    SumarImport s;
    s.created = n;
    return s;
}

json RaportOk(int created) {
    return ImpTestOk({{"report", {{"totals", {{"created", created}, {"skipped", 0}, {"failed", 0}}}}}});
}

class ImportDialogTest : public TestDialog::PaletaCuRute<ImportDialog> {
protected:
    std::vector<json> raspunsuriRun;   // answered in order; the last one repeats
    json raspunsInspect = InventarGpkg();
    json raspunsPick = ImpTestOk({{"path", "/date/plan.gpkg"}});

    void InregistreazaRutele() override {
        Ruta("pickFile", [this](const json&) { return raspunsPick; });
        Ruta("importInspect", [this](const json&) { return raspunsInspect; });
        Ruta("importRun", [this](const json&) {
            return raspunsuriRun.empty() ? RaportOk(1)
                                         : raspunsuriRun[std::min(ApeluriLa("importRun"), raspunsuriRun.size()) - 1];
        });
    }
};

TEST_F(ImportDialogTest, OpensWithoutFileInTheInterfaceLanguage) {
    Limba::Seteaza(Limba::kEngleza);
    ImportDialog::DeschideCuFisier("");
    ASSERT_TRUE(vizibila());
    auto w = host.windows().window(ImportDialog::RefId());
    EXPECT_EQ(w->title, "Import file");
    EXPECT_EQ(w->width, 560);
    EXPECT_EQ(w->height, 328);
    EXPECT_EQ(text(ImportDialog::kEticheta), "File");
    EXPECT_EQ(text(ImportDialog::kAlege), "Choose file...");
    EXPECT_EQ(text(ImportDialog::kCale), "No file chosen.");
    EXPECT_EQ(text(ImportDialog::kNotaDxf), "");
    EXPECT_EQ(text(ImportDialog::kTitluLista), "What is in the file");
    EXPECT_EQ(text(ImportDialog::kRezumat), "");
    EXPECT_EQ(text(ImportDialog::kAdu), "Bring into plan");
    EXPECT_EQ(text(ImportDialog::kInchide), "Close");
    EXPECT_FALSE(item(ImportDialog::kAdu).enabled);
    EXPECT_TRUE(item(ImportDialog::kLista).listItems.empty());
    EXPECT_TRUE(apeluri.empty());

    // A language change shows at the next opening.
    Limba::Seteaza(Limba::kRomana);
    ImportDialog::DeschideCuFisier("");
    EXPECT_EQ(text(ImportDialog::kCale), "Niciun fișier ales.");
    EXPECT_EQ(text(ImportDialog::kAdu), "Adu în plan");
}

TEST_F(ImportDialogTest, ChosenGeoPackageShowsRowsSummaryAndEnablesBringIn) {
    ImportDialog::DeschideCuFisier("");
    click(ImportDialog::kAlege);
    ASSERT_EQ(rute(), (std::vector<std::string>{"pickFile", "importInspect"}));
    EXPECT_EQ(apeluri[0].second, json::object());
    EXPECT_EQ(apeluri[1].second, (json{{"path", "/date/plan.gpkg"}}));
    EXPECT_EQ(text(ImportDialog::kCale), "/date/plan.gpkg");
    EXPECT_EQ(text(ImportDialog::kNotaDxf), "");
    EXPECT_EQ(item(ImportDialog::kLista).listItems,
              (std::vector<std::string>{"zone  ·  3 obiecte (MultiPolygon)  →  Zone",
                                        "drumuri  ·  20 de obiecte (LineString)  →  nu se importă",
                                        "note  ·  tabel, fără geometrie  →  nu se importă"}));
    EXPECT_EQ(text(ImportDialog::kRezumat), "Gata de adus. 2 straturi nu au unde intra și nu se importă.");
    EXPECT_EQ(text(ImportDialog::kStare), "");
    EXPECT_TRUE(item(ImportDialog::kAdu).enabled);

    // The import keeps the file and rows, so the same file can be brought in again.
    click(ImportDialog::kAdu);
    ASSERT_EQ(apeluri.back().first, "importRun");
    EXPECT_EQ(apeluri.back().second, (json{{"path", "/date/plan.gpkg"}}));
    EXPECT_EQ(text(ImportDialog::kStare), TextRaportImport(SumarCreate(1)));
    EXPECT_EQ(item(ImportDialog::kLista).listItems.size(), 3u);
    EXPECT_TRUE(item(ImportDialog::kAdu).enabled);
}

TEST_F(ImportDialogTest, DxfIsReadAsStereo70Context) {
    raspunsInspect = ImpTestOk({{"inventory", {{"layers", json::array({{{"name", "0"}, {"featureCount", 1}}})}}}});
    ImportDialog::DeschideCuFisier("/date/PARCELE.DXF");
    ASSERT_EQ(rute(), (std::vector<std::string>{"importInspect"}));
    const json cerere{{"path", "/date/PARCELE.DXF"}, {"context", true}, {"sourceCrs", "EPSG:3844"}};
    EXPECT_EQ(apeluri[0].second, cerere);
    EXPECT_EQ(text(ImportDialog::kNotaDxf), "DXF-ul nu spune în ce coordonate e desenat; îl citim ca Stereo 70.");
    EXPECT_EQ(item(ImportDialog::kLista).listItems,
              (std::vector<std::string>{"0  ·  1 obiect  →  context (parcele, pe poziția lor)"}));
    EXPECT_EQ(text(ImportDialog::kRezumat), "Gata de adus.");
    EXPECT_TRUE(item(ImportDialog::kAdu).enabled);
    click(ImportDialog::kAdu);
    EXPECT_EQ(apeluri.back().second, cerere);
}

TEST_F(ImportDialogTest, FailuresOfChoosingAndReading) {
    struct Caz {
        const char* nume;
        json pick;
        json inspect;
        std::string stare;
        bool aduActiv;
    };
    const std::vector<Caz> cazuri = {
        {"cancelled choice clears the status", ImpTestEroare("E_CANCELLED"), InventarGpkg(), "", false},
        {"chooser without path", ImpTestOk(json::object()), InventarGpkg(), MesajEroareImport("E_INVALID", ""), false},
        {"no layer has a target", ImpTestOk({{"path", "/date/x.gpkg"}}),
         ImpTestOk({{"inventory", {{"layers", json::array({{{"name", "a"}, {"featureCount", 2}}})}}}}), "", false},
        {"unreadable file", ImpTestOk({{"path", "/date/x.gpkg"}}), ImpTestEroare("E_IMPORT_FAILED", "bad"),
         MesajEroareImport("E_IMPORT_FAILED", "bad"), false},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.nume);
        ImportDialog::DeschideCuFisier("");
        ImportDialog::Existenta()->PuneStarea("vechi");
        raspunsPick = c.pick;
        raspunsInspect = c.inspect;
        click(ImportDialog::kAlege);
        EXPECT_EQ(text(ImportDialog::kStare), c.stare);
        EXPECT_EQ(item(ImportDialog::kAdu).enabled, c.aduActiv);
    }
    // The last case: a failed read leaves an empty list with the no-layer summary.
    EXPECT_EQ(text(ImportDialog::kRezumat), "Fișierul nu are niciun strat pe care să-l putem aduce.");
    EXPECT_TRUE(item(ImportDialog::kLista).listItems.empty());
}

TEST_F(ImportDialogTest, PlanWithoutPositionAsksTheLocalityOncePerClick) {
    struct Caz {
        const char* nume;
        RezultatLocalitate localitate;
        std::vector<json> run;
        std::string stare;
        int rulari;
    };
    const std::vector<Caz> cazuri = {
        {"chosen: imported again", {true, false, ""}, {ImpTestEroare("E_NO_GEOREF"), RaportOk(4)},
         TextRaportImport(SumarCreate(4)), 2},
        {"cancelled", {false, true, ""}, {ImpTestEroare("E_NO_GEOREF")}, MesajEroareImport("E_NO_GEOREF", ""), 1},
        {"not in this build", {false, false, "Nu merge."}, {ImpTestEroare("E_NO_GEOREF")}, "Nu merge.", 1},
        {"still no position after choosing", {true, false, ""}, {ImpTestEroare("E_NO_GEOREF")},
         MesajEroareImport("E_NO_GEOREF", ""), 2},
    };
    ImportDialog::DeschideCuFisier("/date/plan.gpkg");
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.nume);
        apeluri.clear();
        motiveLocalitate.clear();
        raspunsLocalitate = c.localitate;
        raspunsuriRun = c.run;
        click(ImportDialog::kAdu);
        EXPECT_EQ(motiveLocalitate, (std::vector<std::string>{"ca să poți importa"}));
        EXPECT_EQ(static_cast<int>(apeluri.size()), c.rulari);
        EXPECT_EQ(text(ImportDialog::kStare), c.stare);
    }
}

TEST_F(ImportDialogTest, ClosingHidesAndKeepsTheFile) {
    ImportDialog::DeschideCuFisier("/date/plan.gpkg");
    click(ImportDialog::kInchide);
    EXPECT_FALSE(vizibila());
    ImportDialog::DeschideCuFisier("");
    EXPECT_TRUE(vizibila());
    EXPECT_EQ(text(ImportDialog::kCale), "/date/plan.gpkg");
    EXPECT_EQ(item(ImportDialog::kLista).listItems.size(), 3u);

    auto r = host.windows().fire({ImportDialog::RefId(), 0, "close", ""});
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->flag);
    EXPECT_FALSE(vizibila());
    ASSERT_TRUE(host.windows().sendPaletteMessage(ImportDialog::RefId(), Host::PaletteMessage::IsVisible).has_value());
    EXPECT_NE(ImportDialog::Existenta(), nullptr);
}

TEST_F(ImportDialogTest, HostMessagesNeverMakeThePaletteAndEmptyPathNeverImports) {
    for (std::int32_t m : {Host::PaletteMessage::Close, Host::PaletteMessage::BeginHide, Host::PaletteMessage::IsVisible}) {
        auto r = host.windows().sendPaletteMessage(ImportDialog::RefId(), m);
        ASSERT_TRUE(r.has_value());
        EXPECT_FALSE(r->flag);
    }
    EXPECT_EQ(ImportDialog::Existenta(), nullptr);

    bool adus = false;
    ImportDialog* p = ImportDialog::Instanta({{}, [&](ImportDialog&, const std::string&, bool) { adus = true; }});
    ASSERT_NE(p, nullptr);
    p->PuneStraturile({StratInventar{"a", "", 1, false, "Zone"}});
    p->ButtonClicked(ImportDialog::kAdu);
    EXPECT_FALSE(adus);
    // Later requests keep the first callbacks.
    EXPECT_EQ(ImportDialog::Instanta({}), p);
    p->PuneFisierul("/x.gpkg");
    p->ButtonClicked(ImportDialog::kAdu);
    EXPECT_TRUE(adus);
}

// ---- the assistant's hook ----

TEST_F(ImportDialogTest, HookRefusesBadPathsWithoutOpening) {
    for (const json& args : {json{{"path", "plan.gpkg"}}, json{{"path", "/a/plan.dwg"}}, json{{"path", 3}}}) {
        SCOPED_TRACE(args.dump());
        const json r = ImportAsistentImpl::Instanta().executa(args);
        EXPECT_EQ(r["ok"], false);
        EXPECT_EQ(r["error"]["code"], "E_INVALID");
        EXPECT_FALSE(r["error"]["message"].get<std::string>().empty());
    }
    EXPECT_TRUE(apeluri.empty());
    EXPECT_EQ(ImportDialog::Existenta(), nullptr);
}

TEST_F(ImportDialogTest, HookWithoutPathOnlyOpens) {
    Limba::Seteaza(Limba::kEngleza);
    const json r = ImportAsistentImpl::Instanta().executa(json::object());
    EXPECT_EQ(r, (json{{"ok", true},
                       {"data",
                        {{"opened", true},
                         {"message", "Opened the «Import file» window. The person picks the file with «Choose file...», "
                                     "then presses «Bring into plan»."}}}}));
    EXPECT_TRUE(vizibila());
    EXPECT_TRUE(apeluri.empty());
}

TEST_F(ImportDialogTest, HookImportsAndAnswersTheReport) {
    raspunsuriRun = {ImpTestOk({{"report", {{"totals", {{"created", 5}, {"skipped", 1}, {"failed", 0}}}}}})};
    const json r = ImportAsistentImpl::Instanta().executa(json{{"path", "  /date/plan.gpkg\n"}});
    ASSERT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(rute(), (std::vector<std::string>{"importInspect", "importRun"}));
    EXPECT_EQ(apeluri[1].second, (json{{"path", "/date/plan.gpkg"}}));
    const json& d = r["data"];
    EXPECT_EQ(d["file"], "plan.gpkg");
    EXPECT_EQ(d["kind"], "plan");
    EXPECT_EQ(d["created"], 5);
    EXPECT_EQ(d["skipped"], 1);
    EXPECT_EQ(d["failed"], 0);
    EXPECT_EQ(d["fileLayers"][0], (json{{"name", "zone"}, {"features", 3}, {"target", "Zone"}}));
    EXPECT_EQ(d["fileLayers"][1]["target"], "");
    EXPECT_FALSE(d.contains("moreFileLayers"));
    EXPECT_EQ(d["message"], text(ImportDialog::kStare));
}

TEST_F(ImportDialogTest, HookFailures) {
    struct Caz {
        const char* nume;
        json inspect;
        json run;
        std::string code;
        int rulari;
    };
    const json gol = ImpTestOk({{"inventory", {{"layers", json::array()}}}});
    const std::vector<Caz> cazuri = {
        {"unreadable", ImpTestEroare("E_IMPORT_FAILED", "bad"), RaportOk(1), "E_INSPECT", 0},
        {"nothing to bring", gol, RaportOk(1), "E_NIMIC_DE_ADUS", 0},
        {"no position: never asks", InventarGpkg(), ImpTestEroare("E_NO_GEOREF"), "E_NO_GEOREF", 1},
        {"failure without code", InventarGpkg(), json{{"ok", false}}, "E_IMPORT", 1},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.nume);
        apeluri.clear();
        raspunsInspect = c.inspect;
        raspunsuriRun = {c.run};
        const json r = ImportAsistentImpl::Instanta().executa(json{{"path", "/date/plan.gpkg"}});
        EXPECT_EQ(r["ok"], false);
        EXPECT_EQ(r["error"]["code"], c.code);
        EXPECT_FALSE(r["error"]["message"].get<std::string>().empty());
        int n = 0;
        for (const auto& a : apeluri) n += a.first == "importRun";
        EXPECT_EQ(n, c.rulari);
    }
    EXPECT_TRUE(motiveLocalitate.empty());
}

TEST(DateRezultatImportTest, ListsAtMostFortyLayersAndCountsTheRest) {
    std::vector<StratInventar> straturi(43, StratInventar{"s", "", 2, false, "Zone"});
    const json d = DateRezultatImport("p.dxf", true, straturi, SumarImport{});
    EXPECT_EQ(d["kind"], "context");
    EXPECT_EQ(d["fileLayers"].size(), 40u);
    EXPECT_EQ(d["fileLayers"][0]["target"], "context");
    EXPECT_EQ(d["moreFileLayers"], 3);
    EXPECT_FALSE(DateRezultatImport("p.dxf", true, std::vector<StratInventar>(40), SumarImport{}).contains("moreFileLayers"));
}

}  // namespace
}  // namespace QV::AcBridge

namespace QV::AcBridge {
namespace {

// What the user sees after a DXF was read, as the host's dump of every control shows it.
TEST_F(ImportDialogTest, DumpOfAnInspectedDxf) {
    raspunsInspect = ImpTestOk({{"inventory", {{"layers", json::array({{{"name", "0"}, {"featureCount", 2}}})}}}});
    ImportDialog::DeschideCuFisier("/date/p.dxf");
    auto dump = host.windows().dump(ImportDialog::RefId());
    ASSERT_TRUE(dump.has_value());
    EXPECT_EQ(*dump, "window " + std::to_string(ImportDialog::RefId()) +
                         " \"Import fișier\" palette 560x328 visible active\n"
                         "  1 text \"Fișierul\"\n"
                         "  2 button \"Alege fișierul...\"\n"
                         "  3 text \"/date/p.dxf\"\n"
                         "  4 text \"DXF-ul nu spune în ce coordonate e desenat; îl citim ca Stereo 70.\"\n"
                         "  5 text \"Ce e în fișier\"\n"
                         "  6 list \"\" rows 1 shown 8 from 0 width 524 selected -1\n"
                         "    columns 0-540 left truncate\n"
                         "    0: 0  ·  2 obiecte  →  context (parcele, pe poziția lor)\n"
                         "  7 text \"Gata de adus.\"\n"
                         "  8 text \"\"\n"
                         "  9 button \"Adu în plan\"\n"
                         "  10 button \"Închide\"\n");
}

}  // namespace
}  // namespace QV::AcBridge
