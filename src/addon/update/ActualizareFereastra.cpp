#include "addon/update/ActualizareFereastra.hpp"

#include <atomic>
#include <mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "addon/dialogs/DeschideInBrowser.hpp"
#include "addon/update/ActualizareDialog.hpp"
#include "addon/update/ActualizareFlux.hpp"
#include "core/Limba.hpp"

namespace QV::AcBridge {

namespace {

std::atomic<bool> gFereastraDeschisa{false};
std::atomic<bool> gNotitaAratata{false};

std::mutex gMutexTrimitere;
TrimitereSarcina& trimitereActualizare() {
    // Lives until the process ends: a task posted late still finds it.
    static TrimitereSarcina* t = new TrimitereSarcina();
    return *t;
}

std::string alegeLimbaActualizare(bool en, const char* engleza, const char* romana) { return en ? engleza : romana; }

std::string textEsecActualizare(std::int32_t fel, bool en) {
    switch (fel) {
    case 0: return alegeLimbaActualizare(en, "The connection to the server was lost during the download.", "Legătura cu serverul s-a întrerupt în timpul descărcării.");
    case 1: return alegeLimbaActualizare(en, "The downloaded installer does not have the announced size.", "Instalatorul descărcat nu are mărimea anunțată.");
    case 2: return alegeLimbaActualizare(en, "The downloaded installer does not match the published one.", "Instalatorul descărcat nu se potrivește cu cel publicat.");
    case 3: return alegeLimbaActualizare(en, "The installer does not carry the signature of Ostreva SRL.", "Instalatorul nu poartă semnătura Ostreva SRL.");
    case 4: return alegeLimbaActualizare(en, "The installer could not be saved on this computer.", "Instalatorul nu a putut fi salvat pe acest calculator.");
    default: return alegeLimbaActualizare(en, "The installer could not be started.", "Instalatorul nu a putut fi pornit.");
    }
}

// Clears the window flag when a showing ends, also on an exception, and when a queued showing
// is dropped unrun.
struct GardaFereastraActualizare {
    bool activa = true;
    ~GardaFereastraActualizare() {
        if (activa) gFereastraDeschisa.store(false);
    }
};

}  // namespace

ActualizareVedere TexteActualizare(StareFlux stare, int decizie, const std::string& versiuneaTa,
                                   const std::string& versiuneNoua, bool areDescarcare, std::uint64_t primiti,
                                   std::uint64_t total, std::int32_t felEsec, const std::filesystem::path& dosar) {
    const bool en = Limba::Curenta() == Limba::kEngleza;
    ActualizareVedere v;
    switch (stare) {
    case StareFlux::Descarca: {
        const std::uint64_t mbPrimiti = primiti / 1'000'000;
        const std::uint64_t mbTotal = std::max<std::uint64_t>(1, (total + 500'000) / 1'000'000);
        v.titlu = alegeLimbaActualizare(en, "Downloading ", "Se descarcă ") + "Quorvia " + versiuneNoua;
        v.detaliu = std::to_string(mbPrimiti) + alegeLimbaActualizare(en, " of ", " din ") + std::to_string(mbTotal) + " MB";
        v.principal = alegeLimbaActualizare(en, "Cancel", "Anulează");
        return v;
    }
    case StareFlux::Verifica:
        v.titlu = alegeLimbaActualizare(en, "Checking the installer...", "Se verifică instalatorul...");
        v.principal = alegeLimbaActualizare(en, "Cancel", "Anulează");
        return v;
    case StareFlux::Pornit:
        if (dosar.empty()) {
            v.titlu = alegeLimbaActualizare(en, "The installer has started.", "Instalatorul a pornit.");
            v.detaliu = alegeLimbaActualizare(en, "Close Archicad before you go on in the installer.",
                           "Închide Archicad înainte să continui în instalator.");
        } else {
            // The installer is never started here: the user runs it from its folder.
            v.titlu = alegeLimbaActualizare(en, "The installer is downloaded and verified.", "Instalatorul e descărcat și verificat.");
            v.detaliu = alegeLimbaActualizare(en, "It is in ", "Îl găsești în ") + dosar.string() +
                        alegeLimbaActualizare(en, ". Close Archicad before you run it.", ". Închide Archicad înainte să-l rulezi.");
        }
        v.principal = alegeLimbaActualizare(en, "Close", "Închide");
        return v;
    case StareFlux::Esuat:
        v.titlu = textEsecActualizare(felEsec, en);
        v.detaliu = alegeLimbaActualizare(en, "You can download it in the browser.", "Poți descărca din browser.");
        v.principal = alegeLimbaActualizare(en, "Download in the browser", "Descarcă din browser");
        v.secundar = alegeLimbaActualizare(en, "Close", "Închide");
        return v;
    case StareFlux::Inactiv: break;
    }
    if (decizie == 2) {
        v.titlu = Core::GisApi::TextVersiuneRefuzata(versiuneaTa);
        v.detaliu = Core::GisApi::TextDescarcare(versiuneNoua);
        v.secundar = alegeLimbaActualizare(en, "Close", "Închide");
    } else {
        v.titlu = Core::GisApi::TextDisponibil(decizie, versiuneaTa, versiuneNoua);
        v.detaliu = alegeLimbaActualizare(en, "Close Archicad before you run the installer.", "Închide Archicad înainte să rulezi instalatorul.");
        v.secundar = alegeLimbaActualizare(en, "Later", "Mai târziu");
    }
    v.principal = areDescarcare ? alegeLimbaActualizare(en, "Update", "Actualizează") : alegeLimbaActualizare(en, "Download", "Descarcă");
    return v;
}

void PuneTrimitereaActualizarii(TrimitereSarcina trimite) {
    std::lock_guard lock(gMutexTrimitere);
    trimitereActualizare() = std::move(trimite);
}

void ActualizareController::SeteazaHook(TrimitereSarcina trimite) { PuneTrimitereaActualizarii(std::move(trimite)); }

void ActualizareController::Desfiinteaza() {
    // A later loading of the add-on may tell about a newer version once more.
    gNotitaAratata.store(false);
    OpresteActualizarea();
}

void ActualizareController::LaStatusulContului(const nlohmann::json& raspuns) {
    const auto info = Core::GisApi::ActualizareDinJson(raspuns);
    const std::string versiuneaTa(Core::GisApi::VersiuneaRulata());
    const int decizie = Core::GisApi::decizie(info, versiuneaTa, gNotitaAratata.load());
    if (decizie == 0) return;
    if (gFereastraDeschisa.exchange(true)) return;
    if (decizie == 1) gNotitaAratata.store(true);
    Fereastra f{decizie, versiuneaTa, Core::GisApi::VersiuneMaxima(*info),
                Core::GisApi::PaginaDeDescarcare(info->descarca), Core::GisApi::PlanActualizare(*info)};
    TrimitereSarcina trimite;
    {
        std::lock_guard lock(gMutexTrimitere);
        trimite = trimitereActualizare();
    }
    if (!trimite) {
        Arata(f);
        return;
    }
    // A task that is dropped (the runtime is gone) never runs: its guard then frees the flag.
    auto garda = std::make_shared<GardaFereastraActualizare>();
    trimite([f = std::move(f), garda] {
        garda->activa = false;   // Arata clears the flag itself
        Arata(f);
    });
}

void Arata(const Fereastra& f) {
    GardaFereastraActualizare garda;
    bool pornit = false, pagina = false;

    auto vedere = [&]() -> ActualizareVedere {
        if (pornit) {
            ActualizareFlux& flux = Flux();
            flux.avanseaza();
            const StareFlux stare = flux.stare();
            const std::filesystem::path dosar =
                stare == StareFlux::Pornit && flux.faraLansare() ? flux.dosar() : std::filesystem::path();
            return TexteActualizare(stare, f.decizie, f.versiuneaTa, f.versiuneNoua, true, flux.octeti(), flux.total(),
                                    static_cast<std::int32_t>(flux.esec()), dosar);
        }
        return TexteActualizare(StareFlux::Inactiv, f.decizie, f.versiuneaTa, f.versiuneNoua, f.descarcare.has_value(), 0,
                                0, 0);
    };
    auto buton = [&](ActualizareDialog::Buton b) -> bool {
        if (pornit) {
            switch (Flux().stare()) {
            case StareFlux::Descarca:
            case StareFlux::Verifica: Flux().anuleaza(); return true;
            case StareFlux::Esuat:
                if (b == ActualizareDialog::Buton::Principal) pagina = true;
                return true;
            case StareFlux::Pornit: return true;
            case StareFlux::Inactiv: break;
            }
        }
        if (b == ActualizareDialog::Buton::Secundar) return true;
        if (!f.descarcare) {
            pagina = true;
            return true;
        }
        Flux().porneste(*f.descarcare);
        pornit = true;
        return false;
    };

    ActualizareDialog dialog(vedere(), buton, vedere);
    dialog.Invoke();
    if (pornit) Flux().anuleaza();
    if (pagina) DeschideInBrowser(f.pagina);
}

namespace detail {
bool FereastraDeschisa() { return gFereastraDeschisa.load(); }
bool NotitaAratata() { return gNotitaAratata.load(); }
void UitaNotita() { gNotitaAratata.store(false); }
}  // namespace detail

}  // namespace QV::AcBridge
