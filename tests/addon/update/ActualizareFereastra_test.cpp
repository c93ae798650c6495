#include "addon/update/ActualizareFereastra.hpp"

#include <gtest/gtest.h>

#include <sodium.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "addon/AddOnFixture.hpp"
#include "addon/Gazda.hpp"
#include "addon/dialogs/DeschideInBrowser.hpp"
#include "addon/update/ActualizareDialog.hpp"
#include "addon/update/ActualizareFlux.hpp"
#include "api/Host.hpp"
#include "api/Windows.hpp"
#include "core/Limba.hpp"
#include "support/TestSupport.hpp"

namespace QV::AcBridge {
namespace {

namespace fs = std::filesystem;
using Host::ModalStep;

std::string rezumatFereastraHex(const std::string& date) {
    unsigned char r[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(r, reinterpret_cast<const unsigned char*>(date.data()), date.size());
    return ::QV::Test::hex(std::vector<unsigned char>(r, r + sizeof r));
}

const std::string kInstalator(40'000, 'k');

// Streams the installer; while `tine` is set it trickles, so a test can act during the download.
class ClientLent final : public Core::Net::IHttpClient {
public:
    std::atomic<bool> tine{false};
    std::atomic<std::int32_t> status{200};
    Core::Net::HttpResponse request(const std::string&, const std::string&, const std::vector<Core::Net::HttpHeader>&,
                                    const std::string&) override {
        return {false, 0, "", "neasteptat", {}};
    }
    Core::Net::HttpResponse download(const std::string&, const std::vector<Core::Net::HttpHeader>&,
                                     const Core::Net::HttpDownloadSink& sink) override {
        if (status != 200) return {true, status, "nu", "", {}};
        for (std::size_t i = 0; i < kInstalator.size(); i += 1000) {
            while (tine.load() && i >= 5000) {
                if (!sink.onChunk(nullptr, 0)) return {false, 0, "", "oprit", {}};
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (!sink.onChunk(reinterpret_cast<const std::uint8_t*>(kInstalator.data() + i), 1000))
                return {false, 0, "", "oprit", {}};
        }
        return {true, 200, "", "", {}};
    }
};

nlohmann::json raspunsActualizare(const std::string& ultima, const std::string& minima = "", bool cuPlan = false) {
    nlohmann::json u{{"ultima", ultima}, {"minima", minima}, {"descarca", "https://nimbara.ro/descarca/quorvia-nou"}};
    if (cuPlan) {
        const std::string fisier = "Quorvia-Setup-" + ultima + ".exe";
        u["fisier"] = fisier;
        u["adresa"] = Core::GisApi::AdreseActualizareCurente().bazaStocare + fisier;
        u["octeti"] = kInstalator.size();
        u["sha256"] = rezumatFereastraHex(kInstalator);
    }
    return nlohmann::json{{"update", u}};
}

class ActualizareFereastraTest : public ::testing::Test {
protected:
    ::QV::Test::TempDir tmp_;
    ::QV::Test::ScopedEnv radacina_{"QV_DATA_ROOT", tmp_.path().string()};
    std::unique_ptr<Host::Host> host_ = std::make_unique<Host::Host>();
    std::shared_ptr<ClientLent> client_ = std::make_shared<ClientLent>();
    std::deque<Sarcina> coada_;
    std::vector<std::string> pagini_;
    SemnaturaVerdict verdict_ = SemnaturaVerdict::Buna;
    DeschizatorSistem vechi_;

    void SetUp() override {
        Limba::Seteaza(Limba::kEngleza);
        Addon::SeteazaGazda(host_.get());
        host_->test().makeThisThreadMain();
        detail::UitaNotita();
        PuneTrimitereaActualizarii([this](Sarcina s) { coada_.push_back(std::move(s)); });
        vechi_ = PuneDeschizatorul([this](const std::string& p) { pagini_.push_back(p); });
        PuneConfigFlux([this] {
            ActualizareFlux::Config c;
            c.client = client_;
            c.dosar = tmp_ / "actualizare";
            c.verifica = [this](const fs::path&) { return verdict_; };
            c.faraLansare = true;
            return c;
        });
    }
    void TearDown() override {
        OpresteActualizarea();
        PuneConfigFlux({});
        ActualizareController::Desfiinteaza();
        PuneDeschizatorul(vechi_);
        PuneTrimitereaActualizarii({});
        Addon::SeteazaGazda(nullptr);
        Limba::Seteaza(Limba::kRomana);
        EXPECT_TRUE(host_->windows().takeModalFaults().empty());
    }

    // Runs the queued showings, each with the next script.
    void ruleaza(std::vector<std::vector<ModalStep>> scripturi) {
        for (auto& s : scripturi) host_->windows().scriptModal(std::move(s));
        while (!coada_.empty()) {
            Sarcina s = std::move(coada_.front());
            coada_.pop_front();
            s();
        }
    }

    ActualizareVedere vazut(std::int32_t ref) {
        auto& w = host_->windows();
        ActualizareVedere v;
        v.titlu = w.item(ref, ActualizareDialog::kTitlu)->text;
        v.detaliu = w.item(ref, ActualizareDialog::kDetaliu)->text;
        for (auto [id, camp] : {std::pair{ActualizareDialog::kPrincipal, &v.principal},
                                std::pair{ActualizareDialog::kSecundar, &v.secundar}}) {
            const Host::UiItem b = *w.item(ref, id);
            if (b.visible) *camp = b.text;
        }
        return v;
    }

    ModalStep priveste(ActualizareVedere* v) {
        return ModalStep::inspect([this, v](std::int32_t ref) { *v = vazut(ref); });
    }

    static ModalStep asteaptaStarea(std::int32_t interna) {
        return ModalStep::inspect([interna](std::int32_t) {
            const auto termen = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (Flux().stareInterna() != interna && std::chrono::steady_clock::now() < termen)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
    }
};

TEST_F(ActualizareFereastraTest, theOptionalNoticeShowsOnceAndARefusalEveryTime) {
    ActualizareController::LaStatusulContului(raspunsActualizare("0.6.0"));
    ActualizareController::LaStatusulContului(raspunsActualizare("0.6.0"));
    ActualizareController::LaStatusulContului(raspunsActualizare("0.7.0", "0.7.0"));   // a window is queued: dropped
    EXPECT_EQ(coada_.size(), 1u);
    ActualizareVedere v;
    ruleaza({{priveste(&v), ModalStep::key(Host::HotKey::Escape)}});
    EXPECT_EQ(v, (ActualizareVedere{"Quorvia 0.6.0 is available (you have 0.5.41).",
                                    "Close Archicad before you run the installer.", "Download", "Later"}));
    EXPECT_FALSE(detail::FereastraDeschisa());
    EXPECT_TRUE(pagini_.empty());

    ActualizareController::LaStatusulContului(raspunsActualizare("0.6.0"));
    EXPECT_TRUE(coada_.empty());
    for (int i = 0; i < 2; ++i) {
        ActualizareController::LaStatusulContului(raspunsActualizare("0.7.0", "0.7.0"));
        ASSERT_EQ(coada_.size(), 1u);
        ruleaza({{priveste(&v), ModalStep::click(ActualizareDialog::kSecundar)}});
        EXPECT_EQ(v, (ActualizareVedere{"Your version (0.5.41) is no longer accepted.", "Download 0.7.0 from Nimbara.",
                                        "Download", "Close"}));
    }
    EXPECT_TRUE(pagini_.empty());
}

TEST_F(ActualizareFereastraTest, withoutADirectDownloadThePrimaryButtonOpensThePage) {
    ActualizareController::LaStatusulContului(raspunsActualizare("0.6.0"));
    ruleaza({{ModalStep::click(ActualizareDialog::kPrincipal)}});
    EXPECT_EQ(pagini_, std::vector<std::string>{"https://nimbara.ro/descarca/quorvia-nou"});
}

TEST_F(ActualizareFereastraTest, escapeDuringTheDownloadCancelsItAndOpensNothing) {
    client_->tine = true;
    ActualizareController::LaStatusulContului(raspunsActualizare("0.6.0", "", true));
    ActualizareVedere initiala, descarcare;
    ruleaza({{priveste(&initiala), ModalStep::click(ActualizareDialog::kPrincipal), priveste(&descarcare),
              ModalStep::key(Host::HotKey::Escape)}});
    EXPECT_EQ(initiala.principal, "Update");
    EXPECT_EQ(descarcare.titlu, "Downloading Quorvia 0.6.0");
    EXPECT_EQ(descarcare.principal, "Cancel");
    EXPECT_FALSE(descarcare.secundar);
    Flux().opreste();
    EXPECT_EQ(Flux().stare(), StareFlux::Inactiv);
    EXPECT_TRUE(pagini_.empty());
    EXPECT_FALSE(fs::exists(tmp_ / "actualizare" / "Quorvia-Setup-0.6.0.exe.partial"));
}

// The installer is never run: the window says it is downloaded and verified, and where it lies.
TEST_F(ActualizareFereastraTest, aVerifiedInstallerIsNamedWithItsFolder) {
    ActualizareController::LaStatusulContului(raspunsActualizare("0.6.0", "", true));
    ActualizareVedere gata;
    ruleaza({{ModalStep::click(ActualizareDialog::kPrincipal), asteaptaStarea(3), ModalStep::idle(1), priveste(&gata),
              ModalStep::click(ActualizareDialog::kPrincipal)}});
    const fs::path dosar = tmp_ / "actualizare";
    EXPECT_EQ(gata, (ActualizareVedere{"The installer is downloaded and verified.",
                                       "It is in " + dosar.string() + ". Close Archicad before you run it.", "Close",
                                       std::nullopt}));
    EXPECT_TRUE(Core::GisApi::FisierulSePotriveste(dosar / "Quorvia-Setup-0.6.0.exe", kInstalator.size(),
                                                   rezumatFereastraHex(kInstalator)));
    EXPECT_TRUE(pagini_.empty());
}

TEST_F(ActualizareFereastraTest, aFailureOffersTheBrowserAndCloseOpensNothing) {
    verdict_ = SemnaturaVerdict::AltSemnatar;
    for (const bool browser : {true, false}) {
        pagini_.clear();
        ActualizareController::LaStatusulContului(raspunsActualizare("0.7.0", "0.7.0", true));
        ActualizareVedere esec;
        ruleaza({{ModalStep::click(ActualizareDialog::kPrincipal), asteaptaStarea(6), ModalStep::idle(1),
                  priveste(&esec),
                  ModalStep::click(browser ? ActualizareDialog::kPrincipal : ActualizareDialog::kSecundar)}});
        EXPECT_EQ(esec, (ActualizareVedere{"The installer does not carry the signature of Ostreva SRL.",
                                           "You can download it in the browser.", "Download in the browser", "Close"}));
        EXPECT_EQ(pagini_.size(), browser ? 1u : 0u);
        EXPECT_FALSE(fs::exists(tmp_ / "actualizare" / "Quorvia-Setup-0.7.0.exe"));
    }
}

TEST_F(ActualizareFereastraTest, aDroppedShowingFreesTheWindowFlag) {
    ActualizareController::LaStatusulContului(raspunsActualizare("0.7.0", "0.7.0"));
    EXPECT_TRUE(detail::FereastraDeschisa());
    coada_.clear();   // the runtime is gone: the poster drops the task
    EXPECT_FALSE(detail::FereastraDeschisa());
}

TEST(TexteActualizare, statesInBothLanguages) {
    Limba::Seteaza(Limba::kRomana);
    EXPECT_EQ(TexteActualizare(StareFlux::Descarca, 1, "0.5.41", "0.6.0", true, 2'499'999, 12'600'000, 0),
              (ActualizareVedere{"Se descarcă Quorvia 0.6.0", "2 din 13 MB", "Anulează", std::nullopt}));
    EXPECT_EQ(TexteActualizare(StareFlux::Descarca, 1, "0.5.41", "0.6.0", true, 0, 10, 0).detaliu, "0 din 1 MB");
    EXPECT_EQ(TexteActualizare(StareFlux::Verifica, 1, "0.5.41", "0.6.0", true, 0, 0, 0),
              (ActualizareVedere{"Se verifică instalatorul...", "", "Anulează", std::nullopt}));
    EXPECT_EQ(TexteActualizare(StareFlux::Pornit, 1, "0.5.41", "0.6.0", true, 0, 0, 0),
              (ActualizareVedere{"Instalatorul a pornit.", "Închide Archicad înainte să continui în instalator.",
                                 "Închide", std::nullopt}));
    EXPECT_EQ(TexteActualizare(StareFlux::Inactiv, 1, "0.5.41", "0.6.0", true, 0, 0, 0),
              (ActualizareVedere{"Quorvia 0.6.0 e disponibil (ai 0.5.41).",
                                 "Închide Archicad înainte să rulezi instalatorul.", "Actualizează", "Mai târziu"}));
    const char* esecuri[] = {"Legătura cu serverul s-a întrerupt în timpul descărcării.",
                             "Instalatorul descărcat nu are mărimea anunțată.",
                             "Instalatorul descărcat nu se potrivește cu cel publicat.",
                             "Instalatorul nu poartă semnătura Ostreva SRL.",
                             "Instalatorul nu a putut fi salvat pe acest calculator.",
                             "Instalatorul nu a putut fi pornit.", "Instalatorul nu a putut fi pornit."};
    for (std::int32_t fel = 0; fel < 7; ++fel)
        EXPECT_EQ(TexteActualizare(StareFlux::Esuat, 1, "", "", true, 0, 0, fel).titlu, esecuri[fel]);
    Limba::Seteaza(Limba::kEngleza);
    EXPECT_EQ(TexteActualizare(StareFlux::Pornit, 1, "0.5.41", "0.6.0", true, 0, 0, 0, "/d/actualizare").detaliu,
              "It is in /d/actualizare. Close Archicad before you run it.");
    EXPECT_EQ(TexteActualizare(StareFlux::Inactiv, 2, "0.5.41", "0.7.0", false, 0, 0, 0),
              (ActualizareVedere{"Your version (0.5.41) is no longer accepted.", "Download 0.7.0 from Nimbara.",
                                 "Download", "Close"}));
    Limba::Seteaza(Limba::kRomana);
}

// A refresh that gives the same view touches no control; only what changed is set.
TEST(ActualizareDialog, appliesOnlyWhatChanged) {
    const ActualizareVedere a{"t", "d", "P", "S"};
    EXPECT_TRUE(Schimbari(a, a).nimic());
    SchimbariVedere s = Schimbari(std::nullopt, a);
    EXPECT_TRUE(s.titlu && s.detaliu && s.principal && s.principalVizibil && s.secundar && s.secundarVizibil);
    ActualizareVedere b = a;
    b.secundar.reset();
    b.detaliu = "d2";
    s = Schimbari(a, b);
    EXPECT_FALSE(s.titlu || s.principal || s.principalVizibil || s.secundar);
    EXPECT_TRUE(s.detaliu && s.secundarVizibil);
    s = Schimbari(b, a);
    EXPECT_TRUE(s.secundar && s.secundarVizibil);
}

}  // namespace
}  // namespace QV::AcBridge

namespace QV::Addon {
namespace {

// The add-on's start-up hands the update window a poster through the runtime's executor; after
// FreeData an answer is dropped and leaves no window flag behind.
class ActualizareIntrareTest : public TestHelpers::AddOnTest {};

TEST_F(ActualizareIntrareTest, answersArePostedWhileTheRuntimeLivesAndDroppedAfter) {
    host->test().makeThisThreadMain();
    ASSERT_EQ(start(), 0);
    const nlohmann::json refuz = nlohmann::json::parse(R"({"update":{"ultima":"0.7.0","minima":"0.7.0"}})");
    std::thread([&] { AcBridge::ActualizareController::LaStatusulContului(refuz); }).join();
    EXPECT_TRUE(AcBridge::detail::FereastraDeschisa());
    host->windows().scriptModal({Host::ModalStep::click(AcBridge::ActualizareDialog::kSecundar)});
    host->loop().runPending();
    EXPECT_EQ(host->windows().scriptedModalsPending(), 0u);
    EXPECT_TRUE(host->windows().takeModalFaults().empty());
    EXPECT_FALSE(AcBridge::detail::FereastraDeschisa());

    FreeData();
    std::thread([&] { AcBridge::ActualizareController::LaStatusulContului(refuz); }).join();
    EXPECT_FALSE(AcBridge::detail::FereastraDeschisa());
    EXPECT_EQ(host->loop().pending(), 0u);
}

}  // namespace
}  // namespace QV::Addon
