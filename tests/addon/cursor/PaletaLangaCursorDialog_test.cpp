#include "addon/cursor/PaletaLangaCursorDialog.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "addon/Ferestre.hpp"
#include "addon/Gazda.hpp"
#include "addon/scene/PictorPal.hpp"
#include "api/Drawing.hpp"
#include "api/Host.hpp"
#include "scene/SceneTestSupport.hpp"

namespace QV::AcBridge {
namespace {

using nlohmann::json;

// Painting goes through the host's fonts; their caches go at the end, for leak checks.
const auto* const kFontCaches = ::testing::AddGlobalTestEnvironment(new test::FontCaches);

// A palette 120 × 26 with three buttons 40 wide: "gata" (tooltip), "rampa" (no tooltip) and
// "paralel" (tooltip); an inactive "capac" lies over the right part of "gata"; a chip-like zone
// "eticheta" without `tinta` lies over "paralel".
class PaletaDeTest final : public PaletaLangaCursorDialog {
public:
    explicit PaletaDeTest(bool tasteRapide, std::unique_ptr<ISfatUrmarire> sfat = nullptr)
        : PaletaLangaCursorDialog(Addon::GuidFereastra(Addon::Fereastra::TraseuPaletaMicaDialog.guid), 26,
                                  tasteRapide, std::move(sfat)) {}

    struct Buton {
        std::string cheie;
        Dreptunghi r;
        bool activ = true;
        bool tinta = true;
        std::string sfat;
        std::string text;
    };

    std::vector<Buton> butoane{
        {"gata", {0, 0, 40, 26}, true, true, "Termină traseul", "Gata"},
        {"rampa", {40, 0, 40, 26}, true, true, "", "Urcă"},
        {"paralel", {80, 0, 40, 26}, true, true, "Paralel", "Par"},
        {"capac", {22, 0, 18, 26}, false, true, "", ""},
        {"eticheta", {90, 0, 20, 26}, true, false, "Nu se vede", ""},
    };
    float latime = 119.2f;
    float inaltime = 25.1f;
    bool deArata = true;
    bool raspunsTasta = true;
    int constructii = 0;
    std::vector<MouseGhid> mouseLaConstructie;
    std::vector<std::string> apasari;
    std::vector<std::int32_t> actiuni;

    using PaletaLangaCursorDialog::Mouse;

protected:
    ScenaPal ConstruiesteScena(const MouseGhid& mouse, const TemaPaleta& tema, const MasuraText& masura) override {
        ++constructii;
        mouseLaConstructie.push_back(mouse);
        ScenaPal s;
        s.latime = latime;
        s.inaltime = inaltime;
        PictorPal p(s, tema, masura, mouse);
        p.Umple({0, 0, latime, inaltime}, tema.suprafata, 0);
        for (const Buton& b : butoane) {
            if (!b.text.empty()) p.Text(b.r, b.text, FontPaleta::Mic, tema.text, 1);
            p.adaugaZona(b.cheie, b.r, b.activ, b.tinta);
            s.zone.back().sfat = b.sfat;
        }
        return s;
    }
    bool TrebuieAratata() override { return deArata; }
    void ZonaApasata(const std::string& cheie) override { apasari.push_back(cheie); }
    bool TastaRapida(std::int32_t actiune) override {
        actiuni.push_back(actiune);
        return raspunsTasta;
    }
    bool EsteApasata(std::string_view cheie) const override { return cheie == "rampa"; }
};

// A tooltip control that cannot be set up, as when adding the tracking tool fails.
class SfatRefuzat final : public ISfatUrmarire {
public:
    bool Exista() const override { return false; }
    bool Creeaza(std::int32_t) override { return false; }
    std::int32_t SeteazaText(std::string_view) override { return 0; }
    void ArataLa(std::int32_t, std::int32_t) override { ADD_FAILURE() << "shown without a control"; }
    void Ascunde() override {}
    bool Vizibil() const override { return false; }
    DreptunghiEcran Dreptunghi() const override { return {}; }
};

class PaletaLangaCursor : public ::testing::Test {
protected:
    std::unique_ptr<Host::Host> host = std::make_unique<Host::Host>();
    Host::Windows& w = host->windows();
    std::int32_t ref = Addon::RefIdFereastra(Addon::Fereastra::TraseuPaletaMicaDialog.guid);
    std::unique_ptr<PaletaDeTest> paleta;

