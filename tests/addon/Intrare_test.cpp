#include "addon/Intrare.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/AcHostPalettes.hpp"
#include "acbridge/common/detail/MainThreadExecutorImpl.hpp"
#include "acbridge/pane/EndpointPane.hpp"
#include "addon/app/AddOnDelegateImpl.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/AcRuntime.hpp"
#include "addon/Ferestre.hpp"
#include "addon/Legatura.hpp"
#include "addon/Meniuri.hpp"
#include "addon/PaletaToolbar.hpp"
#include "addon/Palete.hpp"
#include "addon/TabelUnelte.hpp"
#include "addon/ToolbarTinte.hpp"
#include "addon/dialogs/ImportDialog.hpp"
#include "AddOnFixture.hpp"
#include "core/Dosare.hpp"
#include "core/Setari.hpp"

namespace QV::Addon {
namespace {

using TestHelpers::AddOnTest;

std::vector<std::int32_t> refIds(std::initializer_list<const IdentitateFereastra*> windows) {
    std::vector<std::int32_t> out;
    for (const auto* w : windows) out.push_back(RefIdFereastra(w->guid));
    return out;
}

// A delegate that does what the real one does first (take the saved language) and then answers
// what the test asks.
class FakeDelegate final : public AcBridge::IAddOnDelegate {
public:
    explicit FakeDelegate(bool fail) : fail_(fail) {}
    Core::Status initialize(const AcBridge::HostServices&) override {
        Limba::Seteaza(Setari::LimbaSalvata() ? Limba::kEngleza : Limba::kRomana);
        if (fail_) return Core::fail(Core::ErrorCode::State, "application could not be built", "test");
        return {};
    }
    void mount(AcBridge::IBrowserPane&) override {}
    void shutdown() override {}

private:
    bool fail_;
};

TEST_F(AddOnTest, entriesRegisterMenusWindowsAndCommandsAndFreeDataDropsTheWindows) {
    QvAddOnEnvironment env{};
    ASSERT_EQ(2, CheckEnvironment(&env));
    EXPECT_STREQ("Quorvia", env.name);
    EXPECT_EQ(0, std::string(env.description).find("Mediu de creare a documentatiilor de urbanism"));

    ASSERT_EQ(0, RegisterInterface());
    std::vector<std::int32_t> build(MeniurileBuildului().begin(), MeniurileBuildului().end());
    std::sort(build.begin(), build.end());
    EXPECT_EQ(build, host->windows().menus());
    EXPECT_EQ("Adu parcela...", menuText(32503));

    ASSERT_EQ(0, Initialize());
    using namespace Fereastra;
    EXPECT_EQ(refIds({&QVPalette, &QVToolbarPalette, &QVSurfacePalette, &ParcelaDialog, &ExportDialog, &ImportDialog,
                      &RaportDialog, &SpuneDialog, &PredareDialog, &TraseuDialog, &ProfilFereastra,
                      &TraseuPaletaMicaDialog, &GhidDialog, &GhidBulaDialog, &RandareDialog, &AsistentDialog,
                      &ZoneLiniiDialog, &SemnareDialog}),
              host->windows().windows());
    for (const auto& [w, flags] : {std::pair{&QVPalette, 1015u}, {&SpuneDialog, 499u}, {&GhidBulaDialog, 1u}}) {
        auto window = host->windows().window(RefIdFereastra(w->guid));
        ASSERT_TRUE(window.has_value()) << w->nume;
        EXPECT_EQ(flags, window->flags) << w->nume;
    }
    EXPECT_TRUE(host->loop().hasCommand("Quorvia", "AsistentCine"));
    EXPECT_TRUE(host->loop().hasCommand("Quorvia", "FilmCadre"));
    EXPECT_TRUE(AcBridge::QVPalette::HasMountHook());

    ASSERT_NE(nullptr, Runtime());
    const auto& s = Runtime()->services();
    for (const void* p : {static_cast<const void*>(s.host), static_cast<const void*>(s.elements),
                          static_cast<const void*>(s.observers), static_cast<const void*>(s.geoRef),
                          static_cast<const void*>(s.palettes), static_cast<const void*>(s.attributes),
                          static_cast<const void*>(s.addOnObjects), static_cast<const void*>(s.propertyWriter),
                          static_cast<const void*>(s.propertyReader), static_cast<const void*>(s.inventory),
                          static_cast<const void*>(s.editor), static_cast<const void*>(s.commands),
                          static_cast<const void*>(s.processes), static_cast<const void*>(s.mainThread),
                          static_cast<const void*>(s.httpClient)})
        EXPECT_NE(nullptr, p);
    EXPECT_EQ(&AcBridge::ImportAsistentImpl::Instanta(), s.importAsistent);

    ASSERT_EQ(0, FreeData());
    EXPECT_TRUE(host->windows().windows().empty());
    EXPECT_EQ(nullptr, Runtime());
}

TEST_F(AddOnTest, theWakeServiceDrainsTheRuntimesQueueOnlyWhileItExists) {
    ASSERT_EQ(0, start());
    bool ran = false;
    Runtime()->executor().post([&] { ran = true; });
    host->loop().runPending();
    EXPECT_TRUE(ran);

    ASSERT_EQ(0, FreeData());
    EXPECT_EQ(0, ModulCommandHandler(0));
}

TEST_F(AddOnTest, asistentCineAnswersOneFingerprintOfThirtyTwoHexDigits) {
    ASSERT_EQ(0, start());
    const std::string& f = AmprentaInstantei();
    ASSERT_EQ(32u, f.size());
    EXPECT_EQ(std::string::npos, f.find_first_not_of("0123456789abcdef"));
    auto a = host->loop().executeCommand("Quorvia", "AsistentCine", "{}");
    auto b = host->loop().executeCommand("Quorvia", "AsistentCine", "{}");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_NE(std::string::npos, a->find(f));
}

TEST_F(AddOnTest, toolbarIntroductionIsShownOnlyWhenTheMarkerIsMissing) {
    struct Case {
        const char* name;
        int marker;   // 0 missing, 1 a file, 2 a folder
        bool shown;
    };
    const Case cases[] = {{"first start", 0, true}, {"marker file", 1, false}, {"marker folder", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::QV::Test::TempDir dir;
        ::QV::Test::ScopedEnv env("QV_DATA_ROOT", dir.path().string());
        const auto marker = Dosare::Radacina() / "toolbar-intro.marker";
        std::filesystem::create_directories(marker.parent_path());
        if (c.marker == 1) ::QV::Test::writeFile(marker, "old\n");
        if (c.marker == 2) std::filesystem::create_directories(marker);

        host = std::make_unique<Host::Host>();
        SeteazaGazda(host.get());
        ASSERT_EQ(0, start());
        host->loop().runPending();
        auto toolbar = host->windows().window(RefIdFereastra(Fereastra::QVToolbarPalette.guid));
        ASSERT_TRUE(toolbar.has_value());
        EXPECT_EQ(c.shown, toolbar->visible);
        EXPECT_EQ(c.shown ? 2u : 0u, host->windows().menuItemFlags(32500, 1).value_or(99));
        if (c.marker == 0) {
            EXPECT_EQ("shown\n", ::QV::Test::readText(marker));
        } else if (c.marker == 1) {
            EXPECT_EQ("old\n", ::QV::Test::readText(marker));
        }
        ASSERT_EQ(0, FreeData());
    }
}

TEST_F(AddOnTest, startUpMenusFollowTheSavedLanguageEvenWhenTheDelegateFails) {
    struct Case {
        const char* name;
        bool english;
        bool delegateFails;
        std::int32_t answer;
    };
    const Case cases[] = {
        {"romanian", false, false, 0},
        {"english", true, false, 0},
        {"english, delegate fails after setting it", true, true, Host::kErrGeneral},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = std::make_unique<Host::Host>();
        SeteazaGazda(host.get());
        Limba::Seteaza(Limba::kRomana);
        ASSERT_TRUE(Setari::ScrieLimba(c.english ? Limba::kEngleza : Limba::kRomana));
        SeteazaFabricaDelegat([fail = c.delegateFails] { return std::make_unique<FakeDelegate>(fail); });

        EXPECT_EQ(c.answer, start());
        EXPECT_EQ(c.english ? "Bring the parcel..." : "Adu parcela...", menuText(32503));
        EXPECT_EQ(c.english ? "Interfață în română" : "Interface in English", menuText(32520));
        ASSERT_EQ(0, FreeData());
    }
}

TEST_F(AddOnTest, languageItemSwitchesBackAndForthAndSavesTheChoice) {
    ASSERT_EQ(0, start());
    host->windows().chooseMenuItem(32520, 1);
    host->loop().runPending();
    EXPECT_EQ(Limba::kEngleza, Limba::Curenta());
    EXPECT_TRUE(Setari::LimbaSalvata());
    EXPECT_EQ("Import file...", menuText(32511));
    EXPECT_EQ("Interfață în română", menuText(32520));

    host->windows().chooseMenuItem(32520, 1);
    host->loop().runPending();
    EXPECT_EQ(Limba::kRomana, Limba::Curenta());
    EXPECT_FALSE(Setari::LimbaSalvata());
    EXPECT_EQ("Import fisier...", menuText(32511));
    EXPECT_EQ("Interface in English", menuText(32520));
    ASSERT_EQ(2u, host->ui().alerts().size());
    EXPECT_NE(std::string::npos, host->ui().alerts()[0].find("The interface is now in English."));
    EXPECT_NE(std::string::npos, host->ui().alerts()[1].find("Interfața e acum în română."));
}

TEST_F(AddOnTest, toolbarMenuItemTogglesTheToolbarAndItsTick) {
    std::filesystem::create_directories(Dosare::Radacina());
    ::QV::Test::writeFile(Dosare::Radacina() / "toolbar-intro.marker", "shown\n");
    ASSERT_EQ(0, start());
    const auto ref = RefIdFereastra(Fereastra::QVToolbarPalette.guid);
    for (bool expected : {true, false}) {
        host->windows().chooseMenuItem(32500, 1);
        host->loop().runPending();
        EXPECT_EQ(expected, host->windows().window(ref)->visible);
        EXPECT_EQ(expected ? 2u : 0u, host->windows().menuItemFlags(32500, 1).value_or(99));
    }
}

// The menu item, the toolbar's target and the host interface open the import palette without a
// file; FreeData drops its window and both entry points.
TEST_F(AddOnTest, theImportPaletteOpensFromTheMenuTheToolbarAndTheHostInterface) {
    std::filesystem::create_directories(Dosare::Radacina());
    ::QV::Test::writeFile(Dosare::Radacina() / "toolbar-intro.marker", "shown\n");
    ASSERT_EQ(0, start());
    const auto ref = RefIdFereastra(Fereastra::ImportDialog.guid);
    const std::vector<std::function<void()>> deschideri = {
        [&] {
            host->windows().chooseMenuItem(32511, 1);
            host->loop().runPending();
        },
        [] { AcBridge::TinteleToolbarului().importFisier({}); },
        [] { AcBridge::Ferestre().importDeschideCuFisier(""); },
    };
    for (const auto& deschide : deschideri) {
        (void)host->windows().show(ref, false);
        deschide();
        auto w = host->windows().window(ref);
        ASSERT_TRUE(w.has_value());
        EXPECT_TRUE(w->visible);
        EXPECT_EQ(1015u, w->flags);
    }
    FreeData();
    EXPECT_FALSE(AcBridge::Ferestre().importDeschideCuFisier);
    EXPECT_FALSE(AcBridge::TinteleToolbarului().importFisier);
    EXPECT_FALSE(host->windows().window(ref).has_value());
}

// The host interface reaches the add-on's windows through the registry from start-up until
// FreeData; nothing of the library stays in it afterwards.
TEST_F(AddOnTest, theHostInterfaceOpensTheWindowsUntilFreeData) {
    std::filesystem::create_directories(Dosare::Radacina());
    ::QV::Test::writeFile(Dosare::Radacina() / "toolbar-intro.marker", "shown\n");
    ASSERT_EQ(0, start());
    auto& f = AcBridge::Ferestre();
    ASSERT_TRUE(f.toolbarOpen && f.paletaOpenAt && f.suprafataOpenAt && f.suprafataClose && f.toolbarSetMark);
    f.toolbarOpen();
    EXPECT_TRUE(host->windows().window(RefIdFereastra(Fereastra::QVToolbarPalette.guid))->visible);
    f.paletaOpenAt("#/validare");
    EXPECT_TRUE(host->windows().window(RefIdFereastra(Fereastra::QVPalette.guid))->visible);

    AcBridge::TinteleToolbarului().parcela = [] {};
    FreeData();
    EXPECT_FALSE(f.toolbarOpen || f.paletaOpenAt || f.suprafataOpenAt || f.toolbarSetStatus);
    EXPECT_FALSE(AcBridge::TinteleToolbarului().parcela);
}

TEST_F(AddOnTest, aRefusedMenuRegistrationEndsRegisterInterfaceBeforeTheService) {
    host->test().failNth("windows.registerMenu", 2, Host::kErrRefused);
    EXPECT_EQ(Host::kErrRefused, RegisterInterface());
    EXPECT_EQ(1u, host->windows().menus().size());  // the second call was refused
    EXPECT_TRUE(host->loop().wakeServices().empty());
}

TEST_F(AddOnTest, aRefusedWindowRegistrationEndsInitializeWithTheHostCode) {
    QvAddOnEnvironment env{};
    ASSERT_EQ(2, CheckEnvironment(&env));
    ASSERT_EQ(0, RegisterInterface());
    host->test().failNth("windows.register", 3, Host::kErrRefused);
    EXPECT_EQ(Host::kErrRefused, Initialize());
    EXPECT_EQ(nullptr, Runtime());
    EXPECT_EQ(0, FreeData());
    EXPECT_TRUE(host->windows().windows().empty());
}

TEST(AddOnBinding, recordNamesTheEntriesAndEntriesRefuseUntilTheHostArrives) {
    SeteazaGazda(nullptr);
    QvAddOnExports e{};
    CompleteazaExporturi(&e);
    EXPECT_EQ(0x1E0001u, e.apiVersion);
    EXPECT_EQ(30000, e.recordEnd);
    ASSERT_TRUE(e.checkEnvironment && e.registerInterface && e.initialize && e.freeData);
    QvAddOnEnvironment env{};
    EXPECT_EQ(0, e.checkEnvironment(&env));
    EXPECT_EQ(Host::kErrGeneral, e.registerInterface());
    EXPECT_EQ(Host::kErrGeneral, e.initialize());
    EXPECT_EQ(Host::kErrGeneral, e.freeData());
}

TEST(AddOnTools, isToolEnabledByWindowKind) {
    for (int kind = -2; kind <= 12; ++kind) EXPECT_EQ(kind >= 0 && kind <= 10, IsToolEnabled(kind)) << kind;
}

TEST(AddOnMenus, menuTextsByLanguage) {
    struct Case {
        std::int32_t menu;
        const char* ro;
        const char* en;
    };
    const Case cases[] = {{32500, "Unelte Quorvia", "Quorvia tools"},
                          {32517, "Ce nu merge?...", "Report a problem..."},
                          {32520, "Interface in English", "Interfață în română"},
                          {32515, "", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.ro, TextMeniu(c.menu, Limba::kRomana)) << c.menu;
        EXPECT_EQ(c.en, TextMeniu(c.menu, Limba::kEngleza)) << c.menu;
    }
}

}  // namespace
}  // namespace QV::Addon

namespace QV::Addon {
namespace {

// The native dialogs' endpoint pane follows the add-on's life: Initialize installs its hook, the
// first use mounts the application's routes, and FreeData empties it and clears the hook and the
// route-scene provider (both point into the library), so a second start mounts afresh.
using TestHelpers::AddOnTest;

TEST_F(AddOnTest, theEndpointPaneLivesFromInitializeToFreeData) {
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        host = std::make_unique<Host::Host>();
        SeteazaGazda(host.get());
        SeteazaFabricaDelegat([] { return CreateAddOnDelegate(); });
        ASSERT_EQ(0, start());
        EXPECT_TRUE(AcBridge::EndpointPane::HasMountHook());
        EXPECT_EQ(R"({"data":{"mode":"light"},"ok":true})",
                  AcBridge::EndpointPane::instance().call("getHostTheme", nlohmann::json::object()).dump());
        EXPECT_EQ(147u, AcBridge::EndpointPane::instance().size());
        Ui::SetRouteSceneProvider([] { return std::string(R"({"a":1})"); });

        ASSERT_EQ(0, FreeData());
        EXPECT_FALSE(AcBridge::EndpointPane::HasMountHook());
        EXPECT_FALSE(Ui::HasRouteSceneProvider());
        EXPECT_EQ("E_NO_ENDPOINT",
                  AcBridge::EndpointPane::instance().call("getHostTheme", nlohmann::json::object())["error"]["code"]);
        EXPECT_EQ(0u, AcBridge::EndpointPane::instance().size());
    }
}

}  // namespace
}  // namespace QV::Addon
