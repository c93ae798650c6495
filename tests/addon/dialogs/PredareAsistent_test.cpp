// The hook behind "PredarePachet": one synchronous call that opens the palette, validates at most
// once and writes the package only when the plan passes and a folder is chosen.

#include "addon/dialogs/PredareFixture.hpp"

#include "addon/dialogs/PredareAsistent.hpp"

#include "acbridge/common/CommandRegistrar.hpp"
#include "addon/AcRuntime.hpp"
#include "addon/HostServices.hpp"
#include "addon/app/ComenziFereastra.hpp"

namespace QV::AcBridge::TestPredare {
namespace {

using D = PredareDialog;

class PredareAsistentTest : public PredareTest {
protected:
    json Executa() { return PredareAsistentImpl::Instanta().executa(json::object()); }
    static std::string Cod(const json& r) { return r.value("/error/code"_json_pointer, std::string()); }
    static std::string Mesaj(const json& r) { return r.value("/error/message"_json_pointer, std::string()); }
};

TEST_F(PredareAsistentTest, answersWhyThePackageWasNotWritten) {
    const std::string kFaraTip = "Planul n-are încă tip, deci nu poate fi nici verificat, nici predat. Tipul se alege "
                                 "în \"Spune ce e...\", la prima zonă scrisă.";
    const std::string kLocalitate =
        "Planul nu spune pe ce localitate lucrezi, iar numele pachetului se face din județ, UAT și SIRUTA. Alege-o în "
        "fereastra «Pachetul de predare» («Alege localitatea...»), apoi cere predarea din nou.";
    const std::string kDosar = "Planul trece verificarea. Alege întâi dosarul de predare în fereastra «Pachetul de "
                               "predare» («Alege...»), apoi cere predarea din nou.";
    const struct {
        const char* caz;
        json info;
        json validare;            // null: the route fails
        const char* cod;
        std::string mesaj;
        std::size_t validari;
    } cazuri[] = {
        // The rule pack is tested first, even without a locality.
        {"no pack", {{"projectGuid", "p-1"}}, Validare(true, 0, 7), "E_NO_PACK", kFaraTip, 0},
        {"no locality", {{"hasRulepack", true}, {"projectGuid", "p-1"}}, Validare(true, 0, 7), "E_LOCALITATE",
         kLocalitate, 0},
        {"blockers", {{"hasRulepack", true}, {"projectGuid", "p-1"}, {"uat", "Exemplu"}}, Validare(false, 2, 7),
         "E_BLOCKED",
         "Nu am scris nimic. 2 lucruri opresc predarea. Poți preda cu derogare. Derogarea se cere în fereastra «Pachetul "
         "de predare».",
         1},
        {"no folder", {{"hasRulepack", true}, {"projectGuid", "p-1"}, {"siruta", "12345"}}, Validare(true, 0, 7),
         "E_FOLDER", kDosar, 1},
        {"stale again", {{"hasRulepack", true}, {"projectGuid", "p-1"}, {"uat", "Exemplu"}}, Validare(true, 0, 6),
         "E_VERIFICARE",
         "Nu am scris nimic: planul s-a schimbat de la ultima verificare. Apasă Verifică și încearcă din nou.", 1},
        {"validation fails", {{"hasRulepack", true}, {"projectGuid", "p-1"}, {"uat", "Exemplu"}}, nullptr,
         "E_VERIFICARE", "Planul n-are încă tip (pachet de reguli), deci nu poate fi verificat.", 1},
    };
    for (const auto& c : cazuri) {
        TearDown();
        SetUp();
        ProiectCuTip();
        info = c.info;
        const json validare = c.validare;
        Ruta("runValidation", [validare](const json&) { return validare.is_null() ? Esec("E_NOT_READY") : validare; });
        const json r = Executa();
        EXPECT_EQ(c.cod, Cod(r)) << c.caz;
        EXPECT_EQ(c.mesaj, Mesaj(r)) << c.caz;
        EXPECT_EQ(c.validari, Apeluri("runValidation")) << c.caz;
        EXPECT_EQ(0u, Apeluri("exportPackage")) << c.caz;
        EXPECT_EQ(0u, Apeluri("pickFolder")) << c.caz;
        // The palette shows what the assistant is told.
        ASSERT_NE(nullptr, PredareDialog::Instanta()) << c.caz;
        EXPECT_TRUE(PredareDialog::Instanta()->Vizibila()) << c.caz;
    }
}

TEST_F(PredareAsistentTest, aStaleResultIsValidatedOnceAndThePackageWrittenInTheSameCall) {
    ProiectCuTip();
    Ruta("runValidation", [this](const json&) { return Validare(true, 0, cursor); });
    Ruta("pickFolder", Bun({{"outputDir", "/tmp/predare"}}));
    Ruta("exportPackage", Bun({{"export", {{"deliverableZip", "/tmp/predare/p.zip"}, {"attachedDocuments", 1}}}}));
    PredareController::Run();
    click(D::kAlegeDosarul);
    click(D::kVerifica);
    cursor = 8;
    apeluri.clear();

    const json r = Executa();
    EXPECT_EQ(json({{"ok", true},
                    {"data", {{"archive", "/tmp/predare/p.zip"}, {"folder", "/tmp/predare"},
                              {"message", "Gata: /tmp/predare/p.zip (1 document)"}}}}),
              r);
    EXPECT_EQ(1u, Apeluri("runValidation"));
    EXPECT_EQ(1u, Apeluri("exportPackage"));

    // Current and green now: the next call exports without validating.
    apeluri.clear();
    EXPECT_TRUE(Executa()["ok"].get<bool>());
    EXPECT_EQ(0u, Apeluri("runValidation"));

    Ruta("exportPackage", Esec("E_EXPORT_FAILED"));
    const json esec = Executa();
    EXPECT_EQ("E_EXPORT", Cod(esec));
    EXPECT_EQ("Nu am putut scrie arhiva (E_EXPORT_FAILED).", Mesaj(esec));
}

TEST_F(PredareAsistentTest, aCallDuringARunningFlowAnswersBusyAndLeavesItAlone) {
    ProiectCuTip();
    json raspuns;
    Ruta("runValidation", [&](const json&) {
        raspuns = Executa();   // the assistant asks while "Verifică" waits for its answer
        return Validare(true, 0, cursor);
    });
    PredareController::Run();
    click(D::kVerifica);
    EXPECT_EQ("E_BUSY", Cod(raspuns));
    EXPECT_EQ("Fereastra «Pachetul de predare» lucrează. Cere predarea din nou după ce se termină.", Mesaj(raspuns));
    EXPECT_EQ(1u, Apeluri("runValidation"));
    EXPECT_FALSE(PredareController::Starea().ocupat);
    EXPECT_EQ("Planul trece verificarea.", text(D::kTitluVerificare));
}

// The runtime hands the hook to the named command: "PredarePachet" over the host's command
// interface answers what the hook answers.
TEST_F(PredareAsistentTest, theNamedCommandReachesTheHookThroughTheRuntime) {
    Addon::AcRuntime runtime(*host);
    EXPECT_EQ(&PredareAsistentImpl::Instanta(), runtime.services().predareAsistent);
    ASSERT_TRUE(Addon::InregistreazaComenziFereastra(*runtime.services().commands, runtime.services()));
    ProiectCuTip();
    info = {{"projectGuid", "p-1"}};
    auto r = host->loop().executeCommand("Quorvia", "PredarePachet", R"({"ignorat":1})");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ("E_NO_PACK", Cod(json::parse(*r)));
    EXPECT_TRUE(PredareDialog::Instanta()->Vizibila());
}

}  // namespace
}  // namespace QV::AcBridge::TestPredare
