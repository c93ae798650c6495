// The hand-over controller driven through its palette: buttons clicked on the host's window,
// modal dialogs answered by scripts, endpoints answered by recording handlers.

#include "addon/dialogs/PredareFixture.hpp"

#include "addon/dialogs/DerogareDialog.hpp"

namespace QV::AcBridge::TestPredare {
namespace {

using D = PredareDialog;

class PredareControllerTest : public PredareTest {
protected:
    // A project validated green at the current cursor, with an output folder.
    void Verificat(bool verde, std::int64_t blocante = 0) {
        Ruta("runValidation", [this, verde, blocante](const json&) { return Validare(verde, blocante, cursor); });
        PredareController::Run();
        click(D::kVerifica);
    }
    void DosarAles(const std::string& dosar = "/tmp/predare") {
        Ruta("pickFolder", Bun({{"outputDir", dosar}}));
    }
    void ExportBun() {
        Ruta("exportPackage", Bun({{"export",
                                    {{"deliverableZip", "/tmp/predare/PUZ_CJ.zip"},
                                     {"attachedDocuments", 3},
                                     {"bilant", {{"csv", "/tmp/predare/bilant_teritorial.csv"}}},
                                     {"rosturiCifre", {{"gasite", 5}, {"inchise", 2}}}}}}));
    }
};

TEST_F(PredareControllerTest, aGreenCurrentResultWritesThePackageAtOnce) {
    ProiectCuTip();
    DosarAles();
    ExportBun();
    Verificat(true);
    ASSERT_EQ(1u, Apeluri("runValidation"));
    EXPECT_EQ("Planul trece verificarea.", text(D::kTitluVerificare));

    click(D::kPreda);
    EXPECT_EQ(1u, Apeluri("runValidation"));
    ASSERT_EQ(1u, Apeluri("exportPackage"));
    EXPECT_EQ(json({{"outputDir", "/tmp/predare"}}), Cereri("exportPackage")[0]);
    EXPECT_EQ(1u, Apeluri("pickFolder"));
    EXPECT_EQ("/tmp/predare/PUZ_CJ.zip", PredareController::Starea().ultimaArhiva);
    EXPECT_EQ("Gata: /tmp/predare/PUZ_CJ.zip (3 documente, bilanțul teritorial e alături, 2 din 5 rosturi închise)",
              PredareController::Starea().mesaj);
    EXPECT_TRUE(vizibil(D::kDeschideDosarul));
    auto ultimul = PredareController::UltimulPachet("p-1");
    ASSERT_TRUE(ultimul);
    EXPECT_EQ(7, ultimul->second);
    EXPECT_FALSE(PredareController::UltimulPachet("p-2"));
}

TEST_F(PredareControllerTest, aStaleResultIsValidatedOnceBeforeTheExport) {
    ProiectCuTip();
    DosarAles();
    ExportBun();
    Verificat(true);
    cursor = 9;   // the model changed since the run; the palette sees it when it comes to the front
    ASSERT_TRUE(win().fire({ref(), 0, "activate", {}}));
    EXPECT_EQ("Planul trecea verificarea, dar s-a schimbat de atunci: verifică din nou.", text(D::kTitluVerificare));
    click(D::kPreda);
    EXPECT_EQ(2u, Apeluri("runValidation"));
    EXPECT_EQ(1u, Apeluri("exportPackage"));
}

TEST_F(PredareControllerTest, aResultStaleAgainAtOnceEndsWithoutASecondValidation) {
    ProiectCuTip();
    DosarAles();
    ExportBun();
    // Every run answers a cursor the store has already left behind.
    Ruta("runValidation", [this](const json&) { return Validare(true, 0, cursor - 1); });
    PredareController::Run();
    click(D::kPreda);
    EXPECT_EQ(1u, Apeluri("runValidation"));
    EXPECT_EQ(0u, Apeluri("exportPackage"));
    EXPECT_EQ("Nu am scris nimic: planul s-a schimbat de la ultima verificare. Apasă Verifică și încearcă din nou.",
              PredareController::Starea().mesaj);
}

TEST_F(PredareControllerTest, blockersOfferTheDerogationWhichTheExportRequestCarries) {
    ProiectCuTip();
    DosarAles();
    ExportBun();
    Ruta("runValidation", [this](const json&) { return Validare(false, 2, cursor); });
    PredareController::Run();
    click(D::kPreda);
    EXPECT_EQ(1u, Apeluri("runValidation"));
    EXPECT_EQ(0u, Apeluri("exportPackage"));
    EXPECT_EQ("Nu am scris nimic. 2 lucruri opresc predarea. Poți preda cu derogare.", PredareController::Starea().mesaj);
    EXPECT_EQ("Predă cu derogare...", text(D::kPreda));
    EXPECT_TRUE(vizibil(D::kListaRanduri));
    EXPECT_EQ(2u, item(D::kListaRanduri).listItems.size());

    // The user gives up once, then derogates; the author is offered again next time.
    win().scriptModal({Host::ModalStep::key(Host::HotKey::Escape)});
    click(D::kPreda);
    EXPECT_EQ(0u, Apeluri("exportPackage"));
    win().scriptModal({Host::ModalStep::type(DerogareDialog::kMotiv, "  Aviz dat pe hârtie\n"),
                       Host::ModalStep::type(DerogareDialog::kAutor, " Ana Pop "),
                       Host::ModalStep::click(DerogareDialog::kPreda)});
    click(D::kPreda);
    ASSERT_EQ(1u, Apeluri("exportPackage"));
    EXPECT_EQ(json({{"outputDir", "/tmp/predare"}, {"override", {{"reason", "Aviz dat pe hârtie"}, {"user", "Ana Pop"}}}}),
              Cereri("exportPackage")[0]);
    EXPECT_EQ("Ana Pop", PredareController::Starea().autorDerogare);
    EXPECT_TRUE(PredareController::Starea().mesaj.starts_with("Gata, cu derogare: "));
    EXPECT_EQ(1u, Apeluri("runValidation"));
}

TEST_F(PredareControllerTest, withoutAFolderTheChooserIsAskedAndItsCancelSaysNothingWasWritten) {
    ProiectCuTip();
    ExportBun();
    Ruta("pickFolder", Esec("E_CANCELLED"));
    Verificat(true);
    click(D::kPreda);
    EXPECT_EQ(1u, Apeluri("pickFolder"));
    EXPECT_EQ(0u, Apeluri("exportPackage"));
    EXPECT_EQ("Nu am scris nimic: n-ai ales folderul. Apasă Alege... și predă din nou.", PredareController::Starea().mesaj);
    EXPECT_EQ("Unde: alege folderul în care se scrie arhiva.", text(D::kTextDosar));
    EXPECT_EQ(PredareController::Starea().mesaj, text(D::kMesaj1));
}

// "Alege..." says what came of the choice in every case; only a chosen folder changes where the
// archive goes.
TEST_F(PredareControllerTest, choosingTheFolderAlwaysEndsWithAMessageOrTheFolder) {
    ProiectCuTip();
    const struct {
        const char* caz;
        std::string inainte;   // the folder before the choice
        json raspuns;
        std::string dosar;     // after
        std::string mesaj;
    } cazuri[] = {
        {"chosen", "", Bun({{"outputDir", "/tmp/a"}}), "/tmp/a", ""},
        {"cancelled, none before", "", Esec("E_CANCELLED"), "", "N-ai ales niciun folder."},
        {"cancelled, one before", "/tmp/a", Esec("E_CANCELLED"), "/tmp/a", "N-ai ales alt folder: arhiva se scrie tot acolo."},
        {"an answer without a folder", "", Bun(json::object()), "", "N-ai ales niciun folder."},
        {"the chooser failed", "/tmp/a", Esec("E_NO_ENDPOINT"), "/tmp/a", "Ceva nu a mers (E_NO_ENDPOINT)."},
    };
    PredareController::Run();
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.caz);
        PredareController::Starea().dosarIesire = c.inainte;
        PredareController::Starea().mesaj = "vechi";
        Ruta("pickFolder", c.raspuns);
        click(D::kAlegeDosarul);
        EXPECT_EQ(c.dosar, PredareController::Starea().dosarIesire);
        EXPECT_EQ(c.mesaj, PredareController::Starea().mesaj);
        EXPECT_EQ(c.mesaj, text(D::kMesaj1));
    }
}

