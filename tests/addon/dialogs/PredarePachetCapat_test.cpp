// "PredarePachet" over the host's command interface with the add-on's real routes, on a plan of the
// demo rule pack that has blockers: refused with "E_BLOCKED", the output folder chosen in the
// palette through the host's chooser, the package written by the palette's derogation; `unzip -t`
// checks the archive the product wrote.

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "acbridge/common/CommandRegistrar.hpp"
#include "addon/HostServices.hpp"
#include "addon/app/ComenziFereastra.hpp"
#include "addon/dialogs/CapatFixture.hpp"
#include "addon/dialogs/DerogareDialog.hpp"
#include "addon/dialogs/PredareDialog.hpp"
#include "addon/dialogs/PredareFluxuri.hpp"
#include "api/TestControl.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

namespace fs = std::filesystem;
using AcBridge::PredareDialog;

class PredarePachetCapat : public CapatFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CapatFixture::SetUp());
        AcBridge::PredareController::Starea() = AcBridge::StarePredare{};
        ASSERT_NO_FATAL_FAILURE(PlanDemo("2024-05-01"));
        ASSERT_TRUE(InregistreazaComenziFereastra(*runtime.services().commands, runtime.services()));
    }

    void TearDown() override {
        PredareDialog::Desfiinteaza();
        AcBridge::PredareController::Starea() = AcBridge::StarePredare{};
        CapatFixture::TearDown();
    }

    json PredarePachet() {
        auto r = host.loop().executeCommand("Quorvia", "PredarePachet", "{}");
        EXPECT_TRUE(r.has_value());
        return r ? json::parse(*r) : json();
    }
};

TEST_F(PredarePachetCapat, blockersAreRefusedByTheCommandAndThePalettesDerogationWritesTheArchive) {
    const json primul = PredarePachet();
    ASSERT_EQ(false, primul["ok"]) << primul.dump();
    // The demo plan has blockers: the call validates and refuses without asking for anything.
    ASSERT_EQ("E_BLOCKED", primul["error"]["code"]) << primul.dump();

    // The person chooses the folder in the palette.
    host.test().scriptFolderPick(out.path().string());
    ASSERT_TRUE(host.windows().fire({PredareDialog::RefId(), PredareDialog::kAlegeDosarul, "click", {}}));
    ASSERT_EQ(out.path().string(), AcBridge::PredareController::Starea().dosarIesire);

    // The result is current: refused again without a second validation; the palette's derogation
    // then writes the package.
    const json doilea = PredarePachet();
    ASSERT_EQ("E_BLOCKED", doilea["error"]["code"]) << doilea.dump();
    host.windows().scriptModal({Host::ModalStep::type(AcBridge::DerogareDialog::kMotiv, "predare de proba"),
                                Host::ModalStep::type(AcBridge::DerogareDialog::kAutor, "ana"),
                                Host::ModalStep::click(AcBridge::DerogareDialog::kPreda)});
    ASSERT_TRUE(host.windows().fire({PredareDialog::RefId(), PredareDialog::kPreda, "click", {}}));
    const fs::path arhiva = AcBridge::PredareController::Starea().ultimaArhiva;
    EXPECT_TRUE(AcBridge::PredareController::Starea().mesaj.starts_with("Gata, cu derogare: "))
        << AcBridge::PredareController::Starea().mesaj;
    ASSERT_FALSE(arhiva.empty());
    EXPECT_EQ(out.path(), arhiva.parent_path());
    EXPECT_EQ(0, ::QV::Test::runCommand("unzip -tq '" + arhiva.string() + "' > /dev/null"));
    EXPECT_TRUE(host.windows().takeModalFaults().empty());
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest
