// The export palette on the stand-in host, driven through its items, with "getSelection",
// "getProjectInfo" and "exportSelection" answered by recording handlers on the endpoint pane.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/pane/EndpointPane.hpp"
#include "addon/Gazda.hpp"
#include "addon/dialogs/CereLocalitatea.hpp"
#include "addon/dialogs/ExportDialog.hpp"
#include "addon/dialogs/PaletaCuRute.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"

namespace QV::AcBridge {
namespace {

using nlohmann::json;

json ExpTestOk(json data) { return json{{"ok", true}, {"data", std::move(data)}}; }
json ExpTestEroare(const std::string& code) {
    return json{{"ok", false}, {"error", {{"code", code}, {"message", "m"}}}};
}

json Selectie(int n) {
    json features = json::array();
    for (int i = 0; i < n; ++i) features.push_back({{"featureUuid", std::to_string(i)}});
    return ExpTestOk({{"features", std::move(features)}});
}

// The dump's line of one item, without its indent.
std::string LiniaItemului(const std::string& dump, std::int32_t id) {
    const std::string cap = "\n  " + std::to_string(id) + " ";
    const auto start = dump.find(cap);
    if (start == std::string::npos) return "<none>";
    const auto end = dump.find('\n', start + 1);
    return dump.substr(start + 3, end - start - 3);
}

class ExportDialogTest : public TestDialog::PaletaCuRute<ExportDialog> {
protected:
    std::vector<int> selectii{0};   // the counts "getSelection" answers in order; the last one repeats
    json raspunsInfo = ExpTestOk({{"siruta", "54975"}, {"uat", "Cluj-Napoca"}});
    json raspunsExport = ExpTestOk({{"path", "/iesire/plan.gpkg"}, {"features", 20}});

    void InregistreazaRutele() override {
        Ruta("getSelection",
             [this](const json&) { return Selectie(selectii[std::min(ApeluriLa("getSelection"), selectii.size()) - 1]); });
        Ruta("getProjectInfo", [this](const json&) { return raspunsInfo; });
        Ruta("exportSelection", [this](const json&) { return raspunsExport; });
    }

