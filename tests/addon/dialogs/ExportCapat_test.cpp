// The export palette over the add-on's real routes on a plan of the demo rule pack: the whole plan
// written once as a GeoPackage and once as a DXF into the folder chosen through the host's chooser,
// the palette's result line naming each file. `ogrinfo` and ezdxf read what the product wrote.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "addon/dialogs/CapatFixture.hpp"
#include "addon/dialogs/ExportDialog.hpp"
#include "api/TestControl.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

namespace fs = std::filesystem;
using AcBridge::ExportDialog;

class ExportCapat : public CapatFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CapatFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(PlanDemo());
    }

    void TearDown() override {
        ExportDialog::Desfiinteaza();
        CapatFixture::TearDown();
    }

    std::string stare() { return host.windows().item(ExportDialog::RefId(), ExportDialog::kStare)->text; }

    // Chooses the folder, presses the format's button and answers the file the result line names.
    fs::path scrie(std::int32_t buton) {
        host.test().scriptFolderPick(out.path().string());
        EXPECT_TRUE(host.windows().fire({ExportDialog::RefId(), buton, "click", {}}).has_value());
        const std::string prefix = "Salvat în ";
        const std::string sufix = "  (2 elemente)";
        const std::string linie = stare();
        EXPECT_TRUE(linie.starts_with(prefix) && linie.ends_with(sufix)) << linie;
        if (!linie.starts_with(prefix) || linie.size() < prefix.size() + sufix.size()) return {};
        return fs::path(linie.substr(prefix.size(), linie.size() - prefix.size() - sufix.size()));
    }
};

TEST_F(ExportCapat, theWholePlanIsWrittenInBothFormats) {
    AcBridge::ExportController::Run();
    ASSERT_TRUE(host.windows().window(ExportDialog::RefId())->visible);
    EXPECT_EQ(host.windows().item(ExportDialog::RefId(), ExportDialog::kDomeniu)->text,
              "Tot ce ai adus în proiect, nu doar selecția.");

    const fs::path gpkg = scrie(ExportDialog::kGpkg);
    ASSERT_EQ(".gpkg", gpkg.extension().string()) << gpkg;
    EXPECT_EQ(out.path(), gpkg.parent_path());
    std::string ogr;
    ASSERT_EQ(0, ::QV::Test::runCommand("ogrinfo -ro -so '" + gpkg.string() +
                                            "' PlanSpatial ZFPropusa | grep 'Feature Count'",
                                        &ogr))
        << ogr;
    EXPECT_EQ("Feature Count: 1\nFeature Count: 1\n", ogr);

    const fs::path dxf = scrie(ExportDialog::kDxf);
    ASSERT_EQ(".dxf", dxf.extension().string()) << dxf;
    EXPECT_EQ(out.path(), dxf.parent_path());
    std::string audit;
    ASSERT_EQ(0, ::QV::Test::runCommand(::QV::Test::systemPython() +
                                            " -c 'import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
                                            "a=d.audit(); print(len(a.errors), len(d.modelspace()) > 0)' '" +
                                            dxf.string() + "'",
                                        &audit));
    EXPECT_EQ("0 True\n", audit);

    // A cancelled chooser writes nothing more and says so.
    host.test().scriptFolderPick(std::nullopt);
    ASSERT_TRUE(host.windows().fire({ExportDialog::RefId(), ExportDialog::kDxf, "click", {}}).has_value());
    EXPECT_EQ("Nu am scris nimic: n-ai ales folderul.", stare());
    std::size_t fisiere = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(out.path())) ++fisiere;
    EXPECT_EQ(2u, fisiere);
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest
