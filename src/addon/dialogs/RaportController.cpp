#include "addon/dialogs/RaportController.hpp"

#include <atomic>
#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#include "acbridge/common/StraturiZone.hpp"
#include "acbridge/pane/EndpointPane.hpp"
#include "addon/dialogs/DeschideInBrowser.hpp"
#include "addon/dialogs/RaportDialog.hpp"
#include "addon/dialogs/RaspunsuriComune.hpp"
#include "addon/dialogs/TexteComune.hpp"
#include "core/Setari.hpp"

namespace QV::AcBridge {

namespace {

using nlohmann::json;

const Bilingv kRapScrie{"Scrie ce nu merge înainte să trimiți.", "Write what is wrong before sending."};
const Bilingv kRapBifeaza{"Bifează acordul înainte să trimiți.", "Tick the agreement before sending."};
const Bilingv kRapTrimit{"Trimit raportul...", "Sending the report..."};
const Bilingv kRapTrimis{"Trimis. Mulțumim.", "Sent. Thank you."};
const Bilingv kRapEsec{"Nu am putut trimite acum. Încearcă din nou.", "Could not send right now. Try again."};

constexpr const char* kRapSiteImplicit = "https://pelmar.ro";

// Main thread only, like the palette.
PostareRaport& RapPostare() {
    static PostareRaport posteaza;
    return posteaza;
}

// 0 while no send is in flight, else the number of the send that is.
std::atomic<std::uint64_t> gRapOcupat{0};
std::uint64_t gRapUltimaTrimitere = 0;

// The send thread. A thread still joinable when the process ends is joined then rather than
// taking the process down; the add-on's unload joins it long before.
struct RapFir {
    std::thread fir;
    ~RapFir() {
        if (fir.joinable()) fir.join();
    }
};

RapFir& RapFirul() {
    static RapFir f;
    return f;
}

void RapAsteaptaFirul() {
    RapFir& f = RapFirul();
    if (f.fir.joinable() && f.fir.get_id() != std::this_thread::get_id()) f.fir.join();
}

// Frees the busy flag of one send when its completion runs, and also when the completion is
// dropped unrun (its task destroyed by a poster that no longer has a runtime): a send that ended
// never keeps the next one out.
class RapEliberare {
public:
    explicit RapEliberare(std::uint64_t numar) : numar_(numar) {}
    ~RapEliberare() { elibereaza(); }
    RapEliberare(const RapEliberare&) = delete;
    RapEliberare& operator=(const RapEliberare&) = delete;