    std::string dump() { return win().dump(ref()).value_or(""); }
    std::string linie(std::int32_t id) { return LiniaItemului(dump(), id); }
    json cerereExport() {
        for (auto it = apeluri.rbegin(); it != apeluri.rend(); ++it)
            if (it->first == "exportSelection") return it->second;
        return nullptr;
    }
};

// Nothing selected: the whole plan is the only scope and both formats can be written.
TEST_F(ExportDialogTest, OpensOnTheWholePlanWithNothingSelected) {
    ExportController::Run();
    ASSERT_TRUE(vizibila());
    EXPECT_EQ(rute(), (std::vector<std::string>{"getSelection"}));
    EXPECT_EQ(apeluri[0].second, (json{{"includeContext", true}}));
    EXPECT_EQ(host.windows().window(ExportDialog::RefId())->flags, 1015u);
    EXPECT_EQ(dump(), "window " + std::to_string(ExportDialog::RefId()) +
                          " \"Export\" palette 460x246 visible active\n"
                          "  1 text \"Ce scoți din plan\" bold\n"
                          "  2 radio \"Selecția\" disabled unchecked group 1\n"
                          "  3 radio \"Tot planul\" checked group 1\n"
                          "  4 text \"Tot ce ai adus în proiect, nu doar selecția.\"\n"
                          "  5 text \"În ce format\" bold\n"
                          "  6 button \"GPKG cu tabel\"\n"
                          "  7 button \"DXF\"\n"
                          "  8 text \"DXF-ul se deschide în orice CAD.\" small #777777\n"
                          "  9 text \"Pentru DWG, salvează-l mai departe din Archicad.\" small #777777\n"
                          "  10 text \"\"\n"
                          "  11 button \"Închide\"\n");

    // The texts follow the language at the next opening.
    Limba::Seteaza(Limba::kEngleza);
    ExportController::Run();
    EXPECT_EQ(text(ExportDialog::kEticheta), "What to export");
    EXPECT_EQ(text(ExportDialog::kSelectia), "Selection");
    EXPECT_EQ(text(ExportDialog::kTotPlanul), "Whole plan");
    EXPECT_EQ(text(ExportDialog::kDomeniu), "Everything you brought into the project, not just the selection.");
    EXPECT_EQ(text(ExportDialog::kEtichetaFormat), "Format");
    EXPECT_EQ(text(ExportDialog::kGpkg), "GPKG with table");
    EXPECT_EQ(text(ExportDialog::kNotaDxf), "A DXF opens in any CAD program.");
    EXPECT_EQ(text(ExportDialog::kNotaDwg), "For a DWG, save it again from Archicad.");
    EXPECT_EQ(text(ExportDialog::kInchide), "Close");
}

// The scope line of a chosen selection, as the dump shows it, for the counts where the wording
// changes; 0 is reached when the count drops after an export.
TEST_F(ExportDialogTest, ScopeLineOfTheSelectionInBothLanguages) {
    struct Caz {
        int limba;
        int n;
        std::string linie;
    };
    const std::vector<Caz> cazuri = {
        {Limba::kRomana, 1, "4 text \"1 element selectat\""},
        {Limba::kRomana, 19, "4 text \"19 elemente selectate\""},
        {Limba::kRomana, 20, "4 text \"20 de elemente selectate\""},
        {Limba::kRomana, 1234, "4 text \"1234 de elemente selectate\""},
        {Limba::kEngleza, 1, "4 text \"1 element selected\""},
        {Limba::kEngleza, 19, "4 text \"19 elements selected\""},
        {Limba::kEngleza, 20, "4 text \"20 elements selected\""},
        {Limba::kEngleza, 1234, "4 text \"1,234 elements selected\""},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(std::to_string(c.limba) + " " + std::to_string(c.n));
        Limba::Seteaza(c.limba);
        apeluri.clear();
        selectii = {c.n};
        ExportController::Run();
        EXPECT_EQ(linie(ExportDialog::kSelectia).find("disabled"), std::string::npos);
        click(ExportDialog::kSelectia);
        EXPECT_EQ(linie(ExportDialog::kDomeniu), c.linie);
        EXPECT_TRUE(item(ExportDialog::kSelectia).checked);
        EXPECT_FALSE(item(ExportDialog::kTotPlanul).checked);
        EXPECT_EQ(linie(ExportDialog::kGpkg).find("disabled"), std::string::npos);
    }

    // Back to the whole plan, then 0 after an export of the selection.
    for (int limba : {Limba::kRomana, Limba::kEngleza}) {
        Limba::Seteaza(limba);
        apeluri.clear();
        selectii = {1, 0};
        ExportController::Run();
        click(ExportDialog::kTotPlanul);
        click(ExportDialog::kSelectia);
        click(ExportDialog::kDxf);
        EXPECT_EQ(cerereExport(), (json{{"format", "dxf"}, {"scope", "selection"}}));
        EXPECT_EQ(linie(ExportDialog::kDomeniu), limba == Limba::kRomana
                                                     ? "4 text \"Selectează ceva pe planșă întâi.\""
                                                     : "4 text \"Select something in the plan first.\"");
        // The disabled radio keeps its choice; nothing can be written until something is selected.
        EXPECT_EQ(linie(ExportDialog::kSelectia),
                  limba == Limba::kRomana ? "2 radio \"Selecția\" disabled checked group 1"
                                          : "2 radio \"Selection\" disabled checked group 1");
        EXPECT_FALSE(item(ExportDialog::kGpkg).enabled);
        EXPECT_EQ(linie(ExportDialog::kDxf), "7 button \"DXF\" disabled");
        EXPECT_EQ(ExportDialog::Existenta()->Domeniul(), ExportScope::Selection);

        // The whole plan can still be written.
        click(ExportDialog::kTotPlanul);
        EXPECT_EQ(linie(ExportDialog::kDxf), "7 button \"DXF\"");
    }
}

TEST_F(ExportDialogTest, ResultLinesOfTheExport) {
    struct Caz {
        const char* nume;
        json raspuns;
        bool selectie;
        std::int32_t buton;
        json cerere;
        std::string stare;
    };
    const std::vector<Caz> cazuri = {
        {"whole plan as GeoPackage", ExpTestOk({{"path", "/iesire/plan.gpkg"}, {"features", 20}}), false,
         ExportDialog::kGpkg, {{"format", "gpkg"}, {"scope", "all"}}, "Salvat în /iesire/plan.gpkg  (20 de elemente)"},
        {"selection as DXF", ExpTestOk({{"path", "/iesire/x.dxf"}, {"features", 1}}), true, ExportDialog::kDxf,
         {{"format", "dxf"}, {"scope", "selection"}}, "Salvat în /iesire/x.dxf  (1 element)"},
        {"no count", ExpTestOk({{"path", "/iesire/x.dxf"}}), false, ExportDialog::kDxf,
         {{"format", "dxf"}, {"scope", "all"}}, "Salvat în /iesire/x.dxf"},
        {"cancelled folder", ExpTestEroare("E_CANCELLED"), false, ExportDialog::kGpkg,
         {{"format", "gpkg"}, {"scope", "all"}}, "Nu am scris nimic: n-ai ales folderul."},
        {"empty project", ExpTestEroare("E_NO_SELECTION"), false, ExportDialog::kGpkg,
         {{"format", "gpkg"}, {"scope", "all"}}, "Proiectul e gol. Adu parcela sau importă un fișier întâi."},
        {"selection gone", ExpTestEroare("E_NO_SELECTION"), true, ExportDialog::kGpkg,
         {{"format", "gpkg"}, {"scope", "selection"}}, "Selectează ceva pe planșă întâi."},
        {"writer failed", ExpTestEroare("E_EXPORT_FAILED"), false, ExportDialog::kDxf,
         {{"format", "dxf"}, {"scope", "all"}}, "Ceva nu a mers (E_EXPORT_FAILED)."},
        {"no code", json{{"ok", false}}, false, ExportDialog::kDxf, {{"format", "dxf"}, {"scope", "all"}},
         "Ceva nu a mers (?)."},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.nume);
        apeluri.clear();
        selectii = {3};
        raspunsExport = c.raspuns;
        ExportController::Run();
        ExportDialog::Existenta()->SeteazaStarea("vechi");
        click(c.selectie ? ExportDialog::kSelectia : ExportDialog::kTotPlanul);
        click(c.buton);
        EXPECT_EQ(rute(), (std::vector<std::string>{"getSelection", "getProjectInfo", "exportSelection", "getSelection"}));
        EXPECT_EQ(apeluri[1].second, json::object());
        EXPECT_EQ(cerereExport(), c.cerere);
        EXPECT_EQ(text(ExportDialog::kStare), c.stare);
        EXPECT_TRUE(vizibila());
    }
    // The next opening clears the last result.
    ExportDialog::Existenta()->SeteazaStarea("vechi");
    ExportController::Run();
    EXPECT_EQ(text(ExportDialog::kStare), "");
}

TEST(ExportMesajeTest, SavedLineAndErrorsInBothLanguages) {
    struct Caz {
        int limba;
        std::int64_t n;
        std::string text;
    };
    const std::vector<Caz> cazuri = {
        {Limba::kRomana, 0, "Salvat în /a.gpkg"},
        {Limba::kRomana, 1, "Salvat în /a.gpkg  (1 element)"},
        {Limba::kRomana, 2, "Salvat în /a.gpkg  (2 elemente)"},
        {Limba::kRomana, 19, "Salvat în /a.gpkg  (19 elemente)"},
        {Limba::kRomana, 20, "Salvat în /a.gpkg  (20 de elemente)"},
        {Limba::kRomana, 101, "Salvat în /a.gpkg  (101 de elemente)"},
        {Limba::kRomana, 1234, "Salvat în /a.gpkg  (1234 de elemente)"},
        {Limba::kEngleza, 0, "Saved to /a.gpkg"},
        {Limba::kEngleza, 1, "Saved to /a.gpkg  (1 element)"},
        {Limba::kEngleza, 19, "Saved to /a.gpkg  (19 elements)"},
        {Limba::kEngleza, 1234, "Saved to /a.gpkg  (1,234 elements)"},
    };
    for (const auto& c : cazuri) {
        Limba::Seteaza(c.limba);
        EXPECT_EQ(ExportController::MesajSalvat("/a.gpkg", c.n), c.text);
    }
    Limba::Seteaza(Limba::kEngleza);
    EXPECT_EQ(ExportController::MesajEroare("E_CANCELLED", ExportScope::All), "Nothing was written: no folder was chosen.");
    EXPECT_EQ(ExportController::MesajEroare("E_NO_SELECTION", ExportScope::All),
              "The project is empty. Bring the parcel or import a file first.");
    EXPECT_EQ(ExportController::MesajEroare("E_NO_SELECTION", ExportScope::Selection),
              "Select something in the plan first.");
    EXPECT_EQ(ExportController::MesajEroare("", ExportScope::All), "Something went wrong (?).");
    EXPECT_EQ(ExportDialog::TextDomeniu(ExportScope::Selection, 0), "Select something in the plan first.");
    Limba::Seteaza(Limba::kRomana);
}

// A plan without locality asks for it before anything is written; declining writes nothing.
TEST_F(ExportDialogTest, LocalityIsAskedWhenSirutaIsMissing) {
    struct Caz {
        const char* nume;
        json info;
        RezultatLocalitate raspuns;
        bool intrebat;
        bool exportat;
        std::string stare;
    };
    const std::vector<Caz> cazuri = {
        {"locality known", ExpTestOk({{"siruta", "54975"}}), {}, false, true, "Salvat în /o.dxf"},
        // A window that gives no reason still leaves one.
        {"locality but no code, cancelled", ExpTestOk({{"uat", "Cluj-Napoca"}, {"siruta", ""}}), {false, true, ""}, true,
         false, "Nu am scris nimic: planul n-are localitate."},
        {"declined with a message", ExpTestOk(json::object()), {false, false, "Completează localitatea."}, true, false,
         "Completează localitatea."},
        {"info failed, chosen", ExpTestEroare("E_NOT_READY"), {true, false, "Localitatea e pusă."}, true, true,
         "Salvat în /o.dxf"},
    };
    raspunsExport = ExpTestOk({{"path", "/o.dxf"}});
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.nume);
        apeluri.clear();
        motiveLocalitate.clear();
        raspunsInfo = c.info;
        raspunsLocalitate = c.raspuns;
        ExportController::Run();
        click(ExportDialog::kDxf);
        EXPECT_EQ(motiveLocalitate, c.intrebat ? std::vector<std::string>{"ca să poți exporta"} : std::vector<std::string>{});
        EXPECT_EQ(cerereExport().is_null(), !c.exportat);
        EXPECT_EQ(text(ExportDialog::kStare), c.stare);
    }
    Limba::Seteaza(Limba::kEngleza);
    motiveLocalitate.clear();
    raspunsInfo = ExpTestOk(json::object());
    ExportController::Run();
    click(ExportDialog::kGpkg);
    EXPECT_EQ(motiveLocalitate, std::vector<std::string>{"so you can export"});
}