TEST_F(PredareControllerTest, exportFailuresShowTheirTexts) {
    const struct {
        json raspuns;
        const char* mesaj;
    } cazuri[] = {
        // The service found the green result stale.
        {Esec("E_BLOCKED"),
         "Nu am scris nimic: planul s-a schimbat de la ultima verificare. Apasă Verifică și încearcă din nou."},
        {Esec("E_DUPLICATE_VALUE", "RegulamentLocalUrbanism\x1f" "Cod\x1fL1\x1f" "3\x1f" "0"),
         "Arhiva nu s-a scris: MDLPA cere Cod unic în Regulament local, iar „L1” apare de 3 ori."},
        {Esec("E_DOCUMENT_MISSING", "Aviz ISU"),
         "Documentul „Aviz ISU” lipsește: nu e pe acest calculator și nici în proiect. Atașează-l din nou, apoi reia."},
        {Esec("E_EXPORT_FAILED"), "Nu am putut scrie arhiva (E_EXPORT_FAILED)."},
        {Esec("E_NO_ENDPOINT"), "Ceva nu a mers (E_NO_ENDPOINT)."},
    };
    for (const auto& c : cazuri) {
        TearDown();
        SetUp();
        ProiectCuTip();
        DosarAles();
        Ruta("exportPackage", c.raspuns);
        Verificat(true);
        click(D::kPreda);
        EXPECT_EQ(c.mesaj, PredareController::Starea().mesaj) << c.raspuns.dump();
        EXPECT_EQ("", PredareController::Starea().ultimaArhiva);
    }
}

