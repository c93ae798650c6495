// The hand-over palette's texts: locality, export result and its notes, repeated values, written
// regulation rows and the failure texts of the hand-over and of an attachment.

#include <gtest/gtest.h>

#include "addon/dialogs/PredareRaspunsuri.hpp"
#include "addon/dialogs/PredareTexte.hpp"
#include "addon/dialogs/RandVerificare.hpp"
#include "addon/dialogs/TexteAjutatoare.hpp"
#include "core/Limba.hpp"

namespace QV::Test::PredareTexte {
namespace {

using namespace QV::AcBridge;
using namespace QV::AcBridge::PredareController;

std::size_t caractere(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

TEST(PredareTexte, localityLine) {
    const struct {
        const char *tip, *uat, *judet, *siruta, *linie;
    } cases[] = {
        {"PUZ", "Exemplu", "CJ", "12345", "PUZ · Exemplu, CJ (SIRUTA 12345)"},
        {"", "", "", "", "Plan"},
        {"", "", "CJ", "12345", "Plan · SIRUTA 12345"},
        {"PUG", "Exemplu", "", "", "PUG · Exemplu"},
        {"PUD", "Exemplu", "", "54975", "PUD · Exemplu (SIRUTA 54975)"},
    };
    for (const auto& c : cases) EXPECT_EQ(DescrieLocalitatea(c.tip, c.uat, c.judet, c.siruta), c.linie);
}

TEST(PredareTexte, blockingRowFallsBackToItsMessageWithAStop) {
    RandVerificare rand;
    rand.mesaj = "Zona ZF3 nu are cod  ";
    rand.featureUuids = {"a"};
    EXPECT_EQ(RezumatVerificare(rand), "Zona ZF3 nu are cod.");
}

TEST(PredareTexte, shortResultLines) {
    EXPECT_EQ(TextPoateDerogare(3), "Nu am scris nimic. 3 lucruri opresc predarea. Poți preda cu derogare.");
    EXPECT_EQ(TextNimicScris(2, false, false), "Nu am scris nimic: planul nu a fost verificat. Apasă Verifică.");
    EXPECT_EQ(TextNimicScris(0, true, true),
              "Nu am scris nimic: planul s-a schimbat de la ultima verificare. Apasă Verifică și încearcă din nou.");
    EXPECT_EQ(TextNimicScris(1, true, false), "Nu am scris nimic. 1 lucru oprește predarea.");
    EXPECT_EQ(TextDocumente(0, 0), "Documente: niciun dosar cerut de pachet");
    EXPECT_EQ(TextDocumente(2, 5), "Documente: obligatorii 2 din 5");
    EXPECT_EQ(TextUnde(""), "Unde: alege folderul în care se scrie arhiva.");
    EXPECT_EQ(TextUnde("/home/ana/predare"), "Unde: /home/ana/predare");
    EXPECT_EQ(TextAdaugat("Aviz ISU", "4 Avize"), "Adăugat în 4 Avize: Aviz ISU");
    EXPECT_EQ(TextScos("4 Avize", "Aviz ISU"), "Scos din 4 Avize: Aviz ISU");
    EXPECT_EQ(UnesteCuVirgula("a", "b"), "a, b");
    EXPECT_EQ(UnesteCuVirgula("", "b"), "b");
    EXPECT_EQ(UnesteCuVirgula("a", ""), "a");
    EXPECT_EQ(UnesteCuVirgula("", ""), "");
    EXPECT_EQ(TextGata("/o/p.zip", 3, UnesteCuVirgula("bilanțul teritorial e alături", TextRosturi(5, 2)), false),
              "Gata: /o/p.zip (3 documente, bilanțul teritorial e alături, 2 din 5 rosturi închise)");
    EXPECT_EQ(TextGata("/o/p.zip", 0, "rostul a rămas deschis", true), "Gata, cu derogare: /o/p.zip (rostul a rămas deschis)");
    EXPECT_EQ(TextDocumentLipsa("Aviz ISU"),
              "Documentul „Aviz ISU” lipsește: nu e pe acest calculator și nici în proiect. Atașează-l din nou, apoi reia.");
    EXPECT_EQ(TextDocumentLipsa(""), "Un document lipsește: nu e pe acest calculator și nici în proiect. Atașează-l din nou, apoi reia.");
}

TEST(PredareTexte, gapsClosedInTheDeliveredCopy) {
    const struct {
        std::uint64_t gasite, inchise;
        const char* text;
    } cases[] = {
        {0, 0, ""},          {0, 3, ""},
        {1, 0, "rostul a rămas deschis"},
        {4, 0, "rosturile au rămas deschise"},
        {5, 2, "2 din 5 rosturi închise"},
        {120, 7, "7 din 120 de rosturi închise"},
        {1, 1, "un rost închis"},
        {1, 4, "un rost închis"},
        {3, 7, "3 rosturi închise"},
        {20, 20, "20 de rosturi închise"},
    };
    for (const auto& c : cases) EXPECT_EQ(TextRosturi(c.gasite, c.inchise), c.text) << c.gasite << "/" << c.inchise;
}

TEST(PredareTexte, areasNotWrittenBackNameTheReasonsWithin92Characters) {
    const auto cu = [](std::int64_t elements, std::vector<std::string> heldBy, std::vector<std::string> layers, bool offline) {
        CalculeSarite c;
        c.elements = elements;
        c.heldBy = std::move(heldBy);
        c.layers = std::move(layers);
        c.offline = offline;
        return TextAriiNerescrise(c);
    };
    EXPECT_EQ(cu(0, {"Ana"}, {}, true), "");
    EXPECT_EQ(cu(-2, {}, {}, false), "");
    EXPECT_EQ(cu(1, {}, {}, false), "Arhiva e corectă. N-am rescris aria în plan pe o zonă (fără drept de modificare).");
    EXPECT_EQ(cu(2, {"Ana"}, {}, false), "Arhiva e corectă. N-am rescris aria în plan pe 2 zone (ține Ana).");
    EXPECT_EQ(cu(3, {}, {}, true), "Arhiva e corectă. N-am rescris aria în plan pe 3 zone (serverul Teamwork nu răspunde).");
    EXPECT_EQ(cu(2, {}, {"ZFPropusa"}, false), "Arhiva e corectă. N-am rescris aria în plan pe 2 zone (pe stratul ZFPropusa).");

    const std::string lung = cu(20, {"Ana", "Ion"}, {"ZFPropusa", "ZFExistenta"}, true);
    EXPECT_EQ(caractere(lung), 92u) << lung;
    EXPECT_TRUE(lung.starts_with("Arhiva e corectă. N-am rescris aria în plan pe 20 de zone (țin Ana, Ion; pe straturile ZFPr")) << lung;
    EXPECT_TRUE(lung.ends_with("…")) << lung;
}

TEST(PredareTexte, repeatedUniqueValue) {
    const std::string us = "\x1f";
    const auto subiect = [&](std::string strat, std::string col, std::string val, std::string ap, std::string alt) {
        return strat + us + col + us + val + us + ap + us + alt;
    };
    const std::string general = "Arhiva nu s-a scris: o valoare pe care MDLPA o cere unică se repetă în plan.";
    const struct {
        std::string subiect, text;
    } cases[] = {
        {subiect("ZFPropusa", "Cod_ZF", "L1", "3", "0"),
         "Arhiva nu s-a scris: MDLPA cere Cod_ZF unic în ZFPropusa, iar „L1” apare de 3 ori."},
        {subiect("RegulamentLocalUrbanism", "Cod", "", "101", "1"),
         "Arhiva nu s-a scris: MDLPA cere Cod unic în Regulament local, iar valoarea goală apare de 101 ori. Încă o valoare se repetă."},
        {subiect("ReglementariUrbanisticePunct", "Id", "x", "120", "20"),
         "Arhiva nu s-a scris: MDLPA cere Id unic în Reglementări punctuale, iar „x” apare de 120 de ori. Încă 20 de valori se repetă."},
        {subiect("RegulamentLocalUrbanismDetaliat", "Cod", "abcdefghijklmnopqrstuvw", "2", "5"),
         "Arhiva nu s-a scris: MDLPA cere Cod unic în Regulament detaliat, iar „abcdefghijklmnopqrstuvw” apare de 2 ori. Încă 5 valori se repetă."},
        // 24 characters stay whole; 25 keep 23, without the blank that ends them.
        {subiect("L", "C", "ăăăăăăăăăăăăăăăăăăăăăăăă", "2", "0"), "Arhiva nu s-a scris: MDLPA cere C unic în L, iar „ăăăăăăăăăăăăăăăăăăăăăăăă” apare de 2 ori."},
        {subiect("L", "C", "Strada Mare nr  2 bloc A4", "2", "0"), "Arhiva nu s-a scris: MDLPA cere C unic în L, iar „Strada Mare nr  2 bloc…” apare de 2 ori."},
        {subiect("L", "C", "Strada Mare nr 12 bl   XYZ", "2", "0"), "Arhiva nu s-a scris: MDLPA cere C unic în L, iar „Strada Mare nr 12 bl…” apare de 2 ori."},
        {"ZFPropusa" + us + "Cod_ZF" + us + "L1" + us + "3", general},
        {subiect("ZFPropusa", "Cod_ZF", "L1", "1", "0"), general},
        {subiect("ZFPropusa", "", "L1", "3", "0"), general},
        {subiect("", "Cod_ZF", "L1", "3", "0"), general},
        {subiect("ZFPropusa", "Cod_ZF", "L1", "1234567890", "0"), general},
        {subiect("ZFPropusa", "Cod_ZF", "L1", "3", ""), general},
        {subiect("ZFPropusa", "Cod_ZF", "L1", "+3", "0"), general},
        {"", general},
    };
    for (const auto& c : cases) EXPECT_EQ(TextValoareRepetata(c.subiect), c.text) << c.subiect;
}

TEST(PredareTexte, regulationRowsWritten) {
    const struct {
        std::uint64_t w, t, p;
        const char* text;
    } cases[] = {
        {0, 0, 0, ""},
        {0, 0, 4, ""},
        {0, 1, 2, "Niciun rând scris: 1 cod nu are tip în plan."},
        {0, 3, 0, "Niciun rând scris: 3 coduri nu au tip în plan."},
        {1, 0, 0, "Am scris 1 rând de regulament, nu se anulează cu Ctrl+Z."},
        {5, 1, 1, "Am scris 5 rânduri de regulament, nu se anulează cu Ctrl+Z. 1 cod nu are tip în plan, deci l-am sărit."
                  " 1 rând a rămas fără POT și CUT: PUG-ul nu are cifre acolo."},
        {20, 21, 22, "Am scris 20 de rânduri de regulament, nu se anulează cu Ctrl+Z. 21 coduri nu au tip în plan, deci le-am sărit."
                     " 22 rânduri au rămas fără POT și CUT: PUG-ul nu are cifre acolo."},
    };
    for (const auto& c : cases) EXPECT_EQ(TextRanduriScrise(c.w, c.t, c.p), c.text) << c.w << "/" << c.t << "/" << c.p;
}

TEST(PredareTexte, failureTextsOfTheHandOverAndOfAnAttachment) {
    Limba::Seteaza(Limba::kRomana);
    const std::string us = "\x1f";
    const struct {
        std::string code, subiect, predare, atasare;
    } cases[] = {
        {"E_DOCUMENT_MISSING", "Aviz ISU",
         "Documentul „Aviz ISU” lipsește: nu e pe acest calculator și nici în proiect. Atașează-l din nou, apoi reia.",
         "Ceva nu a mers (E_DOCUMENT_MISSING)."},
        {"E_DUPLICATE_VALUE", "a" + us + "b",
         "Arhiva nu s-a scris: o valoare pe care MDLPA o cere unică se repetă în plan.", "Ceva nu a mers (E_DUPLICATE_VALUE)."},
        {"E_CANCELLED", "", "", ""},
        {"E_TEAMWORK_SEND_CANCELLED", "",
         "Nu s-a schimbat nimic: Archicad cere întâi trimiterea schimbărilor pe server.",
         "Documentul nu s-a atașat: Archicad cere întâi trimiterea schimbărilor pe server."},
        {"E_TEAMWORK_LOCKED", "", "Teamwork: rezervat de un coleg. Cere eliberarea, apoi reia.",
         "Teamwork: rezervat de un coleg. Cere eliberarea, apoi reia."},
        {"E_TEAMWORK_OFFLINE", "", "Teamwork: serverul nu răspunde. Intră online, apoi reia.",
         "Teamwork: serverul nu răspunde. Intră online, apoi reia."},
        {"E_TEAMWORK_FORBIDDEN", "", "Teamwork: nu ai drept de modificare. Cere-l administratorului.",
         "Teamwork: nu ai drept de modificare. Cere-l administratorului."},
        {"E_NOT_READY", "", "Planul n-are încă tip (pachet de reguli), deci nu poate fi verificat.", "Ceva nu a mers (E_NOT_READY)."},
        {"E_INVALID", "", "Datele planului nu sunt complete (județ, UAT, SIRUTA, data aprobării).",
         "Fișierul nu a putut fi atașat: trebuie să fie un PDF."},
        {"E_EXPORT_FAILED", "", "Nu am putut scrie arhiva (E_EXPORT_FAILED).", "Ceva nu a mers (E_EXPORT_FAILED)."},
        {"E_NOT_FOUND", "", "Documentul nu mai e în listă.", "Ceva nu a mers (E_NOT_FOUND)."},
        {"E_TOO_LARGE", "", "Ceva nu a mers (E_TOO_LARGE).",
         "PDF-ul are peste 100 MB, deci nu intră în proiect. Micșorează-l, apoi atașează-l din nou."},
        {"E_SAVE_FAILED", "", "Ceva nu a mers (E_SAVE_FAILED).", "Nu am putut salva documentul în proiect."},
        {"", "", "Ceva nu a mers (?).", "Ceva nu a mers (?)."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MesajEroarePredare(c.code, c.subiect), c.predare) << c.code;
        EXPECT_EQ(MesajAtasare(c.code), c.atasare) << c.code;
    }
    // Only the Teamwork texts follow the interface language.
    Limba::Seteaza(Limba::kEngleza);
    EXPECT_EQ(MesajEroarePredare("E_TEAMWORK_OFFLINE", ""), "Teamwork server does not respond. Go online, then try again.");
    EXPECT_EQ(MesajEroarePredare("E_NOT_FOUND", ""), "Documentul nu mai e în listă.");
    Limba::Seteaza(Limba::kRomana);
}

}  // namespace
}  // namespace QV::Test::PredareTexte