    void SetUp() override {
        Addon::SeteazaGazda(host.get());
        // What the subclass's registration does: the host's palette messages go to ControlCallback.
        Host::UiWindow f;
        f.guid = Addon::GuidFereastra(Addon::Fereastra::TraseuPaletaMicaDialog.guid);
        f.refId = ref;
        f.title = "TraseuPaletaMicaDialog";
        f.flags = 1;
        ASSERT_EQ(Host::kOk, w.registerWindow(
                                 f, [](const Host::UiEvent&, Host::UiReply&) { return Host::kOk; },
                                 [this](std::int32_t m, Host::UiReply& r) {
                                     if (paleta) paleta->ControlCallback(m, &r.flag);
                                     return Host::kOk;
                                 }));
        w.setCursor(Host::Coord{500, 400});
    }

    void TearDown() override {
        paleta.reset();
        Addon::SeteazaGazda(nullptr);
    }

    PaletaDeTest& fa(bool tasteRapide = true, std::unique_ptr<ISfatUrmarire> sfat = nullptr) {
        paleta.reset();  // one palette per window, as the singletons have it
        paleta = std::make_unique<PaletaDeTest>(tasteRapide, std::move(sfat));
        paleta->Reconstruieste();
        paleta->constructii = 0;
        return *paleta;
    }

    Host::UiReply eveniment(const std::string& tip, const std::string& valoare = "",
                            std::int32_t item = PaletaLangaCursorDialog::kPanza) {
        auto r = w.fire(Host::UiEvent{ref, item, tip, valoare});
        EXPECT_TRUE(r.has_value()) << tip;
        return r.value_or(Host::UiReply{});
    }