// A failed "getProjectInfo" does not mean another project is open: the result, the folder and
// the last archive stay. An answer naming another project forgets them.
TEST_F(PredareControllerTest, aFailedProjectReadKeepsTheResultFolderAndArchive) {
    ProiectCuTip();
    DosarAles();
    ExportBun();
    Verificat(true);
    click(D::kPreda);
    ASSERT_EQ("/tmp/predare/PUZ_CJ.zip", PredareController::Starea().ultimaArhiva);

    Ruta("getProjectInfo", Esec("E_INTERNAL"));
    PredareController::Reimprospateaza(*PredareDialog::Instanta());
    const StarePredare& s = PredareController::Starea();
    EXPECT_TRUE(s.verificare.citit);
    EXPECT_EQ("/tmp/predare", s.dosarIesire);
    EXPECT_EQ("/tmp/predare/PUZ_CJ.zip", s.ultimaArhiva);
    EXPECT_EQ("p-1", s.proiectVerificat);

    // The same project answers again: the result is current again, nothing was lost.
    Ruta("getProjectInfo", [this](const json&) { return Bun(info); });
    PredareController::Reimprospateaza(*PredareDialog::Instanta());
    EXPECT_TRUE(s.verificareLaZi);
    EXPECT_EQ(4, PredareController::Stadiu());

    info["projectGuid"] = "p-2";
    PredareController::Reimprospateaza(*PredareDialog::Instanta());
    EXPECT_FALSE(s.verificare.citit);
    EXPECT_EQ("", s.dosarIesire);
    EXPECT_EQ("", s.ultimaArhiva);
    EXPECT_EQ(2, PredareController::Stadiu());
}

TEST_F(PredareControllerTest, withoutAValidationTheFolderCarriesOverToAnotherProject) {
    ProiectCuTip();
    DosarAles();
    PredareController::Run();
    click(D::kAlegeDosarul);
    ASSERT_EQ("/tmp/predare", PredareController::Starea().dosarIesire);
    info["projectGuid"] = "p-2";
    PredareController::Reimprospateaza(*PredareDialog::Instanta());
    EXPECT_EQ("/tmp/predare", PredareController::Starea().dosarIesire);
}

TEST_F(PredareControllerTest, aPlanWithoutTypeOrABusyControllerDoesNothingButRender) {
    ProiectCuTip();
    info["hasRulepack"] = false;
    PredareController::Run();
    apeluri.clear();
    EXPECT_FALSE(activ(D::kPreda));
    EXPECT_FALSE(activ(D::kVerifica));
    PredareController::Preda(*PredareDialog::Instanta());
    EXPECT_TRUE(apeluri.empty());
    EXPECT_EQ(0, PredareController::Stadiu());

    info["hasRulepack"] = true;
    PredareController::Reimprospateaza(*PredareDialog::Instanta());
    PredareController::Starea().ocupat = true;
    apeluri.clear();
    PredareController::Preda(*PredareDialog::Instanta());
    EXPECT_TRUE(apeluri.empty());
    EXPECT_EQ(0, PredareController::Stadiu());
}

