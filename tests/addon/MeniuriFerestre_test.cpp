// The add-on's windows as a user reaches them after start-up: each menu item's action opens its
// window, and the host's Window menu lists the palettes this build can open, under their titles,
// and opens each of them through its owner.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "addon/Ferestre.hpp"
#include "addon/Meniuri.hpp"
#include "addon/Palete.hpp"
#include "addon/dialogs/ExportDialog.hpp"
#include "addon/dialogs/ImportDialog.hpp"
#include "addon/dialogs/IndicatoriDialog.hpp"
#include "addon/dialogs/PredareDialog.hpp"
#include "addon/dialogs/RaportDialog.hpp"
#include "AddOnFixture.hpp"
#include "core/Dosare.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon {
namespace {

using TestHelpers::AddOnTest;

class MeniuriFerestreTest : public AddOnTest {
protected:
    void SetUp() override {
        AddOnTest::SetUp();
        // The first start would show the toolbar by itself.
        std::filesystem::create_directories(Dosare::Radacina());
        ::QV::Test::writeFile(Dosare::Radacina() / "toolbar-intro.marker", "shown\n");
    }

    static std::int32_t toolbar() { return RefIdFereastra(Fereastra::QVToolbarPalette.guid); }

    void hideAll() {
        for (std::int32_t ref : host->windows().windows()) (void)host->windows().show(ref, false);
    }
    std::set<std::int32_t> shown() const {
        std::set<std::int32_t> out;
        for (std::int32_t ref : host->windows().windows())
            if (auto w = host->windows().window(ref); w && w->created && w->visible) out.insert(ref);
        return out;
    }
};

TEST_F(MeniuriFerestreTest, eachMenuActionOpensItsWindowAndTheOthersOpenNothing) {
    ASSERT_EQ(0, start());
    const struct {
        std::int32_t meniu;
        std::set<std::int32_t> fereastra;   // what shows afterwards; none for the items not built
    } cazuri[] = {
        {32500, {toolbar()}},
        {32501, {AcBridge::PredareDialog::RefId()}},
        {32502, {AcBridge::IndicatoriDialog::RefId()}},
        {32506, {AcBridge::QVPalette::RefId()}},
        {32508, {AcBridge::QVPalette::RefId()}},
        {32509, {AcBridge::QVPalette::RefId()}},
        {32510, {AcBridge::QVPalette::RefId()}},
        {32511, {AcBridge::ImportDialog::RefId()}},
        {32512, {AcBridge::QVPalette::RefId()}},
        {32513, {AcBridge::QVPalette::RefId()}},
        {32514, {AcBridge::ExportDialog::RefId()}},
        {32517, {AcBridge::RaportDialog::RefId()}},
        // The parcel, zone identification, coordinate inventory, render, assistant and route
        // windows come with their features.
        {32503, {}},
        {32507, {}},
        {32516, {}},
        {32518, {}},
        {32519, {}},
        {32521, {}},
        {32499, {}},
        {32522, {}},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.meniu);
        hideAll();
        EXPECT_EQ(0, MenuCommandHandler(c.meniu));
        host->loop().runPending();
        EXPECT_EQ(c.fereastra, shown());
    }
    // The hand-over's item runs its controller, which filled the palette from the project.
    EXPECT_FALSE(host->windows().item(AcBridge::PredareDialog::RefId(), AcBridge::PredareDialog::kAntet)->text.empty());
}

TEST_F(MeniuriFerestreTest, theWindowMenuListsThePalettesThisBuildOpensAndOpensEach) {
    ASSERT_EQ(0, start());
    const struct {
        std::int32_t ref;
        const char* titlu;
        bool laMesaj;   // the open message alone opens it (the page palettes open at a route instead)
    } palete[] = {
        {AcBridge::QVPalette::RefId(), "Atribute Quorvia", false},
        {toolbar(), "Unelte Quorvia", true},
        {AcBridge::QVSurfacePalette::RefId(), "Quorvia", false},
        {AcBridge::ExportDialog::RefId(), "Export", true},
        {AcBridge::ImportDialog::RefId(), "Import fișier", true},
        {AcBridge::RaportDialog::RefId(), "Ce nu merge?", true},
        {AcBridge::PredareDialog::RefId(), "Pachetul de predare", true},
    };
    std::vector<std::pair<std::int32_t, std::string>> asteptat;
    for (const auto& p : palete) asteptat.emplace_back(p.ref, p.titlu);
    std::vector<std::pair<std::int32_t, std::string>> listat;
    for (const Host::WindowMenuEntry& e : host->windows().windowMenu()) listat.emplace_back(e.refId, e.title);
    EXPECT_EQ(asteptat, listat);

    for (const auto& p : palete) {
        SCOPED_TRACE(p.titlu);
        hideAll();
        auto r = host->windows().sendPaletteMessage(p.ref, Host::PaletteMessage::Open);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(p.laMesaj ? std::set<std::int32_t>{p.ref} : std::set<std::int32_t>{}, shown());

        hideAll();
        EXPECT_EQ(Host::Answer<bool>(true), host->windows().openFromWindowMenu(p.ref));
        EXPECT_EQ(std::set<std::int32_t>{p.ref}, shown());
    }
    // Opened again while it shows, a palette stays open.
    EXPECT_EQ(Host::Answer<bool>(true), host->windows().openFromWindowMenu(AcBridge::PredareDialog::RefId()));

    // The windows of features not built yet are registered, but not offered.
    for (const IdentitateFereastra* f : {&Fereastra::ParcelaDialog, &Fereastra::SpuneDialog, &Fereastra::GhidDialog,
                                         &Fereastra::RandareDialog, &Fereastra::SemnareDialog}) {
        const std::int32_t ref = RefIdFereastra(f->guid);
        EXPECT_TRUE(host->windows().window(ref).has_value()) << f->nume;
        EXPECT_EQ(Host::Answer<bool>(std::unexpected(Host::kErrBadIndex)), host->windows().openFromWindowMenu(ref))
            << f->nume;
    }

    // After a switch to English, the next start lists the bilingual palettes in English.
    EXPECT_EQ(0, MenuCommandHandler(32520));
    ASSERT_EQ(0, FreeData());
    host = std::make_unique<Host::Host>();
    SeteazaGazda(host.get());
    ASSERT_EQ(0, start());
    std::vector<std::string> titluri;
    for (const Host::WindowMenuEntry& e : host->windows().windowMenu()) titluri.push_back(e.title);
    EXPECT_EQ((std::vector<std::string>{"Atribute Quorvia", "Quorvia tools", "Quorvia", "Export", "Import file",
                                        "Report a problem", "Pachetul de predare"}),
              titluri);
}

}  // namespace
}  // namespace QV::Addon
