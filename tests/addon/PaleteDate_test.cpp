// The export and urban indicators palettes as the add-on's start-up wires them: the menu, the
// toolbar and the host interface open the export palette; the indicators palette follows the
// host's selection and plan notifications, the selection through the runtime's executor; FreeData
// drops both windows and every entry point.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/AcHostPalettes.hpp"
#include "acbridge/common/detail/MainThreadExecutorImpl.hpp"
#include "acbridge/common/detail/ObserverHubImpl.hpp"
#include "acbridge/pane/EndpointPane.hpp"
#include "acbridge/pane/IPaletteHost.hpp"
#include "addon/AcRuntime.hpp"
#include "addon/Ferestre.hpp"
#include "addon/Meniuri.hpp"
#include "addon/ToolbarTinte.hpp"
#include "addon/dialogs/ExportDialog.hpp"
#include "addon/dialogs/IndicatoriDialog.hpp"
#include "AddOnFixture.hpp"
#include "core/Dosare.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon {
namespace {

using nlohmann::json;
using TestHelpers::AddOnTest;

class PaleteDateTest : public AddOnTest {
protected:
    std::vector<std::string> apeluri;

    void SetUp() override {
        AddOnTest::SetUp();
        std::filesystem::create_directories(Dosare::Radacina());
        ::QV::Test::writeFile(Dosare::Radacina() / "toolbar-intro.marker", "shown\n");
    }

    // Routes that answer what the palettes read, mounted after start-up.
    void ruteDeProba() {
        auto& pane = AcBridge::EndpointPane::instance();
        auto ok = [](json date) { return json{{"ok", true}, {"data", std::move(date)}}; };
        pane.registerEndpoint("getSelection", [this, ok](const json&) {
            apeluri.push_back("getSelection");
            return ok({{"features", json::array({1, 2})}});
        });
        pane.registerEndpoint("getIndicatoriPanou", [this, ok](const json&) {
            apeluri.push_back("getIndicatoriPanou");
            return ok({{"storyCount", 1}, {"zoneCount", 2}, {"parcela", {{"sursa", "s"}, {"suprafataMp", 100}}}});
        });
        pane.registerEndpoint("getParcelaSelectata", [this, ok](const json&) {
            apeluri.push_back("getParcelaSelectata");
            return ok({{"sursa", "s"}, {"suprafataMp", 200}});
        });
    }
    std::string text(std::int32_t ref, std::int32_t id) { return host->windows().item(ref, id).value_or(Host::UiItem{}).text; }
};

TEST_F(PaleteDateTest, theExportPaletteOpensFromTheMenuTheToolbarAndTheHostInterface) {
    ASSERT_EQ(0, start());
    ruteDeProba();
    const auto ref = AcBridge::ExportDialog::RefId();
    auto w = host->windows().window(ref);
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(1015u, w->flags);
    EXPECT_FALSE(w->visible);
    const std::vector<std::function<void()>> deschideri = {
        [&] {
            host->windows().chooseMenuItem(32514, 1);
            host->loop().runPending();
        },
        [] { AcBridge::TinteleToolbarului().exportPaleta(); },
        [] { AcBridge::Ferestre().exportRun(); },
    };
    for (const auto& deschide : deschideri) {
        (void)host->windows().show(ref, false);
        apeluri.clear();
        deschide();
        EXPECT_TRUE(host->windows().window(ref)->visible);
        EXPECT_EQ(apeluri, std::vector<std::string>{"getSelection"});
        EXPECT_TRUE(host->windows().item(ref, AcBridge::ExportDialog::kSelectia)->enabled);
    }
    ASSERT_EQ(0, FreeData());
    EXPECT_FALSE(AcBridge::Ferestre().exportRun);
    EXPECT_FALSE(AcBridge::TinteleToolbarului().exportPaleta);
    EXPECT_FALSE(host->windows().window(ref).has_value());
    EXPECT_EQ(nullptr, AcBridge::ExportDialog::Existenta());
}

TEST_F(PaleteDateTest, theIndicatorsPaletteFollowsTheHostsNotifications) {
    ASSERT_EQ(0, start());
    ruteDeProba();
    const auto ref = AcBridge::IndicatoriDialog::RefId();
    // Not registered at start-up; the menu command's action makes it.
    EXPECT_FALSE(host->windows().window(ref).has_value());
    ASSERT_EQ(0, MenuCommandHandler(32502));
    ASSERT_TRUE(host->windows().window(ref).has_value());
    EXPECT_TRUE(host->windows().window(ref)->visible);
    EXPECT_EQ(apeluri, std::vector<std::string>{"getIndicatoriPanou"});
    EXPECT_EQ(text(ref, AcBridge::IndicatoriDialog::kStare), "Citit din 1 nivel și 2 zone.");

    // A selection change reaches the palette only through the executor.
    const AcBridge::HostServices& s = Runtime()->services();
    auto* hub = static_cast<AcBridge::detail::ObserverHubImpl*>(s.observers);
    EXPECT_EQ(0, hub->onSelection());
    EXPECT_EQ(apeluri.size(), 1u);
    EXPECT_LE(1u, Runtime()->executor().queued());
    Runtime()->executor().drain();
    EXPECT_EQ(apeluri.back(), "getParcelaSelectata");
    EXPECT_EQ(text(ref, AcBridge::IndicatoriDialog::kParcela), "Parcela selectată are 200,00 m².");
    EXPECT_EQ(text(ref, AcBridge::IndicatoriDialog::kStare), "Citit din 1 nivel și 2 zone. Altă parcelă, apasă Recalculează.");

    // The plan's change at once.
    s.palettes->notifyPlanChanged();
    EXPECT_EQ(text(ref, AcBridge::IndicatoriDialog::kStare),
              "Citit din 1 nivel și 2 zone. Planul s-a schimbat, apasă Recalculează.");

    // A task posted just before shutdown is dropped with the runtime; later ones are not posted.
    EXPECT_EQ(0, hub->onSelection());
    apeluri.clear();
    ASSERT_EQ(0, FreeData());
    EXPECT_FALSE(host->windows().window(ref).has_value());
    EXPECT_EQ(nullptr, AcBridge::IndicatoriDialog::Existenta());
    AcBridge::IndicatoriController::SelectiaSaSchimbat();
    host->loop().runPending();
    EXPECT_TRUE(apeluri.empty());
}

}  // namespace
}  // namespace QV::Addon