TEST_F(PredareControllerTest, aPlanWithoutLocalityAsksOnceAndStopsWhenCancelled) {
    ProiectCuTip();
    info["uat"] = "";
    info["siruta"] = "";
    int cereri = 0;
    auto vechi = PuneIntrebareaLocalitatii([&](std::string_view) {
        ++cereri;
        return RezultatLocalitate{false, true, ""};
    });
    PredareController::Run();
    EXPECT_EQ(1, PredareController::Stadiu());
    EXPECT_TRUE(vizibil(D::kAlegeLocalitatea));
    click(D::kPreda);
    EXPECT_EQ(1, cereri);
    EXPECT_EQ(0u, Apeluri("runValidation"));
    // The window gave no reason: the palette still says why nothing was written.
    EXPECT_EQ("Nu am scris nimic: planul n-are localitate.", text(D::kMesaj1));

    // Chosen: the flow goes on with the validation.
    Ruta("runValidation", [this](const json&) { return Validare(false, 1, cursor); });
    PuneIntrebareaLocalitatii([&](std::string_view) {
        ++cereri;
        info["uat"] = "Exemplu";
        return RezultatLocalitate{true, false, ""};
    });
    click(D::kPreda);
    EXPECT_EQ(2, cereri);
    EXPECT_EQ(1u, Apeluri("runValidation"));
    PuneIntrebareaLocalitatii(std::move(vechi));
}

TEST_F(PredareControllerTest, attachingRefusesTheThirtyFirstAvizBeforeTheChooser) {
    ProiectCuTip();
    json lista = json::array();
    for (int i = 0; i < 30; ++i)
        lista.push_back({{"subfolder", "4_Avize_acorduri"}, {"category", "L"}, {"title", "Aviz " + std::to_string(i)}});
    Ruta("listAttachments", Bun({{"attachments", lista}}));
    Ruta("pickFile", Bun({{"path", "/tmp/a.pdf"}}));
    PredareController::Run();
    ASSERT_TRUE(win().fire({ref(), D::kDosar, "change", "4. Avize și acorduri"}));
    EXPECT_TRUE(vizibil(D::kCategorie));
    ASSERT_TRUE(win().fire({ref(), D::kTitlu, "change", "Aviz nou"}));
    click(D::kAdauga);
    EXPECT_EQ("Pachetul poate purta cel mult 30 de avize (regula 12).", PredareController::Starea().mesaj);
    EXPECT_EQ(0u, Apeluri("pickFile"));

    // In another folder the same count is no limit.
    ASSERT_TRUE(win().fire({ref(), D::kDosar, "change", "2. Piese scrise"}));
    EXPECT_FALSE(vizibil(D::kCategorie));
    Ruta("attachDocument", Bun());
    click(D::kAdauga);
    ASSERT_EQ(1u, Apeluri("attachDocument"));
    EXPECT_EQ(json({{"path", "/tmp/a.pdf"}, {"subfolder", "2_Piese_scrise"}, {"title", "Aviz nou"}, {"category", ""}}),
              Cereri("attachDocument")[0]);
    EXPECT_EQ("Adăugat în 2. Piese scrise: Aviz nou", PredareController::Starea().mesaj);
    EXPECT_EQ("", item(D::kTitlu).value);

    // A cancelled choice attaches nothing and says so; the title stays for the next try.
    ASSERT_TRUE(win().fire({ref(), D::kTitlu, "change", "Aviz ISU"}));
    Ruta("pickFile", Esec("E_CANCELLED"));
    click(D::kAdauga);
    EXPECT_EQ(1u, Apeluri("attachDocument"));
    EXPECT_EQ("Nu am atașat nimic: n-ai ales fișierul.", text(D::kMesaj1));
    EXPECT_EQ("Aviz ISU", item(D::kTitlu).value);
}