    void elibereaza() {
        std::uint64_t numar = std::exchange(numar_, 0);
        // Only its own send: after a shutdown the flag may already belong to a newer one.
        if (numar != 0) gRapOcupat.compare_exchange_strong(numar, 0);
    }

private:
    std::uint64_t numar_;
};

json RapRuleaza(const std::function<json()>& job) {
    try {
        return job();
    } catch (const std::exception& e) {
        return EroareJson("E_INTERNAL", e.what());
    } catch (...) {
        return EroareJson("E_INTERNAL", "unknown error");
    }
}

std::string RapText(const Bilingv& b) { return TextBilingv("", b); }

}  // namespace

void RunAsync(std::function<json()> job, std::function<void(const json&)> completare) {
    const PostareRaport posteaza = RapPostare();
    if (!posteaza) {
        completare(RapRuleaza(job));
        return;
    }
    const std::uint64_t numar = ++gRapUltimaTrimitere;
    std::uint64_t liber = 0;
    if (!gRapOcupat.compare_exchange_strong(liber, numar)) return;
    // The previous send has handed its result over; its thread is at its end.
    RapAsteaptaFirul();
    auto eliberare = std::make_shared<RapEliberare>(numar);
    try {
        RapFirul().fir = std::thread([job, completare, posteaza, eliberare]() mutable {
            json rezultat = RapRuleaza(job);
            posteaza([eliberare = std::move(eliberare), completare = std::move(completare),
                      rezultat = std::move(rezultat)] {
                eliberare->elibereaza();
                completare(rezultat);
            });
        });
    } catch (const std::system_error& e) {
        eliberare->elibereaza();
        completare(EroareJson("E_INTERNAL", e.what()));
    }
}

std::string AdresaConfidentialitate() {
    std::string site = Setari::AdresaWeb("siteProducator", kRapSiteImplicit);
    while (!site.empty() && site.back() == '/') site.pop_back();
    return site + "/confidentialitate-quorvia";
}

void RaportController::Run() {
    const std::shared_ptr<RaportDialog> paleta = RaportDialog::Instanta(
            [](RaportDialog& p, const std::string& text, bool acord) { Trimite(p, text, acord); },
            [](RaportDialog&) { DeschideInBrowser(AdresaConfidentialitate()); });
    if (paleta) paleta->Arata();
}

void RaportController::SeteazaHook(PostareRaport posteaza) { RapPostare() = std::move(posteaza); }

json RaportController::CerereaRaportului(std::string_view text, const json& infoProiect) {
    json context = json::object();
    context["fereastra"] = "Ce nu merge? (fereastra nativa)";
    context["consimtamant"] = "da (bifat)";
    if (infoProiect.is_object()) {
        const auto geo = infoProiect.find("georeferenced");
        if (geo != infoProiect.end() && geo->is_boolean())
            context["plan asezat in coordonate"] = geo->get<bool>() ? "da" : "nu";
        const std::string siruta = TextDinJson(infoProiect, "siruta");
        if (!siruta.empty()) context["siruta"] = siruta;
    }
    json cerere = json::object();
    cerere["note"] = TaieSpatiile(text);
    cerere["context"] = std::move(context);
    return cerere;
}

void RaportController::Trimite(RaportDialog& paleta, const std::string& text, bool acord) {
    if (TaieSpatiile(text).empty()) {
        paleta.ArataStarea(RapText(kRapScrie));
        return;
    }
    if (!acord) {
        paleta.ArataStarea(RapText(kRapBifeaza));
        return;
    }
    EndpointPane& pane = EndpointPane::instance();
    const json info = pane.call("getProjectInfo", json::object());
    const json cerere = CerereaRaportului(text, RaspunsulEBun(info) ? info.at("data") : json());
    paleta.ActiveazaTrimite(false);
    paleta.ArataStarea(RapText(kRapTrimit));
    // The route is taken here, on the main thread; the pane itself is not for other threads.
    const EndpointHandler ruta = pane.handler("sendUxFeedback");
    std::weak_ptr<RaportDialog> slab;
    if (std::shared_ptr<RaportDialog> vie = RaportDialog::InstantaExistenta(); vie.get() == &paleta) slab = vie;
    RunAsync([ruta, cerere] { return ruta ? ruta(cerere) : EndpointPane::NoEndpointReply("sendUxFeedback"); },
             [slab](const json& raspuns) { ArataRaspunsul(slab.lock(), raspuns); });
}

void RaportController::ArataRaspunsul(const std::shared_ptr<RaportDialog>& paleta, const json& raspuns) {
    if (!paleta || paleta != RaportDialog::InstantaExistenta()) return;
    paleta->ActiveazaTrimite(true);
    if (RaspunsulEBun(raspuns)) {
        paleta->Goleste();
        paleta->ArataStarea(RapText(kRapTrimis));
        return;
    }
    std::string cod, mesaj;
    if (raspuns.is_object()) {
        const auto eroare = raspuns.find("error");
        if (eroare != raspuns.end()) {
            cod = TextDinJson(*eroare, "code");
            mesaj = TextDinJson(*eroare, "message");
        }
    }
    // The endpoint words this one itself: the add-on must be updated.
    if (cod == "E_ADDON_UPDATE_REQUIRED" && !mesaj.empty()) {
        paleta->ArataStarea(mesaj);
        return;
    }
    paleta->ArataStarea(RapText(kRapEsec));
}

void RaportController::AsteaptaTrimiterea() {
    RapAsteaptaFirul();
    gRapOcupat.store(0);
}

bool RaportController::Ocupat() { return gRapOcupat.load() != 0; }

}  // namespace QV::AcBridge
