// The urban indicators palette on the stand-in host: its figures, parcel line and status line from
// recording handlers of "getIndicatoriPanou" and "getParcelaSelectata", and the plan, selection and
// activation notifications, the deferred ones run from a queue the test drains.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/pane/EndpointPane.hpp"
#include "addon/Gazda.hpp"
#include "addon/dialogs/FereastraDeTest.hpp"
#include "addon/dialogs/IndicatoriDialog.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"

namespace QV::AcBridge {
namespace {

using nlohmann::json;
using IDlg = IndicatoriDialog;
using ICtl = IndicatoriController;

json IndTestOk(json data) { return json{{"ok", true}, {"data", std::move(data)}}; }

json Cifra(double v, bool approximate = false) {
    return json{{"value", v}, {"determinable", true}, {"approximate", approximate}};
}
json Necalculabil(const std::string& note) { return json{{"value", 0}, {"determinable", false}, {"note", note}}; }

// A two-storey house on a plan of three zones, no parcel selected: POT and CUT cannot be computed.
json FaraParcela() {
    return IndTestOk({{"footprint_area_mp", Cifra(1234.5)},
                      {"adc_mp", Cifra(2469, true)},
                      {"nr_niveluri_supraterane", Cifra(2)},
                      {"h_cornisa_m", Cifra(6.456)},
                      {"h_coama_m", Cifra(9.1)},
                      {"pot_realizat", Necalculabil("lipsește parcela")},
                      {"cut_realizat", Necalculabil("selectează parcela din planul de situație, apoi reia")},
                      {"storyCount", 2},
                      {"zoneCount", 3},
                      {"parcela", nullptr}});
}

json CuParcela(double suprafata) {
    json r = FaraParcela();
    r["data"]["pot_realizat"] = Cifra(35.25);
    r["data"]["cut_realizat"] = Cifra(0.7);
    r["data"]["parcela"] = {{"sursa", "selectie"}, {"suprafataMp", suprafata}};
    return r;
}

json Parcela(double suprafata) { return IndTestOk({{"sursa", "selectie"}, {"suprafataMp", suprafata}}); }

class IndicatoriDialogTest : public ::testing::Test, protected TestDialog::FereastraDeTest {
protected:
    Host::Host host;
    std::vector<std::string> apeluri;
    json raspunsIndicatori = FaraParcela();
    json raspunsParcela = Parcela(500);
    std::vector<std::function<void()>> amanate;

    void SetUp() override {
        Addon::SeteazaGazda(&host);
        Limba::Seteaza(Limba::kRomana);
        EndpointPane::EmptyInstance();
        auto& pane = EndpointPane::instance();
        pane.registerEndpoint("getIndicatoriPanou", [this](const json& r) {
            EXPECT_EQ(r, json::object());
            apeluri.emplace_back("getIndicatoriPanou");
            return raspunsIndicatori;
        });
        pane.registerEndpoint("getParcelaSelectata", [this](const json& r) {
            EXPECT_EQ(r, json::object());
            apeluri.emplace_back("getParcelaSelectata");
            return raspunsParcela;
        });
        ICtl::SeteazaHook([this](std::function<void()> sarcina) { amanate.push_back(std::move(sarcina)); });
    }
    void TearDown() override {
        IDlg::Desfiinteaza();
        ICtl::SeteazaHook({});
        EndpointPane::EmptyInstance();
        Limba::Seteaza(Limba::kRomana);
        Addon::SeteazaGazda(nullptr);
    }

    Host::Windows& win() override { return host.windows(); }
    std::int32_t ref() const override { return IDlg::RefId(); }
    std::string valoare(std::size_t rand) { return text(IDlg::kPrimaValoare + static_cast<std::int32_t>(rand)); }
    void ruleazaAmanate() {
        auto sarcini = std::exchange(amanate, {});
        for (auto& s : sarcini) s();
    }
    std::string dump() { return host.windows().dump(IDlg::RefId()).value_or(""); }
};

TEST_F(IndicatoriDialogTest, OpensAndShowsTheFiguresWithoutParcel) {
    ICtl::Run();
    ASSERT_TRUE(vizibila());
    EXPECT_EQ(apeluri, std::vector<std::string>{"getIndicatoriPanou"});
    EXPECT_EQ(dump(), "window " + std::to_string(IDlg::RefId()) +
                          " \"Paleta Quorvia\" palette 460x218 visible active\n"
                          "  1 text \"Selectează parcela ca să se poată calcula POT și CUT.\"\n"
                          "  10 text \"Amprenta la sol\"\n"
                          "  20 text \"1.234,50 m²\" right\n"
                          "  11 text \"Arie desfășurată\"\n"
                          "  21 text \"2.469,00 m² (aproximativ)\" right\n"
                          "  12 text \"Niveluri supraterane\"\n"
                          "  22 text \"2\" right\n"
                          "  13 text \"Înălțime la cornișă\"\n"
                          "  23 text \"6,46 m\" right\n"
                          "  14 text \"Înălțime la coamă\"\n"
                          "  24 text \"9,10 m\" right\n"
                          "  15 text \"POT realizat\"\n"
                          "  25 text \"nu se poate calcula (lipsește parcela)\" right\n"
                          "  16 text \"CUT realizat\"\n"
                          "  26 text \"nu se poate calcula\" right\n"
                          "  30 text \"Citit din 2 niveluri și 3 zone.\"\n"
                          "  31 button \"Recalculează\"\n"
                          "  32 button \"Închide\"\n");
    EXPECT_TRUE(ICtl::Ultimul().valid);
    EXPECT_EQ(ICtl::Ultimul().storyCount, 2);
    EXPECT_EQ(ICtl::Ultimul().zoneCount, 3);
    EXPECT_EQ(ICtl::Ultimul().parcelArea, 0.0);

    // English at the next opening: title, labels, buttons and figures.
    Limba::Seteaza(Limba::kEngleza);
    raspunsIndicatori = CuParcela(1500.125);
    ICtl::Run();
    auto w = host.windows().window(IDlg::RefId());
    EXPECT_EQ(w->title, "Quorvia palette");
    EXPECT_EQ(text(IDlg::kPrimaEticheta), "Ground footprint");
    EXPECT_EQ(text(IDlg::kPrimaEticheta + 6), "Floor area ratio");
    EXPECT_EQ(valoare(0), "1,234.50 m²");
    EXPECT_EQ(valoare(1), "2,469.00 m² (approximate)");
    EXPECT_EQ(valoare(5), "35.25 %");
    EXPECT_EQ(valoare(6), "0.70");
    EXPECT_EQ(text(IDlg::kParcela), "The selected parcel has 1,500.13 m².");
    EXPECT_EQ(text(IDlg::kStare), "Read from 2 storeys and 3 zones.");
    EXPECT_EQ(text(IDlg::kRecalculeaza), "Recalculate");
    EXPECT_EQ(text(IDlg::kInchide), "Close");
}

TEST(IndicatoriTexteTest, CellsOfTheTable) {
    struct Caz {
        int limba;
        std::size_t rand;
        ICtl::Indicator ind;
        std::string text;
    };
    std::string nota32, nota33;
    for (int i = 0; i < 32; ++i) nota32 += "ă";
    nota33 = nota32 + "ă";
    const std::vector<Caz> cazuri = {
        {Limba::kRomana, 0, {-1234.567, true, false, ""}, "-1.234,57 m²"},
        {Limba::kRomana, 2, {3.5, true, false, ""}, "4"},
        {Limba::kRomana, 5, {0, true, true, ""}, "0,00 % (aproximativ)"},
        {Limba::kEngleza, 3, {12.125, true, false, "ignored"}, "12.13 m"},
        {Limba::kEngleza, 6, {1234.5, true, false, ""}, "1,234.50"},
        {Limba::kRomana, 5, {0, false, false, ""}, "nu se poate calcula"},
        // The note counts in characters, not bytes: 54 characters fit.
        {Limba::kRomana, 5, {0, false, false, nota32}, "nu se poate calcula (" + nota32 + ")"},
        {Limba::kRomana, 5, {0, false, false, nota33}, "nu se poate calcula"},
        {Limba::kEngleza, 6, {0, false, true, "no parcel"}, "cannot be calculated (no parcel)"},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.text);
        Limba::Seteaza(c.limba);
        EXPECT_EQ(ICtl::TextCelula(c.ind, c.rand), c.text);
    }
    Limba::Seteaza(Limba::kRomana);
}

TEST(IndicatoriTexteTest, ReadersAreLenient) {
    const json d = {{"footprint_area_mp", {{"value", "12"}, {"determinable", true}}},
                    {"adc_mp", 5},
                    {"h_cornisa_m", {{"value", 3}, {"determinable", 1}, {"approximate", true}, {"note", 7}}}};
    const ICtl::Indicator textual = ICtl::CitesteIndicator(d, 0);
    EXPECT_EQ(textual.value, 0.0);
    EXPECT_TRUE(textual.determinable);
    EXPECT_FALSE(ICtl::CitesteIndicator(d, 1).determinable);
    EXPECT_FALSE(ICtl::CitesteIndicator(d, 2).determinable);
    const ICtl::Indicator h = ICtl::CitesteIndicator(d, 3);
    EXPECT_EQ(h.value, 3.0);
    EXPECT_FALSE(h.determinable);
    EXPECT_TRUE(h.approximate);
    EXPECT_EQ(h.note, "");
    EXPECT_FALSE(ICtl::CitesteIndicator(json::array(), 0).determinable);

    EXPECT_EQ(ICtl::SuprafataParcelei(json{{"sursa", "x"}, {"suprafataMp", 12.5}}), 12.5);
    EXPECT_EQ(ICtl::SuprafataParcelei(json{{"sursa", ""}, {"suprafataMp", 12.5}}), 0.0);
    EXPECT_EQ(ICtl::SuprafataParcelei(json{{"suprafataMp", 12.5}}), 0.0);
    EXPECT_EQ(ICtl::SuprafataParcelei(json{{"sursa", "x"}, {"suprafataMp", "12.5"}}), 0.0);
    EXPECT_EQ(ICtl::SuprafataParcelei(nullptr), 0.0);

    EXPECT_EQ(ICtl::TextParcela(0), "Selectează parcela ca să se poată calcula POT și CUT.");
    EXPECT_EQ(ICtl::TextParcela(-3), "Selectează parcela ca să se poată calcula POT și CUT.");
    EXPECT_EQ(ICtl::TextParcela(1234.567), "Parcela selectată are 1.234,57 m².");
}

TEST(IndicatoriTexteTest, StatusLines) {
    struct Caz {
        int limba;
        ICtl::UltimulCalcul calcul;
        std::string text;
    };
    const std::vector<Caz> cazuri = {
        {Limba::kRomana, {false, true, true, 2, 3, 0}, ""},
        {Limba::kRomana, {true, false, false, 1, 1, 0}, "Citit din 1 nivel și 1 zonă."},
        {Limba::kRomana, {true, false, false, 0, 20, 0}, "Citit din 0 niveluri și 20 zone."},
        {Limba::kRomana, {true, false, false, 0, 0, 0}, "Planul nu are încă nimic de măsurat."},
        {Limba::kEngleza, {true, false, false, 1, 1, 0}, "Read from 1 storey and 1 zone."},
        {Limba::kEngleza, {true, false, false, 1234, 2, 0}, "Read from 1,234 storeys and 2 zones."},
        {Limba::kEngleza, {true, false, false, 0, 0, 0}, "The plan has nothing to measure yet."},
        {Limba::kRomana, {true, false, true, 2, 3, 0}, "Citit din 2 niveluri și 3 zone. Altă parcelă, apasă Recalculează."},
        // The plan's change wins over the parcel's.
        {Limba::kRomana, {true, true, true, 2, 3, 0},
         "Citit din 2 niveluri și 3 zone. Planul s-a schimbat, apasă Recalculează."},
        // 74 characters (more bytes) still fit; 75 keep only the prefix.
        {Limba::kRomana, {true, true, false, 12, 34, 0},
         "Citit din 12 niveluri și 34 zone. Planul s-a schimbat, apasă Recalculează."},
        {Limba::kRomana, {true, true, false, 12, 345, 0}, "Planul s-a schimbat, apasă Recalculează."},
        {Limba::kEngleza, {true, true, false, 1234, 5678, 0}, "The plan changed. Press Recalculate."},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.text);
        Limba::Seteaza(c.limba);
        EXPECT_EQ(ICtl::TextStare(c.calcul), c.text);
    }
    Limba::Seteaza(Limba::kRomana);
}

// After a calculation the plan's change is told at once, a parcel change after the host's
// notification has returned; the plan's prefix stays once set.
TEST_F(IndicatoriDialogTest, PlanAndParcelChangesMarkTheFiguresAsOld) {
    raspunsIndicatori = CuParcela(500);
    ICtl::Run();
    EXPECT_EQ(text(IDlg::kParcela), "Parcela selectată are 500,00 m².");
    const std::string rezumat = "Citit din 2 niveluri și 3 zone.";
    EXPECT_EQ(text(IDlg::kStare), rezumat);

    // Another parcel: nothing until the deferred task runs.
    raspunsParcela = Parcela(650.5);
    ICtl::SelectiaSaSchimbat();
    EXPECT_EQ(apeluri.size(), 1u);
    ASSERT_EQ(amanate.size(), 1u);
    ruleazaAmanate();
    EXPECT_EQ(apeluri.back(), "getParcelaSelectata");
    EXPECT_EQ(text(IDlg::kParcela), "Parcela selectată are 650,50 m².");
    EXPECT_EQ(text(IDlg::kStare), rezumat + " Altă parcelă, apasă Recalculează.");

    // Within 0.005 m² of the calculated one it is the same parcel again.
    raspunsParcela = Parcela(500.004);
    ICtl::SelectiaSaSchimbat();
    ruleazaAmanate();
    EXPECT_EQ(text(IDlg::kStare), rezumat);
    EXPECT_FALSE(ICtl::Ultimul().parcelChanged);
    raspunsParcela = Parcela(500.01);
    ICtl::SelectiaSaSchimbat();
    ruleazaAmanate();
    EXPECT_TRUE(ICtl::Ultimul().parcelChanged);
    raspunsParcela = Parcela(500);
    ICtl::SelectiaSaSchimbat();
    ruleazaAmanate();
    EXPECT_EQ(text(IDlg::kStare), rezumat);

    // The plan changed: said at once, and a parcel change afterwards does not replace it.
    ICtl::PlanulSaSchimbat();
    EXPECT_TRUE(amanate.empty());
    const std::string planSchimbat = rezumat + " Planul s-a schimbat, apasă Recalculează.";
    EXPECT_EQ(text(IDlg::kStare), planSchimbat);
    raspunsParcela = IndTestOk(nullptr);
    ICtl::SelectiaSaSchimbat();
    ruleazaAmanate();
    EXPECT_EQ(text(IDlg::kParcela), "Selectează parcela ca să se poată calcula POT și CUT.");
    EXPECT_TRUE(ICtl::Ultimul().parcelChanged);
    EXPECT_EQ(text(IDlg::kStare), planSchimbat);

    // A failed read of the parcel changes nothing.
    raspunsParcela = json{{"ok", false}, {"error", {{"code", "E_NOT_READY"}}}};
    ICtl::SelectiaSaSchimbat();
    ruleazaAmanate();
    EXPECT_EQ(text(IDlg::kParcela), "Selectează parcela ca să se poată calcula POT și CUT.");

    // Recalculating starts afresh.
    click(IDlg::kRecalculeaza);
    EXPECT_EQ(text(IDlg::kStare), rezumat);
    EXPECT_FALSE(ICtl::Ultimul().planChanged);
    EXPECT_FALSE(ICtl::Ultimul().parcelChanged);
    EXPECT_EQ(text(IDlg::kParcela), "Parcela selectată are 500,00 m².");
}