TEST_F(PredareControllerTest, removingNeedsASelectedRowThatMayGo) {
    ProiectCuTip();
    Ruta("listAttachments", Bun({{"attachments",
                                  {{{"subfolder", "2_Piese_scrise"}, {"title", "Memoriu"}, {"available", false}},
                                   {{"subfolder", ""}, {"title", "Fără dosar"}}}}}));
    Ruta("removeAttachment", Bun());
    PredareController::Run();
    EXPECT_EQ((std::vector<std::string>{"2. Piese scrise\tMemoriu (lipsește: atașează-l din nou)\t", "\tFără dosar\t"}),
              item(D::kListaDocumente).listItems);
    EXPECT_FALSE(activ(D::kScoate));
    PredareController::ScoateDocumentul(*PredareDialog::Instanta());
    EXPECT_EQ(0u, Apeluri("removeAttachment"));

    ASSERT_TRUE(win().fire({ref(), D::kListaDocumente, "change", "\tFără dosar\t"}));
    EXPECT_FALSE(activ(D::kScoate));
    ASSERT_TRUE(win().fire({ref(), D::kListaDocumente, "change", item(D::kListaDocumente).listItems[0]}));
    EXPECT_TRUE(activ(D::kScoate));
    click(D::kScoate);
    ASSERT_EQ(1u, Apeluri("removeAttachment"));
    EXPECT_EQ(json({{"index", 0}}), Cereri("removeAttachment")[0]);
    EXPECT_EQ("Scos din 2. Piese scrise: Memoriu", PredareController::Starea().mesaj);
}

TEST_F(PredareControllerTest, theGuideHandsOverAnywayInOneGo) {
    ProiectCuTip();
    DosarAles();
    ExportBun();
    Ruta("runValidation", [this](const json&) { return Validare(false, 1, cursor); });
    win().scriptModal({Host::ModalStep::type(DerogareDialog::kMotiv, "Motiv"),
                       Host::ModalStep::type(DerogareDialog::kAutor, "Autor"),
                       Host::ModalStep::click(DerogareDialog::kPreda)});
    PredareController::PredaDinGhid(true);
    EXPECT_EQ(1u, Apeluri("runValidation"));
    ASSERT_EQ(1u, Apeluri("exportPackage"));
    EXPECT_TRUE(Cereri("exportPackage")[0].contains("override"));
}

TEST_F(PredareControllerTest, theGuideWithoutAnywayStopsAtTheDerogationHint) {
    ProiectCuTip();
    Ruta("runValidation", [this](const json&) { return Validare(false, 1, cursor); });
    PredareController::PredaDinGhid(false);
    EXPECT_EQ(1u, Apeluri("runValidation"));
    EXPECT_EQ(0u, win().scriptedModalsPending());
    EXPECT_EQ("Nu am scris nimic. 1 lucru oprește predarea. Poți preda cu derogare.", PredareController::Starea().mesaj);
    EXPECT_EQ(3, PredareController::Stadiu());
}


// The plan's codes without a regulation row: read on every reload of a typed plan, written from the
// reference plan's figures of one zone per code, and read again afterwards.
class PredareRegulamentTest : public PredareControllerTest {
protected:
    json rlu = json::array();
    json zone = {{"type", "FeatureCollection"},
                 {"features",
                  {{{"type", "Feature"},
                    {"properties", {{"layer", "ZFPropusa"}, {"featureUuid", "u1"}, {"Cod_ZF", "L1"}, {"Tip_ZF", "L"}}}},
                   {{"type", "Feature"},
                    {"properties", {{"layer", "ZFPropusa"}, {"featureUuid", "u2"}, {"Cod_ZF", "M2"}}}}}}};

    void RanduriSiZone() {
        Ruta("listRegulationRows", [this](const json&) { return Bun({{"rlu", rlu}, {"rlud", json::array()}}); });
        Ruta("mapFeatures", [this](const json&) { return Bun(zone); });
    }
};