    Host::UiWindow fereastra() { return w.window(ref).value(); }
    json stare() { return paleta->StareJson(); }
};

TEST_F(PaletaLangaCursor, constructionMakesAHiddenNoActivatePaletteWithOneCanvasAndTheFiveHotKeys) {
    struct Caz {
        bool tasteRapide;
        std::vector<std::int32_t> taste;
    };
    for (const Caz& c : {Caz{true, {-5, -1, -11, -3, -4}}, Caz{false, {}}}) {
        SCOPED_TRACE(c.tasteRapide);
        paleta = std::make_unique<PaletaDeTest>(c.tasteRapide);
        const Host::UiWindow f = fereastra();
        EXPECT_TRUE(f.created);
        EXPECT_FALSE(f.visible);
        EXPECT_TRUE(f.noActivate);
        EXPECT_EQ(80, f.width);
        EXPECT_EQ(26, f.height);
        ASSERT_EQ(1u, f.items.size());
        EXPECT_EQ(1, f.items[0].id);
        EXPECT_EQ("canvas", f.items[0].kind);
        EXPECT_EQ((Host::Box{0, 0, 80, 26}), f.items[0].rect);
        EXPECT_EQ(c.taste, f.hotKeys);
        EXPECT_EQ(c.tasteRapide, f.hotKeysEnabled);
        EXPECT_EQ(0, paleta->constructii) << "created with an empty scene";
        paleta.reset();
    }
}

TEST_F(PaletaLangaCursor, rebuildSizesClientAndCanvasToTheSceneAndZeroSizesKeepTheOld) {
    PaletaDeTest& p = fa();
    EXPECT_EQ(120, fereastra().width);
    EXPECT_EQ(26, fereastra().height);
    EXPECT_EQ((Host::Box{0, 0, 120, 26}), w.item(ref, 1)->rect);

    struct Caz {
        float latime, inaltime;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Caz& c : {Caz{0, 40}, Caz{60, 0}, Caz{-5, 40}, Caz{nan, 40}, Caz{60, nan}}) {
        p.latime = c.latime;
        p.inaltime = c.inaltime;
        p.Reconstruieste();
        EXPECT_EQ(120, fereastra().width);
        EXPECT_EQ(26, fereastra().height);
        EXPECT_EQ((Host::Box{0, 0, 120, 26}), w.item(ref, 1)->rect);
    }
    p.latime = 64;
    p.inaltime = 30;
    p.Reconstruieste();
    EXPECT_EQ(64, fereastra().width);
    EXPECT_EQ(30, fereastra().height);
    EXPECT_EQ((Host::Box{0, 0, 64, 30}), w.item(ref, 1)->rect);

    // Beyond the host's 16-bit window sizes the palette stops at the largest one.
    p.latime = 1e9f;
    p.Reconstruieste();
    EXPECT_EQ(32767, fereastra().width);
    EXPECT_EQ(30, fereastra().height);
}

TEST_F(PaletaLangaCursor, updateEventPaintsTheSceneAtTheCanvasSize) {
    PaletaDeTest& p = fa();
    p.butoane.clear();
    p.Reconstruieste();
    eveniment("update");
    const Host::DrawingContext* imagine = p.UltimaImagine();
    ASSERT_NE(nullptr, imagine);
    EXPECT_EQ(120, imagine->width());
    EXPECT_EQ(26, imagine->height());
    const Culoare fundal = TemaCurenta().suprafata;
    const Host::Rgba pixel = imagine->pixel(60, 13);
    EXPECT_EQ(fundal.r, pixel.r);
    EXPECT_EQ(fundal.g, pixel.g);
    EXPECT_EQ(fundal.b, pixel.b);
}

TEST_F(PaletaLangaCursor, everyPaintHandsTheHostThePictureAsPng) {
    PaletaDeTest& p = fa();
    const std::uint64_t inainte = w.pictureNumber(ref, PaletaLangaCursorDialog::kPanza);
    eveniment("mousemove", "5,5");
    EXPECT_GT(w.pictureNumber(ref, PaletaLangaCursorDialog::kPanza), inainte);
    const auto png = w.itemPicture(ref, PaletaLangaCursorDialog::kPanza);
    ASSERT_TRUE(png.has_value());
    const std::vector<std::uint8_t> semnatura{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GT(png->size(), semnatura.size());
    EXPECT_TRUE(std::equal(semnatura.begin(), semnatura.end(), png->begin()));
    ASSERT_NE(nullptr, p.UltimaImagine());
    EXPECT_EQ(p.UltimaImagine()->pngBytes(), *png) << "the picture of the last paint";
    Host::DrawingContext citita(120, 26);
    ASSERT_EQ(Host::kOk, citita.drawPng(*png, 0, 0));
    const Host::Rgba a = citita.pixel(2, 2), b = p.UltimaImagine()->pixel(2, 2);
    EXPECT_EQ(std::vector<int>({b.r, b.g, b.b, b.a}), std::vector<int>({a.r, a.g, a.b, a.a}));
}

TEST_F(PaletaLangaCursor, hoverRebuildsOnlyWhenTheHoveredKeyChanges) {
    PaletaDeTest& p = fa();
    struct Pas {
        const char* unde;
        const char* pozitie;
        const char* cheie;
        int constructii;
    };
    const Pas pasi[] = {
        {"into gata", "5,5", "gata", 1},
        {"within gata", "15,20", "gata", 1},
        {"to rampa", "45,5", "rampa", 2},
        {"to the inactive zone over gata", "25,5", "", 3},
        {"to empty space", "200,5", "", 3},
        {"to the chip (no tinta) over paralel", "95,5", "paralel", 4},
        {"to empty space", "130,5", "", 5},
        {"within empty space", "131,6", "", 5},
    };
    for (const Pas& pas : pasi) {
        SCOPED_TRACE(pas.unde);
        eveniment("mousemove", pas.pozitie);
        EXPECT_EQ(pas.cheie, p.Mouse().subCursor);
        EXPECT_EQ(pas.constructii, p.constructii);
        EXPECT_EQ(pas.cheie, p.mouseLaConstructie.back().subCursor) << "the scene is built with the new key";
    }
}

TEST_F(PaletaLangaCursor, leftClickOnAnActiveZonePressesItAndOtherClicksDoNothingButAreHandled) {
    struct Caz {
        const char* unde;
        const char* valoare;
        std::vector<std::string> apasari;
        int constructii;
    };
    const Caz cazuri[] = {
        {"left on gata", "5,5,1", {"gata"}, 1},
        {"left on the inactive zone over gata", "25,5,1", {}, 0},
        {"left on the chip (no tinta) over paralel hits paralel", "95,5,1", {"paralel"}, 1},
        {"left on empty space", "200,5,1", {}, 0},
        {"right on gata", "5,5,2", {}, 0},
        {"malformed", "5;5", {}, 0},
    };
    for (const Caz& c : cazuri) {
        SCOPED_TRACE(c.unde);
        PaletaDeTest& p = fa();
        const Host::UiReply r = eveniment("mousedown", c.valoare);
        EXPECT_TRUE(r.flag);
        EXPECT_EQ(c.apasari, p.apasari);
        EXPECT_EQ(c.constructii, p.constructii);
        const std::string cheie = c.apasari.empty() ? "" : c.apasari[0];
        EXPECT_EQ(cheie, p.Mouse().apasat);
        EXPECT_EQ(cheie, p.Mouse().subCursor);
        EXPECT_EQ(cheie, stare()["ultimaApasare"]);
        if (!c.apasari.empty()) {
            EXPECT_EQ(cheie, p.mouseLaConstructie.back().apasat);
        }
    }
}

TEST_F(PaletaLangaCursor, releaseClearsThePressOnceAndExitRebuildsOnlyWhenSomethingWasHovered) {
    PaletaDeTest& p = fa();
    EXPECT_TRUE(eveniment("mouseup", "5,5,1").flag);
    EXPECT_EQ(0, p.constructii) << "release with nothing pressed";

    eveniment("mousedown", "5,5,1");
    eveniment("mouseup", "5,5,1");
    EXPECT_EQ(2, p.constructii);
    EXPECT_EQ("", p.Mouse().apasat);
    EXPECT_EQ("gata", p.Mouse().subCursor);

    eveniment("mouseexit");
    EXPECT_EQ(3, p.constructii);
    EXPECT_EQ("", p.Mouse().subCursor);
    eveniment("mouseexit");
    EXPECT_EQ(3, p.constructii) << "leaving with nothing hovered or pressed";
}

TEST_F(PaletaLangaCursor, hoverShowsTheZoneTooltipBelowThePaletteOrAboveItNearTheBottom) {
    struct Caz {
        const char* unde;
        std::int32_t paletaY;
        std::int32_t sfatY;
    };
    // The in-memory tooltip of one line is 22 high; the palette is 26 high; work area ends at 1040.
    const Caz cazuri[] = {
        {"room below", 300, 300 + 26 + 4},
        {"just fits", 1040 - 22 - 4 - 26, 1040 - 22},
        {"one pixel short", 1040 - 22 - 4 - 26 + 1, 1040 - 22 - 4 - 26 + 1 - 22 - 4},
    };
    for (const Caz& c : cazuri) {
        SCOPED_TRACE(c.unde);
        PaletaDeTest& p = fa();
        p.ArataLa({450, c.paletaY});
        w.setCursor(Host::Coord{455, double(c.paletaY) + 5});
        eveniment("mousemove", "5,5");
        const json s = stare();
        ASSERT_TRUE(s.contains("sfatWin"));
        EXPECT_EQ(true, s["sfatWin"]["vizibil"]);
        EXPECT_EQ(455, s["sfatWin"]["r"][0]);
        EXPECT_EQ(c.sfatY, s["sfatWin"]["r"][1]);
        EXPECT_EQ(22, s["sfatWin"]["r"][3]);
        EXPECT_EQ("Termină traseul", s["sfaturi"].back());
    }
}

TEST_F(PaletaLangaCursor, tooltipHidesOnAZoneWithoutTooltipOnPressAndOnExit) {
    fa();
    const char* pasi[][2] = {
        {"mousemove", "5,5"}, {"mousemove", "45,5"},  // rampa has no tooltip
        {"mousemove", "85,5"}, {"mousedown", "85,5,1"}, {"mousemove", "5,5"}, {"mouseexit", ""},
    };
    for (const auto& pas : pasi) eveniment(pas[0], pas[1]);
    const json s = stare();
    EXPECT_EQ(false, s["sfatWin"]["vizibil"]);
    EXPECT_EQ(json::array({"Termină traseul", "", "Paralel", "", "Termină traseul", ""}), s["sfaturi"]);
}

TEST_F(PaletaLangaCursor, tooltipLogNeverRepeatsItsLastEntryAndKeepsTheLastEight) {
    PaletaDeTest& p = fa();
    p.butoane.clear();
    for (int i = 0; i < 10; ++i)
        p.butoane.push_back({"z" + std::to_string(i), {float(i) * 10, 0, 10, 26}, true, true, "s" + std::to_string(i), ""});
    // Two neighbours with the same text.
    p.butoane.push_back({"a", {100, 0, 10, 26}, true, true, "acelasi", ""});
    p.butoane.push_back({"b", {110, 0, 10, 26}, true, true, "acelasi", ""});
    p.Reconstruieste();

    eveniment("mousemove", "105,5");
    eveniment("mousemove", "115,5");
    p.AscundeSfatul();
    p.AscundeSfatul();
    EXPECT_EQ(json::array({"acelasi", ""}), stare()["sfaturi"]);

    for (int i = 0; i < 10; ++i) eveniment("mousemove", std::to_string(i * 10 + 5) + ",5");
    EXPECT_EQ(json::array({"s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9"}), stare()["sfaturi"]);
}

TEST_F(PaletaLangaCursor, aTooltipControlThatCannotBeMadeLeavesThePaletteWithoutTooltips) {
    PaletaDeTest& p = fa(true, std::make_unique<SfatRefuzat>());
    eveniment("mousemove", "5,5");
    EXPECT_EQ("gata", p.Mouse().subCursor);
    const json s = stare();
    EXPECT_FALSE(s.contains("sfatWin"));
    for (const auto& intrare : s["sfaturi"]) EXPECT_NE("Termină traseul", intrare);
}

TEST_F(PaletaLangaCursor, hostTooltipRequestsAreCountedAndTracedWithTheZoneUnderTheCursor) {
    PaletaDeTest& p = fa();
    p.ArataLa({400, 300});
    struct Caz {
        double x, y;
        std::int32_t item;
        const char* urma;
    };
    const Caz cazuri[] = {
        {405, 305, 1, "panza 5,5 gata"},
        {425, 305, 1, "panza 25,5 capac"},  // the inactive zone on top is named
        {495, 305, 0, "paleta 95,5 paralel"},  // a zone without tinta is not
        {600, 305, 0, "paleta 200,5 -"},
    };
    int cereri = 0;
    for (const Caz& c : cazuri) {
        w.setCursor(Host::Coord{c.x, c.y});
        const Host::UiReply r = eveniment("tooltip", "", c.item);
        EXPECT_EQ("", r.text) << "the base gives the host no text";
        const json s = stare();
        EXPECT_EQ(++cereri, s["sfatCereri"]);
        EXPECT_EQ(c.urma, s["sfatUrme"].back());
    }
    // Repeats are kept; only the last eight stay.
    for (int i = 0; i < 6; ++i) eveniment("tooltip", "", 0);
    const json s = stare();
    EXPECT_EQ(10, s["sfatCereri"]);
    ASSERT_EQ(8u, s["sfatUrme"].size());
    EXPECT_EQ("paleta 95,5 paralel", s["sfatUrme"][0]);
    EXPECT_EQ("paleta 200,5 -", s["sfatUrme"][7]);
}

TEST_F(PaletaLangaCursor, hotKeyIdsMapToActionsAndTheHandlersAnswerIsTheReply) {
    struct Caz {
        const char* id;
        std::optional<std::int32_t> actiune;
    };
    const Caz cazuri[] = {
        {"1", 0}, {"2", 1}, {"3", 1}, {"4", 2}, {"5", 2}, {"0", std::nullopt}, {"6", std::nullopt},
        {"-1", std::nullopt}, {"x", std::nullopt}, {"", std::nullopt}, {"2x", std::nullopt},
    };
    PaletaDeTest& p = fa();
    for (const bool raspuns : {true, false}) {
        p.raspunsTasta = raspuns;
        for (const Caz& c : cazuri) {
            SCOPED_TRACE(c.id);
            p.actiuni.clear();
            const Host::UiReply r = eveniment("hotkey", c.id, 0);
            if (c.actiune) {
                EXPECT_EQ(std::vector<std::int32_t>{*c.actiune}, p.actiuni);
                EXPECT_EQ(raspuns, r.flag);
            } else {
                EXPECT_TRUE(p.actiuni.empty());
                EXPECT_FALSE(r.flag);
            }
        }
    }
}

TEST_F(PaletaLangaCursor, withHotKeysOffNoKeyReachesTheSubclass) {
    PaletaDeTest& p = fa(false);
    for (const char* id : {"1", "2", "3", "4", "5"}) EXPECT_FALSE(eveniment("hotkey", id, 0).flag);
    EXPECT_TRUE(p.actiuni.empty());
}

TEST_F(PaletaLangaCursor, showingKeepsTheActiveWindowAndOnlyMovesAVisiblePalette) {
    const std::int32_t alta = Addon::RefIdFereastra(Addon::Fereastra::QVPalette.guid);
    ASSERT_EQ(Host::kOk, Addon::InregistreazaFereastra(Addon::Fereastra::QVPalette));
    ASSERT_EQ(Host::kOk, w.activate(alta));

    PaletaDeTest& p = fa();
    // A host that activates the palette anyway: the window that was active gets it back.
    ASSERT_EQ(Host::kOk, w.setNoActivate(ref, false));
    p.ArataLa({300, 200});
    EXPECT_TRUE(fereastra().visible);
    EXPECT_EQ(alta, w.activeWindow());
    EXPECT_EQ(300, fereastra().x);
    EXPECT_EQ(200, fereastra().y);

    const std::size_t aratari = host->test().count("windows.show");
    ASSERT_EQ(Host::kOk, w.activate(0));
    p.ArataLa({310, 220});
    EXPECT_EQ(aratari, host->test().count("windows.show")) << "already visible: moved only";
    EXPECT_EQ(310, fereastra().x);
    EXPECT_EQ(220, fereastra().y);
    EXPECT_EQ(0, w.activeWindow());
}

TEST_F(PaletaLangaCursor, aPaletteWithNothingToShowIsMovedButStaysHidden) {
    PaletaDeTest& p = fa();
    p.deArata = false;
    p.ArataLa({300, 200});
    EXPECT_FALSE(fereastra().visible);
    EXPECT_EQ(300, fereastra().x);
    EXPECT_EQ(200, fereastra().y);
}

TEST_F(PaletaLangaCursor, emptyingForgetsTheMouseAndHidesPaletteAndTooltip) {
    PaletaDeTest& p = fa();
    p.ArataLa({300, 200});
    eveniment("mousedown", "5,5,1");
    eveniment("mousemove", "85,5");
    ASSERT_TRUE(stare()["sfatWin"]["vizibil"]);
    p.Goleste();
    EXPECT_EQ("", p.Mouse().subCursor);
    EXPECT_EQ("", p.Mouse().apasat);
    EXPECT_FALSE(fereastra().visible);
    EXPECT_EQ(false, stare()["sfatWin"]["vizibil"]);
}

TEST_F(PaletaLangaCursor, paletteMessagesHideOnCloseAndHidingPeriodAndAnswerVisibility) {
    struct Caz {
        std::int32_t mesaj;
        bool vizibilaDupa;
    };
    const Caz cazuri[] = {{1, false}, {2, false}, {3, true}, {4, true}, {5, true}, {6, true}, {99, true}};
    PaletaDeTest& p = fa();
    for (const Caz& c : cazuri) {
        SCOPED_TRACE(c.mesaj);
        p.ArataLa({10, 10});
        ASSERT_TRUE(fereastra().visible);
        ASSERT_TRUE(w.sendPaletteMessage(ref, c.mesaj));
        EXPECT_EQ(c.vizibilaDupa, fereastra().visible);
        EXPECT_EQ(c.vizibilaDupa, w.sendPaletteMessage(ref, 7)->flag);
        (void)w.show(ref, false);
    }
    EXPECT_FALSE(w.sendPaletteMessage(ref, 7)->flag);
}

TEST_F(PaletaLangaCursor, contextMenuRequestsAreHandledWithoutAMenu) {
    fa();
    EXPECT_TRUE(eveniment("contextmenu", "", 0).flag);
    EXPECT_TRUE(w.lastContextMenu().empty());
}

TEST_F(PaletaLangaCursor, placementAreaIsTheHostFrameUnderTheCursorClippedToItsWorkAreaElseTheMonitor) {
    const Host::Monitor stanga{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
    const Host::Monitor dreapta{{1920, 0, 3200, 1024}, {1920, 0, 3200, 1000}};
    struct Caz {
        const char* unde;
        std::optional<Host::Box> cadru;
        std::optional<Host::Coord> cursor;
        std::optional<DreptunghiEcran> fereastra;
        DreptunghiEcran zona;
    };
    const Caz cazuri[] = {
        {"cursor over the frame", Host::Box{100, 50, 1500, 900}, Host::Coord{500, 400}, DreptunghiEcran{100, 50, 1400, 850},
         {100, 50, 1400, 850}},
        {"frame past the task bar is clipped", Host::Box{-8, -8, 1928, 1088}, Host::Coord{500, 400},
         DreptunghiEcran{0, 0, 1920, 1040}, {0, 0, 1920, 1040}},
        {"cursor on the other monitor", Host::Box{100, 50, 1500, 900}, Host::Coord{2500, 500}, std::nullopt,
         {1920, 0, 1280, 1024}},
        {"right edge of the frame is outside", Host::Box{100, 50, 1500, 900}, Host::Coord{1500, 400}, std::nullopt,
         {0, 0, 1920, 1080}},
        {"no host frame", std::nullopt, Host::Coord{500, 400}, std::nullopt, {0, 0, 1920, 1080}},
        {"no cursor reads as (0, 0)", Host::Box{0, 0, 1920, 1040}, std::nullopt, DreptunghiEcran{0, 0, 1920, 1040},
         {0, 0, 1920, 1040}},
        {"frame outside every work area", Host::Box{100, 1045, 600, 1075}, Host::Coord{300, 1050}, std::nullopt,
         {0, 0, 1920, 1080}},
    };
    PaletaDeTest& p = fa();
    for (const Caz& c : cazuri) {
        SCOPED_TRACE(c.unde);
        w.setMonitors({stanga, dreapta});
        w.setHostFrame(c.cadru);
        w.setCursor(c.cursor);
        EXPECT_EQ(c.fereastra, p.FereastraSubCursor());
        EXPECT_EQ(c.fereastra.has_value(), p.EsteFereastraSubCursor());
        EXPECT_EQ(c.zona, p.LoculLangaCursor());
        const json s = stare();
        EXPECT_EQ(c.fereastra ? "fereastra" : "monitor", s["zonaSursa"]);
        EXPECT_EQ(c.fereastra.has_value(), !s["fereastra"].is_null());
    }
}

TEST_F(PaletaLangaCursor, aHostPaletteUnderTheCursorLeadsToTheFrameThatOwnsIt) {
    PaletaDeTest& p = fa();
    w.setHostFrame(Host::Box{0, 0, 1000, 800});
    p.ArataLa({1200, 100});
    w.setCursor(Host::Coord{1210, 105});
    EXPECT_EQ((DreptunghiEcran{0, 0, 1000, 800}), p.FereastraSubCursor());
    p.Goleste();
    EXPECT_EQ(std::nullopt, p.FereastraSubCursor()) << "a hidden palette is under nothing";
}

TEST_F(PaletaLangaCursor, monitorAtAPointIsTheWholeMonitorHoldingThatPixel) {
    w.setMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1000}}});
    PaletaDeTest& p = fa();
    struct Caz {
        PunctEcran punct;
        DreptunghiEcran monitor;
    };
    for (const Caz& c : {Caz{{0, 0}, {0, 0, 1920, 1080}}, Caz{{1919, 500}, {0, 0, 1920, 1080}},
                         Caz{{1920, 500}, {1920, 0, 1280, 1024}}, Caz{{5000, 500}, {1920, 0, 1280, 1024}}}) {
        EXPECT_EQ(c.monitor, p.MonitorulDeLa(c.punct)) << c.punct.x;
    }
}