TEST_F(ExportDialogTest, ClosingHidesAndTheHostMessagesAreAnswered) {
    // Before the palette exists only the visibility question is answered: not visible.
    auto r = host.windows().sendPaletteMessage(ExportDialog::RefId(), Host::PaletteMessage::IsVisible);
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->flag);

    ExportController::Run();
    click(ExportDialog::kInchide);
    EXPECT_FALSE(vizibila());

    ExportController::Run();
    auto inchidere = host.windows().fire({ExportDialog::RefId(), 0, "close", ""});
    ASSERT_TRUE(inchidere.has_value());
    EXPECT_TRUE(inchidere->flag);
    EXPECT_FALSE(vizibila());

    ExportController::Run();
    EXPECT_TRUE(host.windows().sendPaletteMessage(ExportDialog::RefId(), Host::PaletteMessage::IsVisible)->flag);
    (void)host.windows().sendPaletteMessage(ExportDialog::RefId(), Host::PaletteMessage::BeginHide);
    EXPECT_FALSE(vizibila());
    EXPECT_FALSE(host.windows().sendPaletteMessage(ExportDialog::RefId(), Host::PaletteMessage::IsVisible)->flag);
    ExportController::Run();
    (void)host.windows().sendPaletteMessage(ExportDialog::RefId(), Host::PaletteMessage::Close);
    EXPECT_FALSE(vizibila());

    // Unregistered at shutdown, palette and all; a later opening makes it anew.
    ExportDialog::Desfiinteaza();
    EXPECT_FALSE(host.windows().window(ExportDialog::RefId()).has_value());
    EXPECT_EQ(ExportDialog::Existenta(), nullptr);
    ExportController::Run();
    EXPECT_TRUE(vizibila());
}

}  // namespace
}  // namespace QV::AcBridge