TEST_F(PredareRegulamentTest, codesAreReadOnlyForATypedPlanWhenBothAnswersAreGood) {
    ProiectCuTip();
    RanduriSiZone();
    PredareController::Run();
    EXPECT_EQ((std::vector<CodFaraRand>{{"L1", false, "L", "Zonă funcțională", "u1"},
                                        {"M2", false, "", "Zonă funcțională", "u2"}}),
              PredareController::Starea().coduriFaraRand);
    EXPECT_EQ("2 coduri din plan nu au rând de regulament.", text(D::kTextRegulament));
    EXPECT_TRUE(vizibil(D::kCompleteaza));
    EXPECT_TRUE(activ(D::kCompleteaza));

    Ruta("mapFeatures", Esec("E_INTERNAL"));
    PredareController::Reimprospateaza(*PredareDialog::Instanta());
    EXPECT_TRUE(PredareController::Starea().coduriFaraRand.empty());
    EXPECT_FALSE(vizibil(D::kCompleteaza));

    RanduriSiZone();
    info["hasRulepack"] = false;
    apeluri.clear();
    PredareController::Reimprospateaza(*PredareDialog::Instanta());
    EXPECT_EQ(0u, Apeluri("listRegulationRows"));
    EXPECT_EQ(0u, Apeluri("mapFeatures"));
    EXPECT_TRUE(PredareController::Starea().coduriFaraRand.empty());
}

TEST_F(PredareRegulamentTest, completingWritesTheTypedCodesWithTheirFiguresAndReadsThemAgain) {
    ProiectCuTip();
    RanduriSiZone();
    Ruta("utrPentruZona", Bun({{"utr", {{"cod_utr", "UTR 4"}, {"pot_baza_pct", 35}, {"cut_baza", 1.2}}}}));
    bool ocupatLaScriere = false;
    Ruta("createRegulationRow", [this, &ocupatLaScriere](const json& cerere) {
        ocupatLaScriere = PredareController::Starea().ocupat;
        rlu.push_back({{"cod", cerere["cod"]}});
        return Bun();
    });
    PredareController::Run();
    click(D::kCompleteaza);
    EXPECT_TRUE(ocupatLaScriere);
    EXPECT_EQ((std::vector<json>{{{"featureUuid", "u1"}}}), Cereri("utrPentruZona"));
    ASSERT_EQ(1u, Apeluri("createRegulationRow"));
    EXPECT_EQ(json::parse(R"({"cod":"L1","detailed":false,"attrs":{"Tip_zona":"Zonă funcțională","Tip_ZF_ZRS":"L",
        "Desc_ZF_ZRS":"L","POT":35,"CUT":1.2}})"),
              Cereri("createRegulationRow")[0]);
    const StarePredare& s = PredareController::Starea();
    EXPECT_FALSE(s.ocupat);
    EXPECT_EQ("Am scris 1 rând de regulament, nu se anulează cu Ctrl+Z. 1 cod nu are tip în plan, deci l-am sărit.",
              s.mesaj);
    // Read again: only the untyped code is left, which the reference plan cannot fill.
    ASSERT_EQ(1u, s.coduriFaraRand.size());
    EXPECT_EQ("M2", s.coduriFaraRand[0].cod);
    EXPECT_FALSE(activ(D::kCompleteaza));
}

TEST_F(PredareRegulamentTest, theFirstFailedWriteIsWhatTheMessageSays) {
    const struct {
        json raspuns;
        const char* mesaj;
    } cazuri[] = {
        {Esec("E_EXISTS"), "Ceva nu a mers (E_EXISTS)."},
        // A failure without a text of its own leaves the counts to speak.
        {Esec("E_CANCELLED"), "Niciun rând scris: 1 cod nu are tip în plan."},
        // No reference plan answered: the row is still written, without figures.
        {Bun(), "Am scris 1 rând de regulament, nu se anulează cu Ctrl+Z. 1 cod nu are tip în plan, deci l-am sărit. "
                "1 rând a rămas fără POT și CUT: PUG-ul nu are cifre acolo."},
    };
    for (const auto& c : cazuri) {
        TearDown();
        SetUp();
        ProiectCuTip();
        RanduriSiZone();
        Ruta("createRegulationRow", c.raspuns);
        PredareController::Run();
        click(D::kCompleteaza);
        EXPECT_EQ(1u, Apeluri("createRegulationRow"));
        EXPECT_EQ(c.mesaj, PredareController::Starea().mesaj) << c.raspuns.dump();
        EXPECT_FALSE(PredareController::Starea().ocupat);
    }
}

}  // namespace
}  // namespace QV::AcBridge::TestPredare
