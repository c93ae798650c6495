#include "addon/Meniuri.hpp"

#include <map>

#include "addon/Gazda.hpp"
#include "addon/PaletaToolbar.hpp"
#include "addon/Palete.hpp"
#include "addon/TabelUnelte.hpp"
#include "addon/dialogs/ExportDialog.hpp"
#include "addon/dialogs/ImportDialog.hpp"
#include "addon/dialogs/RaportController.hpp"
#include "addon/dialogs/IndicatoriDialog.hpp"
#include "addon/dialogs/PredareFluxuri.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"
#include "core/Setari.hpp"

namespace QV::Addon {

namespace {

constexpr std::int32_t kMeniuLimba = 32520;

const std::map<std::int32_t, PerecheText>& TexteMeniu() {
    static const std::map<std::int32_t, PerecheText> texte = {
        {32500, {"Unelte Quorvia", "Quorvia tools"}},
        {32501, {"Pachetul de predare...", "Handover package..."}},
        {32502, {"Paleta Quorvia", "Quorvia palette"}},
        {32503, {"Adu parcela...", "Bring the parcel..."}},
        {32517, {"Ce nu merge?...", "Report a problem..."}},
        {32518, {"Randare...", "Render..."}},
        {32519, {"Asistent...", "Assistant..."}},
        {32506, {"Configurare proiect...", "Project setup..."}},
        {32507, {"Spune ce e...", "Classify zones..."}},
        {32508, {"Atributele zonei", "Zone attributes"}},
        {32509, {"Unelte de geometrie", "Geometry tools"}},
        {32510, {"Verifica planul", "Check the plan"}},
        {32511, {"Import fisier...", "Import file..."}},
        {32514, {"Export...", "Export..."}},
        {32516, {"Inventar de coordonate", "Coordinate inventory"}},
        {32512, {"Harta planului", "Plan map"}},
        {32513, {"Regulament (RLU/RLUD)", "Regulations (RLU/RLUD)"}},
    };
    return texte;
}

}  // namespace

std::string TextMeniu(std::int32_t meniu, int limba) {
    const bool engleza = limba == Limba::kEngleza;
    if (meniu == kMeniuLimba) return engleza ? "Interfață în română" : "Interface in English";
    auto it = TexteMeniu().find(meniu);
    if (it == TexteMeniu().end()) return {};
    return engleza ? it->second.engleza : it->second.romana;
}

void LocalizeMenuTexts() {
    Host::Host* gazda = Gazda();
    if (!gazda) return;
    const int limba = Limba::Curenta();
    for (std::int32_t meniu : MeniurileBuildului()) {
        std::string text = TextMeniu(meniu, limba);
        if (!text.empty()) (void)gazda->windows().setMenuItemText(meniu, 1, std::move(text));
    }
}

void SchimbaLimba() {
    const int noua = Limba::Curenta() == Limba::kRomana ? Limba::kEngleza : Limba::kRomana;
    Limba::Seteaza(noua);
    (void)Setari::ScrieLimba(noua);
    LocalizeMenuTexts();
    AcBridge::QVToolbarPalette::RelabelMenus();
    if (Host::Host* gazda = Gazda()) {
        (void)gazda->ui().alert("Quorvia",
                                noua == Limba::kEngleza
                                    ? "The interface is now in English. Palettes that are open change when you "
                                      "open them again."
                                    : "Interfața e acum în română. Paletele deschise se schimbă când le deschizi "
                                      "din nou.",
                                "OK");
    }
}

std::int32_t MenuCommandHandler(std::int32_t meniu) {
    switch (meniu) {
        case 32500: AcBridge::QVToolbarPalette::Toggle(); break;
        case 32501: AcBridge::PredareController::Run(); break;
        case 32506: AcBridge::QVPalette::OpenAt("#/wizard/setup"); break;
        case 32508: AcBridge::QVPalette::OpenAt("#/atribute"); break;
        case 32509: AcBridge::QVPalette::OpenAt("#/geometrie"); break;
        case 32510: AcBridge::QVPalette::OpenAt("#/validare"); break;
        case 32512: AcBridge::QVPalette::OpenAt("#/harta"); break;
        case 32513: AcBridge::QVPalette::OpenAt("#/rlu"); break;
        case 32502: AcBridge::IndicatoriController::Run(); break;
        case 32511: AcBridge::ImportDialog::DeschideCuFisier(""); break;
        case 32517: AcBridge::RaportController::Run(); break;
        case 32514: AcBridge::ExportController::Run(); break;
        case kMeniuLimba: SchimbaLimba(); break;
        // The windows of the other items belong to features that are not built yet.
        default: break;
    }
    return 0;
}

}  // namespace QV::Addon
