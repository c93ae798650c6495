// The derogation, approval-date and territorial-balance dialogs run in the host's nested loop,
// answered by scripts of what a user types, clicks and presses.

#include "addon/dialogs/PredareFixture.hpp"

#include "addon/dialogs/BilantDialog.hpp"
#include "addon/dialogs/DataAprobariiDialog.hpp"
#include "addon/dialogs/DerogareDialog.hpp"
#include "addon/dialogs/PredareRaspunsuri.hpp"

namespace QV::AcBridge::TestPredare {
namespace {

using Host::ModalStep;

class DialogeModaleTest : public PredareTest {
protected:
    // A look at the open dialog: its items as the user sees them.
    std::vector<Host::UiItem> vazut;
    Host::UiWindow fereastra;
    ModalStep Priveste() {
        return ModalStep::inspect([this](std::int32_t ref) {
            fereastra = *win().window(ref);
            vazut = fereastra.items;
        });
    }
    const Host::UiItem& Vazut(std::int32_t id) {
        for (const Host::UiItem& it : vazut)
            if (it.id == id) return it;
        static const Host::UiItem gol;
        ADD_FAILURE() << "no item " << id;
        return gol;
    }
};

TEST_F(DialogeModaleTest, theDerogationNeedsReasonAndAuthorAndAnswersThemTrimmed) {
    using G = DerogareDialog;
    win().scriptModal({Priveste(), ModalStep::type(G::kMotiv, " \n\t "), ModalStep::click(G::kPreda),
                       ModalStep::type(G::kMotiv, "  Aviz pe hârtie,\nîn dosar \n"), ModalStep::type(G::kAutor, ""),
                       ModalStep::click(G::kPreda), Priveste(), ModalStep::type(G::kAutor, "\tAna Pop "),
                       ModalStep::click(G::kPreda)});
    const auto d = G::Arata(1, "");
    ASSERT_TRUE(d);
    EXPECT_EQ("Aviz pe hârtie,\nîn dosar", d->motiv);
    EXPECT_EQ("Ana Pop", d->autor);
    EXPECT_EQ(G::kIndiciuText, Vazut(G::kIndiciu).text);
    EXPECT_EQ("1 lucru oprește predarea. Predarea cu derogare scrie arhiva oricum.", Vazut(G::kCe).text);
    EXPECT_TRUE(Vazut(G::kCe).bold);
    EXPECT_EQ("Predare cu derogare", fereastra.title);
    EXPECT_EQ(G::kMotiv, fereastra.focus);
    EXPECT_TRUE(Vazut(G::kMotiv).multiLine);
    // The note on where the derogation stays fits one line of 92 characters.
    EXPECT_EQ("Motivul, autorul și regulile ocolite rămân în raport_export.json și în jurnalul proiectului.",
              Vazut(G::kUnde1).text);
    EXPECT_FALSE(Vazut(G::kUnde2).visible);
    EXPECT_TRUE(win().openModals().empty());
}

TEST_F(DialogeModaleTest, theDerogationOffersTheLastAuthorAndEscapeGivesNothing) {
    using G = DerogareDialog;
    win().scriptModal({Priveste(), ModalStep::click(G::kPreda), ModalStep::key(Host::HotKey::Escape)});
    EXPECT_FALSE(G::Arata(20, "Ana Pop"));
    EXPECT_EQ("Ana Pop", Vazut(G::kAutor).value);
    EXPECT_EQ("20 de lucruri opresc predarea. Predarea cu derogare scrie arhiva oricum.", Vazut(G::kCe).text);

    win().scriptModal({ModalStep::type(G::kMotiv, "m"), ModalStep::click(G::kRenunta)});
    EXPECT_FALSE(G::Arata(2, "Ana Pop"));
}

TEST_F(DialogeModaleTest, theApprovalDateIsTypedInAnyReadFormAndAnsweredStored) {
    using A = DataAprobariiDialog;
    win().scriptModal({Priveste(), ModalStep::type(A::kData, "9/4/2024"), ModalStep::key(Host::HotKey::Enter)});
    EXPECT_EQ("2024-04-09", A::Arata("2024-04-29"));
    EXPECT_EQ("29.04.2024", Vazut(A::kData).value);
    EXPECT_EQ(A::kData, fereastra.focus);
    EXPECT_TRUE(fereastra.focusSelectsAll);
    EXPECT_EQ("Data hotărârii de aprobare, de forma 29.04.2024.", Vazut(A::kCe).text);
    EXPECT_EQ("Se pune pe limita planului și pe zonele propuse.", Vazut(A::kUnde).text);
    EXPECT_EQ(Host::kGreyText, Vazut(A::kUnde).color);

    // A date that is not one shows the hint and keeps the dialog open until a real one comes.
    win().scriptModal({Priveste(), ModalStep::type(A::kData, "31.04.2024"), ModalStep::key(Host::HotKey::Return),
                       ModalStep::type(A::kData, "29.02.2023"), ModalStep::click(A::kPune), Priveste(),
                       ModalStep::type(A::kData, "2024-04-29"), ModalStep::click(A::kPune)});
    EXPECT_EQ("2024-04-29", A::Arata("29.04.2024"));
    EXPECT_EQ(A::kIndiciuText, Vazut(A::kIndiciu).text);

    win().scriptModal({ModalStep::type(A::kData, "x"), ModalStep::key(Host::HotKey::Return),
                       ModalStep::key(Host::HotKey::Escape)});
    EXPECT_FALSE(A::Arata(""));
}

TEST_F(DialogeModaleTest, theApprovalDateOpensEmptyForWhatIsNotAStoredDate) {
    using A = DataAprobariiDialog;
    for (const char* stocata : {"", "2024-4-29", "29.04.2024", "2024-02-30"}) {
        win().scriptModal({Priveste(), ModalStep::click(A::kRenunta)});
        EXPECT_FALSE(A::Arata(stocata));
        EXPECT_EQ("", Vazut(A::kData).value) << stocata;
    }
    EXPECT_EQ(std::make_pair(std::string("Fără punct"), std::string()), A::ImparteExplicatia("Fără punct"));
}

BilantTeritorial BilantCu(std::size_t randuri) {
    BilantTeritorial b;
    b.ok = true;
    b.unitate = "ha";
    for (std::size_t i = 0; i < randuri; ++i)
        b.randuri.push_back({"Z" + std::to_string(i), "Zona " + std::to_string(i), "12345,6", "10,00", "0", "-"});
    b.total = {"", "", "1234567,89", "100,00", "1000", "100,00"};
    return b;
}

TEST_F(DialogeModaleTest, theBalanceTableShowsAtLeastThreeAndAtMostFourteenRows) {
    const struct {
        std::size_t randuri;
        std::int32_t vizibile;
    } cazuri[] = {{1, 3}, {3, 3}, {14, 14}, {20, 14}};
    for (const auto& c : cazuri) {
        const AspectBilant a = AsazaBilantul(BilantCu(c.randuri), "");
        EXPECT_TRUE(a.tabel);
        EXPECT_EQ(c.vizibile, a.randuriVizibile) << c.randuri;
        EXPECT_EQ(18 * c.vizibile + 8, a.inaltimeLista);
        // One line of units note: the columns start under it, the button under the notes.
        ASSERT_EQ(1u, a.noteSus.size());
        EXPECT_EQ(28 + 18 + 6, a.yColoane);
        EXPECT_EQ(a.yColoane + 48 + a.inaltimeLista, a.yNoteJos);
        EXPECT_EQ(a.yNoteJos + 18 * static_cast<std::int32_t>(a.noteJos.size()) + 6, a.yButon);
        EXPECT_EQ(a.yButon + 30, a.inaltime);
    }
}

TEST_F(DialogeModaleTest, withoutATableTheBalanceSaysWhy) {
    BilantTeritorial faraZone;
    faraZone.ok = true;
    faraZone.unitate = "mp";
    const std::string lung(100, 'a');
    const struct {
        BilantTeritorial bilant;
        std::string esec;
        std::vector<std::string> mesaj;
    } cazuri[] = {
        {faraZone, "ignorat", {"Planul n-are încă nicio zonă funcțională, nici existentă, nici propusă."}},
        {BilantTeritorial{}, "", {"Bilanțul nu s-a putut calcula acum: răspunsul nu are forma unui bilanț."}},
        {BilantTeritorial{}, "Bilanțul nu s-a putut calcula acum (E_NOT_READY).",
         {"Bilanțul nu s-a putut calcula acum (E_NOT_READY)."}},
        {BilantTeritorial{},
         "Bilanțul nu s-a putut calcula acum: Quorvia nu a citit încă planul acestui proiect, iar textul e lung.",
         {"Bilanțul nu s-a putut calcula acum: Quorvia nu a citit încă planul acestui", "proiect, iar textul e lung."}},
    };
    for (const auto& c : cazuri) {
        const AspectBilant a = AsazaBilantul(c.bilant, c.esec);
        EXPECT_FALSE(a.tabel);
        EXPECT_EQ(c.mesaj, a.mesaj) << c.esec;
        EXPECT_TRUE(a.noteSus.empty());
        EXPECT_TRUE(a.noteJos.empty());
        EXPECT_EQ(28, a.yMesaj);
        EXPECT_EQ(28 + 6 + 18 * static_cast<std::int32_t>(c.mesaj.size()), a.yButon);
    }
}

TEST_F(DialogeModaleTest, theBalanceDialogGroupsThousandsAndClosesOnEscape) {
    BilantTeritorial b = BilantCu(1);
    b.randuri.push_back({"", "Fără cod", "999,5", "-", "", ""});
    b.taiatLaIntravilan = true;
    b.acoperire = {"Zonele acoperă 98% din plan."};
    win().scriptModal({Priveste(), ModalStep::key(Host::HotKey::Escape)});
    BilantDialog::Arata("PUZ · Exemplu, CJ (SIRUTA 12345)", b, "");
    EXPECT_EQ("Bilanțul teritorial", fereastra.title);
    EXPECT_EQ(AspectBilant::kLatime, fereastra.width);
    std::vector<std::string> texte;
    const Host::UiItem* lista = nullptr;
    for (const Host::UiItem& it : vazut) {
        if (it.kind == "text" && it.visible) texte.push_back(it.text);
        if (it.kind == "list") lista = &it;
    }
    ASSERT_NE(nullptr, lista);
    EXPECT_EQ((std::vector<std::string>{"Z0  Zona 0\t12.345,6\t10,00\t0\t-", "Fără cod\t999,5\t-\t\t"}),
              lista->listItems);
    ASSERT_EQ(5u, lista->tabs.size());
    EXPECT_EQ(Host::TextAlign::Right, lista->tabs[1].justify);
    EXPECT_TRUE(lista->tabs[0].separator);
    EXPECT_EQ((std::vector<std::string>{
                  "PUZ · Exemplu, CJ (SIRUTA 12345)",
                  "Suprafețe în ha, ale zonelor tăiate la intravilanul fiecărui strat. Totalul e suma rândurilor;",
                  "procentele dau 100,00 pe fiecare coloană.", "Zonele acoperă 98% din plan.",
                  "La predare, același tabel se scrie lângă arhivă, în bilant_teritorial.csv (Excel).",
                  "Zonă funcțională", "Total", "Existent", "1.234.567,89", "%", "100,00", "Propus", "1.000", "%",
                  "100,00"}),
              texte);
}

TEST_F(DialogeModaleTest, theBalanceDialogWithoutATableShowsOnlyHeadingMessageAndButton) {
    win().scriptModal({Priveste(), ModalStep::click(13)});   // "Închide"
    BilantDialog::Arata("Plan", BilantTeritorial{}, "Bilanțul nu s-a putut calcula acum (E_X).");
    std::vector<std::string> vizibile;
    for (const Host::UiItem& it : vazut)
        if (it.visible) vizibile.push_back(it.kind + ":" + it.text);
    EXPECT_EQ((std::vector<std::string>{"text:Plan", "text:Bilanțul nu s-a putut calcula acum (E_X).",
                                        "button:Închide"}),
              vizibile);
}

}  // namespace
}  // namespace QV::AcBridge::TestPredare
