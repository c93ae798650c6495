#include "addon/dialogs/PredareAsistent.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "addon/dialogs/PredareDialog.hpp"
#include "addon/dialogs/PredareFluxuri.hpp"
#include "addon/dialogs/PredareTexte.hpp"
#include "addon/dialogs/TexteComune.hpp"

namespace QV::AcBridge {

namespace {

constexpr const char* kFaraTipAsistent = "Planul n-are încă tip, deci nu poate fi nici verificat, nici predat.";
constexpr const char* kUndeSeAlegeTipul = "Tipul se alege în \"Spune ce e...\", la prima zonă scrisă.";
constexpr const char* kPaletaLucreaza =
    "Fereastra «Pachetul de predare» lucrează. Cere predarea din nou după ce se termină.";

nlohmann::json ocupataSauFaraPachet(PredareDialog& paleta) {
    const StarePredare& s = PredareController::Starea();
    PredareController::Afiseaza(paleta);
    if (s.ocupat) return PredareAsistentImpl::Eroare("E_BUSY", kPaletaLucreaza);
    return PredareAsistentImpl::Eroare("E_NO_PACK", std::string(kFaraTipAsistent) + " " + kUndeSeAlegeTipul);
}

}  // namespace

PredareAsistentImpl& PredareAsistentImpl::Instanta() {
    static PredareAsistentImpl instanta;
    return instanta;
}

nlohmann::json PredareAsistentImpl::Eroare(const char* cod, const std::string& mesaj) { return EroareJson(cod, mesaj); }

nlohmann::json PredareAsistentImpl::executa(const nlohmann::json&) {
    StarePredare& s = PredareController::Starea();
    if (s.ocupat) {
        if (PredareDialog* p = PredareDialog::Instanta()) PredareController::Afiseaza(*p);
        return Eroare("E_BUSY", kPaletaLucreaza);
    }
    PredareController::Run();
    PredareDialog* paleta = PredareDialog::Instanta();
    if (!paleta) return Eroare("E_UNAVAILABLE", "Fereastra «Pachetul de predare» nu s-a deschis.");

    bool verificat = false;
    while (s.hasRulepack && !s.ocupat) {
        if (s.siruta.empty() && s.uat.empty()) {
            PredareController::Afiseaza(*paleta);
            return Eroare("E_LOCALITATE",
                          "Planul nu spune pe ce localitate lucrezi, iar numele pachetului se face din județ, UAT și "
                          "SIRUTA. Alege-o în fereastra «Pachetul de predare» («Alege localitatea...»), apoi cere "
                          "predarea din nou.");
        }
        if (s.verificare.citit && s.verificareLaZi) {
            if (!s.verificare.green) {
                s.mesaj = PredareController::TextPoateDerogare(static_cast<std::uint64_t>(s.verificare.blockerCount));
                PredareController::Afiseaza(*paleta);
                return Eroare("E_BLOCKED", s.mesaj + " Derogarea se cere în fereastra «Pachetul de predare».");
            }
            if (s.dosarIesire.empty()) {
                PredareController::Afiseaza(*paleta);
                return Eroare("E_FOLDER",
                              "Planul trece verificarea. Alege întâi dosarul de predare în fereastra «Pachetul de "
                              "predare» («Alege...»), apoi cere predarea din nou.");
            }
            if (PredareController::ScriePachetul(*paleta, std::nullopt))
                return {{"ok", true},
                        {"data", {{"archive", s.ultimaArhiva}, {"folder", s.dosarIesire}, {"message", s.mesaj}}}};
            return Eroare("E_EXPORT", s.mesaj.empty() ? std::string("Arhiva nu s-a scris.") : s.mesaj);
        }
        if (verificat) {
            s.mesaj = PredareController::TextNimicScris(static_cast<std::uint64_t>(s.verificare.blockerCount),
                                                        s.verificare.citit, s.verificare.green);
            PredareController::Afiseaza(*paleta);
            return Eroare("E_VERIFICARE", s.mesaj);
        }
        verificat = true;
        if (!PredareController::Verifica(*paleta))
            return Eroare("E_VERIFICARE", s.mesaj.empty() ? std::string("Verificarea nu a mers.") : s.mesaj);
    }
    return ocupataSauFaraPachet(*paleta);
}

}  // namespace QV::AcBridge
