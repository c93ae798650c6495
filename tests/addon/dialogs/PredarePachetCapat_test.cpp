// "PredarePachet" over the host's command interface with the add-on's real routes, on a plan of the
// demo rule pack that has blockers: refused with "E_BLOCKED", the output folder chosen in the
// palette through the host's chooser, the package written by the palette's derogation; `unzip -t`
// checks the archive the product wrote.

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "acbridge/common/CommandRegistrar.hpp"
#include "addon/Gazda.hpp"
#include "addon/HostServices.hpp"
#include "addon/app/ComenziFereastra.hpp"
#include "addon/dialogs/DerogareDialog.hpp"
#include "addon/dialogs/PredareDialog.hpp"
#include "addon/dialogs/PredareFluxuri.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/ui/RouterFixture.hpp"
#include "api/TestControl.hpp"
#include "core/Dosare.hpp"
#include "core/GeometryTestHelpers.hpp"
#include "store/WorkingStore.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

namespace fs = std::filesystem;
using AcBridge::PredareDialog;
using ::QV::Test::Geo::box;
using ::QV::Test::Geo::polygon;

class PredarePachetCapat : public RouterFixture {
protected:
    ::QV::Test::TempDir out;

    void SetUp() override {
        RouterFixture::SetUp();
        SeteazaGazda(&host);
        AcBridge::PredareController::Starea() = AcBridge::StarePredare{};
        const fs::path built = ::QV::Test::buildDir() / "src" / "rules" / "packs" / "rulepacks";
        ASSERT_TRUE(fs::is_directory(built / "quorvia-demo-puz")) << built;
        fs::create_directories(Dosare::Rulepacks());
        fs::copy(built, Dosare::Rulepacks(), fs::copy_options::recursive);
        Core::Model::ProjectPins p;
        p.projectGuid = Core::Uuid::random();
        p.rulepackId = "quorvia-demo-puz";
        ASSERT_TRUE(app->project().savePins(p).has_value());
        syncModel();
        Core::Model::AttributeMap a;
        a.set("Judet", std::string("CJ"));
        a.set("UAT", std::string("Cluj-Napoca"));
        a.set("SIRUTA", std::string("54975"));
        a.set("Data_aprob", std::string("2024-05-01"));
        ASSERT_TRUE(app->store().upsertFeature(
            Core::Model::Feature(Core::Uuid::random(), "PlanSpatial", polygon({box(0, 0, 20, 10)}), a, 1, {})));
        Core::Model::AttributeMap z;
        z.set("Cod_ZF", std::string("ZF01"));
        ASSERT_TRUE(app->store().upsertFeature(
            Core::Model::Feature(Core::Uuid::random(), "ZFPropusa", polygon({box(0, 0, 20, 10)}), z, 1, {})));
        ASSERT_TRUE(InregistreazaComenziFereastra(*runtime.services().commands, runtime.services()));
    }

    void TearDown() override {
        PredareDialog::Desfiinteaza();
        AcBridge::PredareController::Starea() = AcBridge::StarePredare{};
        SeteazaGazda(nullptr);
        RouterFixture::TearDown();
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