TEST_F(IndicatoriDialogTest, NotificationsWhileHiddenOrWithoutCalculationDoNothing) {
    // No palette yet.
    ICtl::PlanulSaSchimbat();
    ICtl::SelectiaSaSchimbat();
    ruleazaAmanate();
    EXPECT_TRUE(apeluri.empty());

    ICtl::Run();
    click(IDlg::kInchide);
    ASSERT_FALSE(vizibila());
    apeluri.clear();
    ICtl::PlanulSaSchimbat();
    ICtl::SelectiaSaSchimbat();
    ruleazaAmanate();
    EXPECT_TRUE(apeluri.empty());
    EXPECT_FALSE(ICtl::Ultimul().planChanged);

    // A failed calculation: empty cells and parcel line, the failure line, and no change marks.
    raspunsIndicatori = json{{"ok", false}, {"error", {{"code", "E_READ_FAILED"}}}};
    ICtl::Run();
    for (std::size_t i = 0; i < IDlg::kRanduri; ++i) EXPECT_EQ(valoare(i), "");
    EXPECT_EQ(text(IDlg::kParcela), "");
    EXPECT_EQ(text(IDlg::kStare), "Nu am putut citi modelul acum. Încearcă din nou.");
    EXPECT_FALSE(ICtl::Ultimul().valid);
    apeluri.clear();
    ICtl::PlanulSaSchimbat();
    ICtl::SelectiaSaSchimbat();
    ruleazaAmanate();
    EXPECT_TRUE(apeluri.empty());
    EXPECT_EQ(text(IDlg::kStare), "Nu am putut citi modelul acum. Încearcă din nou.");
}

// Activation recalculates after the host's event has returned, only while the palette shows;
// without a hook it recalculates at once.
TEST_F(IndicatoriDialogTest, ActivationRecalculatesWhileVisible) {
    ICtl::Run();
    apeluri.clear();
    (void)host.windows().activate(0);
    ASSERT_EQ(host.windows().activate(IDlg::RefId()), Host::kOk);
    EXPECT_TRUE(apeluri.empty());
    ASSERT_EQ(amanate.size(), 1u);
    ruleazaAmanate();
    EXPECT_EQ(apeluri, std::vector<std::string>{"getIndicatoriPanou"});

    // Hidden by the time the task runs: nothing.
    (void)host.windows().activate(0);
    (void)host.windows().activate(IDlg::RefId());
    auto inchidere = host.windows().fire({IDlg::RefId(), 0, "close", ""});
    ASSERT_TRUE(inchidere.has_value());
    EXPECT_TRUE(inchidere->flag);
    EXPECT_FALSE(vizibila());
    ruleazaAmanate();
    EXPECT_EQ(apeluri.size(), 1u);

    ICtl::SeteazaHook({});
    ICtl::Run();
    apeluri.clear();
    (void)host.windows().activate(0);
    (void)host.windows().activate(IDlg::RefId());
    EXPECT_EQ(apeluri, std::vector<std::string>{"getIndicatoriPanou"});
    raspunsParcela = Parcela(1);
    ICtl::SelectiaSaSchimbat();
    EXPECT_EQ(apeluri.back(), "getParcelaSelectata");

    // Shutdown drops the window; the next opening makes it again.
    IDlg::Desfiinteaza();
    EXPECT_FALSE(host.windows().window(IDlg::RefId()).has_value());
    EXPECT_FALSE(ICtl::Ultimul().valid);
    ICtl::Run();
    EXPECT_TRUE(vizibila());
}

}  // namespace
}  // namespace QV::AcBridge
