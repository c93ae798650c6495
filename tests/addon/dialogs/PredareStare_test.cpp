// What the hand-over palette shows in each state of the plan, the busy state, which lists a render
// refills, the output folder of a project, and the locality question of this build.

#include <gtest/gtest.h>

#include "addon/dialogs/CereLocalitatea.hpp"
#include "addon/dialogs/PredareStare.hpp"
#include "core/Limba.hpp"

namespace QV::Test::PredareStare {
namespace {

using namespace QV::AcBridge;
using namespace QV::AcBridge::PredareController;

constexpr const char* kNimic = "";
constexpr const char* kCifreVechi = "Cifrele sunt de la ultima verificare, iar planul s-a schimbat de atunci.";

Stare cuPachet() {
    Stare s;
    s.hasRulepack = true;
    s.planType = "PUZ";
    s.uat = "Exemplu";
    s.judet = "CJ";
    s.siruta = "12345";
    s.notaArii = "nota ariilor";
    return s;
}

StareVerificare verificata(bool verde, std::int64_t blocante, std::size_t randuri) {
    StareVerificare v;
    v.citit = true;
    v.green = verde;
    v.blockerCount = blocante;
    v.warningCount = 2;
    for (std::size_t i = 0; i < randuri; ++i) v.randuri.push_back({std::to_string(i + 1), "R", "m", ""});
    return v;
}

TEST(PredareStare, eachStateOfThePlanShowsItsTextsAndButtons) {
    struct Caz {
        const char* nume;
        Stare stare;
        const char* titlu;
        const char* nota1;
        bool alegeLocalitatea;
        bool poateVerifica;
        const char* eticheta;
        bool poatePreda;
        bool randuri;
        const char* notaVerificare;
    };
    Stare faraPachet = cuPachet();
    faraPachet.hasRulepack = false;
    faraPachet.verificare = verificata(false, 3, 2);  // held results show nothing without a type
    Stare faraLocalitate = cuPachet();
    faraLocalitate.uat.clear();
    faraLocalitate.siruta.clear();
    Stare doarUat = cuPachet();
    doarUat.siruta.clear();
    Stare verdeLaZi = cuPachet();
    verdeLaZi.verificare = verificata(true, 0, 0);
    verdeLaZi.verificareLaZi = true;
    Stare verdeVechi = verdeLaZi;
    verdeVechi.verificareLaZi = false;
    Stare blocanteLaZi = cuPachet();
    blocanteLaZi.verificare = verificata(false, 3, 2);
    blocanteLaZi.verificareLaZi = true;
    Stare blocanteVechi = blocanteLaZi;
    blocanteVechi.verificareLaZi = false;
    Stare blocanteFaraRanduri = blocanteLaZi;
    blocanteFaraRanduri.verificare.randuri.clear();

    const Caz cazuri[] = {
        {"no rule pack", faraPachet, kNimic, "Planul n-are încă tip, deci nu poate fi nici verificat, nici predat.", false, false,
         "Predă pachetul", false, false, "nota ariilor"},
        {"no locality", faraLocalitate, "Nu s-a verificat încă. Apasă Verifică.",
         "Planul nu spune pe ce localitate lucrezi, iar numele pachetului se face din județ, UAT și SIRUTA.", true, true,
         "Predă pachetul", true, false, "nota ariilor"},
        {"UAT without SIRUTA", doarUat, "Nu s-a verificat încă. Apasă Verifică.", kNimic, false, true, "Predă pachetul", true,
         false, "nota ariilor"},
        {"never validated", cuPachet(), "Nu s-a verificat încă. Apasă Verifică.", kNimic, false, true, "Predă pachetul", true,
         false, "nota ariilor"},
        {"green, current", verdeLaZi, "Planul trece verificarea.", kNimic, false, true, "Predă pachetul", true, false,
         "nota ariilor"},
        {"green, changed since", verdeVechi, "Planul trecea verificarea, dar s-a schimbat de atunci: verifică din nou.", kNimic,
         false, true, "Predă pachetul", true, false, "nota ariilor"},
        {"blockers, current", blocanteLaZi, "3 lucruri opresc predarea.", kNimic, false, true, "Predă cu derogare...", true,
         true, "nota ariilor"},
        {"blockers, changed since", blocanteVechi, "3 lucruri opresc predarea.", kNimic, false, true, "Predă pachetul", true,
         true, kCifreVechi},
        {"blockers without rows", blocanteFaraRanduri, "3 lucruri opresc predarea.", kNimic, false, true,
         "Predă cu derogare...", true, false, "nota ariilor"},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.nume);
        const VederePredare v = CompuneVederea(c.stare);
        EXPECT_EQ(v.titluVerificare, c.titlu);
        EXPECT_EQ(v.nota1, c.nota1);
        EXPECT_EQ(v.arataAlegeLocalitatea, c.alegeLocalitatea);
        EXPECT_EQ(v.poateVerifica, c.poateVerifica);
        EXPECT_EQ(v.etichetaPreda, c.eticheta);
        EXPECT_EQ(v.poatePreda, c.poatePreda);
        EXPECT_EQ(v.arataRandurile, c.randuri);
        EXPECT_EQ(v.notaVerificare, c.notaVerificare);
        EXPECT_TRUE(v.arataPachetul && v.arataBilant && v.poateBilant && v.poateAdauga && v.poateAlegeDosarul);
        if (c.stare.hasRulepack) {
            EXPECT_EQ(v.nota2, "");
            EXPECT_EQ(v.detaliuVerificare, c.stare.verificare.citit ? "2 avertismente, care nu opresc predarea." : "");
        } else {
            EXPECT_EQ(v.nota2, "Tipul se alege în \"Spune ce e...\", la prima zonă scrisă.");
            EXPECT_EQ(v.detaliuVerificare, "");
        }
    }
}

TEST(PredareStare, busyDisablesEveryActionButTheVisibilityRules) {
    Stare s = cuPachet();
    s.verificare = verificata(false, 1, 1);
    s.verificareLaZi = true;
    s.uat.clear();
    s.siruta.clear();
    s.documente = {{"4_Avize_acorduri", "L", "Aviz", "/a.pdf", true}};
    s.coduriFaraRand = {{"L1", false, "L", "Zonă funcțională", "u1"}};
    s.ultimaArhiva = "/o/p.zip";
    const VederePredare liber = CompuneVederea(s);
    EXPECT_TRUE(liber.poateVerifica && liber.poatePreda && liber.poateBilant && liber.poateAlegeDosarul &&
                liber.poateAdauga && liber.poateScoate && liber.poateCompleta);
    s.ocupat = true;
    const VederePredare ocupat = CompuneVederea(s);
    EXPECT_FALSE(ocupat.poateVerifica || ocupat.poatePreda || ocupat.poateBilant || ocupat.poateAlegeDosarul ||
                 ocupat.poateAdauga || ocupat.poateScoate || ocupat.poateCompleta);
    EXPECT_TRUE(ocupat.arataAlegeLocalitatea && ocupat.arataDeschideDosarul && ocupat.arataBilant);
    EXPECT_EQ(ocupat.etichetaPreda, "Predă cu derogare...");
}

TEST(PredareStare, attachmentsRegulationRowsAndFolderLines) {
    Stare s;  // no rule pack: the attachments area still works
    s.documente = {{"1_Studii_fundamentare", "", "Studiu", "/s.pdf", true}, {"", "", "Fără dosar", "/x.pdf", false}};
    s.sloturiObligatorii = 4;
    s.sloturiCompletate = 1;
    s.dosarAles = "4_Avize_acorduri";
    VederePredare v = CompuneVederea(s);
    EXPECT_EQ(v.documenteDeScos, (std::vector<bool>{true, false}));
    EXPECT_TRUE(v.poateScoate && v.poateAdauga && v.poateBilant);
    EXPECT_FALSE(v.poateVerifica || v.poatePreda);
    EXPECT_TRUE(v.arataCategoria);
    EXPECT_EQ(v.titluDocumente, "Documente: obligatorii 1 din 4");
    EXPECT_EQ(v.notaDocumente, "Un dosar fără document nu oprește predarea, dar se vede în raportul din arhivă.");
    EXPECT_EQ(v.textDosar, "Unde: alege folderul în care se scrie arhiva.");
    EXPECT_EQ(v.antet, "Plan");
    EXPECT_FALSE(v.arataDeschideDosarul);
    EXPECT_EQ(v.textRegulament, "");  // not without a rule pack

    s.dosarAles = "3_Piese_desenate";
    s.documente.clear();
    s.dosarIesire = "/o";
    s.mesaj = "Gata: /o/p.zip";
    v = CompuneVederea(s);
    EXPECT_FALSE(v.arataCategoria || v.poateScoate);
    EXPECT_EQ(v.textDosar, "Unde: /o");
    EXPECT_EQ(v.mesaj, "Gata: /o/p.zip");

    Stare r = cuPachet();
    r.coduriFaraRand = {{"L1", false, "", "Zonă funcțională", "u1"}, {"M2", true, "", "Subzonă funcțională", "u2"}};
    v = CompuneVederea(r);
    EXPECT_EQ(v.textRegulament, "2 coduri din plan nu au rând de regulament.");
    EXPECT_FALSE(v.poateCompleta);  // without a type the PUG can fill none of them
    r.coduriFaraRand[1].tip = "M";
    EXPECT_TRUE(CompuneVederea(r).poateCompleta);
}

TEST(PredareStare, renderRefillsListsOnlyWhenForcedOrChanged) {
    Stare s = cuPachet();
    s.verificare = verificata(false, 1, 1);
    s.documente = {{"2_Piese_scrise", "", "Memoriu", "/m.pdf", true}};
    s.reumple = true;

    Afisare a = PregatesteAfisarea(s);  // right after opening: both lists, even if nothing changed
    ASSERT_TRUE(a.randuri && a.documente);
    EXPECT_EQ(*a.documente, s.documente);
    EXPECT_FALSE(s.reumple);

    a = PregatesteAfisarea(s);  // unchanged: the selected rows stay
    EXPECT_FALSE(a.randuri || a.documente);
    EXPECT_EQ(a.vedere, CompuneVederea(s));

    s.documente.push_back({"4_Avize_acorduri", "C", "Aviz", "/a.pdf", true});
    a = PregatesteAfisarea(s);
    EXPECT_FALSE(a.randuri);
    ASSERT_TRUE(a.documente);
    EXPECT_EQ(a.documente->size(), 2u);

    s.documente[1].available = false;  // any field of any attachment counts
    EXPECT_TRUE(PregatesteAfisarea(s).documente);
    s.verificare.randuri[0].explicatie = "altfel";
    a = PregatesteAfisarea(s);
    EXPECT_TRUE(a.randuri);
    EXPECT_FALSE(a.documente);
    s.verificare.randuri.clear();
    a = PregatesteAfisarea(s);
    ASSERT_TRUE(a.randuri);
    EXPECT_TRUE(a.randuri->empty());
}

TEST(PredareStare, outputFolderBelongsToTheValidatedProject) {
    Stare s;
    s.dosarIesire = "/o";
    EXPECT_EQ(DosarulPentru(s, "oricare"), "/o");
    s.proiectVerificat = "p1";
    EXPECT_EQ(DosarulPentru(s, "p1"), "/o");
    EXPECT_EQ(DosarulPentru(s, "p2"), "");
}

// Until the locality window is built, the question says where the user sets the locality instead.
TEST(CereLocalitatea, answersWhereToSetTheLocalityUntilScripted) {
    Limba::Seteaza(Limba::kRomana);
    RezultatLocalitate r = CereLocalitatea("ca să poți preda");
    EXPECT_FALSE(r.ok || r.cancelled);
    EXPECT_EQ(r.message, "Planul n-are localitate: completează județul, UAT-ul și SIRUTA în atributele limitei planului, apoi reia.");
    Limba::Seteaza(Limba::kEngleza);
    EXPECT_EQ(CereLocalitatea("so you can export").message,
              "The plan has no locality: fill in the county, the UAT and the SIRUTA code in the attributes of the plan limit, then try again.");
    Limba::Seteaza(Limba::kRomana);

    std::string intrebat;
    PuneIntrebareaLocalitatii([&](std::string_view motiv) {
        intrebat = motiv;
        return RezultatLocalitate{false, true, ""};
    });
    r = CereLocalitatea("ca să poți importa");
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(intrebat, "ca să poți importa");
    PuneIntrebareaLocalitatii({});
    EXPECT_EQ(CereLocalitatea("x").message, "Planul n-are localitate: completează județul, UAT-ul și SIRUTA în atributele limitei planului, apoi reia.");
}

}  // namespace
}  // namespace QV::Test::PredareStare