TEST_F(PaletaLangaCursor, snapshotHoldsEveryKeyWithButtonsAndTextsOfTheScene) {
    PaletaDeTest& p = fa();
    ASSERT_EQ(Host::kOk, w.setScale(ref, 1.5));
    p.ArataLa({300, 200});
    w.setCursor(Host::Coord{310, 207});
    json s = stare();
    EXPECT_FALSE(s.contains("sfatWin")) << "no tooltip window yet";
    eveniment("mousemove", "5,5");
    s = stare();

    std::vector<std::string> chei;
    for (const auto& [k, v] : s.items()) chei.push_back(k);
    EXPECT_EQ((std::vector<std::string>{"activa", "butoane", "client", "fereastra", "monitor", "mouse", "mouseDG",
                                        "r", "scara", "scena", "sfatCereri", "sfatUrme", "sfatWin", "sfaturi",
                                        "sfaturiDG", "ultimaApasare", "vizibila", "zona", "zonaSursa"}),
              chei);
    EXPECT_EQ(true, s["vizibila"]);
    EXPECT_EQ(false, s["activa"]);
    EXPECT_EQ(json::array({300, 200, 120, 26}), s["r"]);
    EXPECT_EQ(json::array({120, 26}), s["client"]);
    EXPECT_EQ(1.5, s["scara"]);
    EXPECT_EQ(json::array({310, 207}), s["mouse"]);
    EXPECT_EQ(json::array({10, 7}), s["mouseDG"]);
    EXPECT_EQ(json::array({0, 0, 1920, 1040}), s["fereastra"]);
    EXPECT_EQ(json::array({0, 0, 1920, 1080}), s["monitor"]);
    EXPECT_EQ(s["fereastra"], s["zona"]);
    EXPECT_EQ(json::array({"", "Termină traseul"}), s["sfaturi"]);

    ASSERT_EQ(5u, s["butoane"].size());
    EXPECT_EQ((json{{"zona", "gata"}, {"text", "Gata"}, {"activ", true}, {"apasat", false}, {"sfat", "Termină traseul"},
                    {"r", {0, 0, 40, 26}}}),
              s["butoane"][0]);
    EXPECT_EQ(true, s["butoane"][1]["apasat"]) << "the subclass says rampa is on";
    EXPECT_EQ("", s["butoane"][3]["text"]) << "no text is centred in capac";
    EXPECT_EQ("Par", s["butoane"][4]["text"]) << "the last text centred in the zone";

    ASSERT_EQ(3u, s["scena"].size());
    EXPECT_EQ((json{{"text", "Urcă"}, {"r", {40, 0, 40, 26}}, {"aliniere", "centru"}, {"acoperit", false}}),
              s["scena"][1]);
}

// The host keeps a window's event handler after the palette is gone; an event then reaches nothing.
TEST_F(PaletaLangaCursor, eventsAfterThePaletteIsGoneReachNothing) {
    fa();
    paleta.reset();
    EXPECT_FALSE(fereastra().created);
    for (const char* tip : {"mousemove", "mousedown", "update", "hotkey", "tooltip"})
        EXPECT_TRUE(w.fire(Host::UiEvent{ref, 0, tip, "1"}).has_value()) << tip;
}

}  // namespace
}  // namespace QV::AcBridge
