#pragma once
// The hand-over controller's state record and the palette's view record, with the composition
// that turns one into the other. The composition is the whole visible behaviour of the palette:
// what shows before and after a validation and when the package may be written.
//
// The palette class exposes the view record as its own `Vedere`; the controller keeps one `Stare`
// for the process.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addon/dialogs/PredareRaspunsuri.hpp"

namespace QV::AcBridge {

// A zone code of the plan without a regulation row; `dinPug` tells whether the reference plan
// (PUG) can fill it.
struct CodFaraRand {
    std::string cod;
    std::string strat;
    bool dinPug = false;

    bool operator==(const CodFaraRand&) const = default;
};

// What the hand-over palette shows. Texts empty and flags false unless composed otherwise.
struct VederePredare {
    std::string antet;
    std::string nota1;
    std::string nota2;
    bool arataAlegeLocalitatea = false;
    bool arataPachetul = false;
    std::string titluVerificare;
    std::string detaliuVerificare;
    std::string notaVerificare;
    // When non-empty it also shows "Completează din PUG".
    std::string textRegulament;
    bool arataRandurile = false;
    bool poateVerifica = false;
    bool arataBilant = false;
    bool poateBilant = false;
    bool poateCompleta = false;
    std::string titluDocumente;
    std::string notaDocumente;
    bool poateAdauga = false;
    bool poateScoate = false;
    // One per attachment row: the row may be removed.
    std::vector<bool> documenteDeScos;
    bool arataCategoria = false;
    std::string textDosar;
    bool poateAlegeDosarul = false;
    // Empty means "Predă pachetul".
    std::string etichetaPreda;
    bool poatePreda = false;
    bool arataDeschideDosarul = false;
    std::string mesaj;

    bool operator==(const VederePredare&) const = default;
};

namespace PredareController {

struct Stare {
    bool hasRulepack = false;
    bool georeferenced = false;
    std::string projectGuid;
    std::string rulepackId;
    std::string planType;
    std::string judet;
    std::string uat;
    std::string siruta;
    std::string dataAprob;
    bool areLimita = false;
    StareVerificare verificare;
    // The held result still describes the plan (same project, store unchanged since the run).
    bool verificareLaZi = false;
    std::vector<DocumentAtasat> documente;
    // The document folder chosen in the palette.
    std::string dosarAles;
    std::int64_t sloturiObligatorii = 0;
    std::int64_t sloturiCompletate = 0;
    std::string dosarIesire;
    std::string ultimaArhiva;
    // A long endpoint call of the controller is running.
    bool ocupat = false;
    std::string mesaj;
    std::string notaArii;
    std::vector<CodFaraRand> coduriFaraRand;
    // `projectGuid` at the last validation run.
    std::string proiectVerificat;
    // What the palette's two lists last showed, and the flag that forces them to be filled again.
    std::vector<DocumentAtasat> documenteAfisate;
    std::vector<RandBlocant> randuriAfisate;
    bool reumple = false;
    std::string autorDerogare;
    // The store's change cursor right after the last successful export, when known.
    std::optional<std::int64_t> cursorLaExport;
};

VederePredare CompuneVederea(const Stare& stare);

// One render: the view to apply and the lists to refill (none when unchanged and not forced).
struct Afisare {
    VederePredare vedere;
    std::optional<std::vector<RandBlocant>> randuri;
    std::optional<std::vector<DocumentAtasat>> documente;
};

// Composes the view and decides which lists to refill: the blocking rows when forced or when they
// differ from what was shown, the attachments likewise. Records what is now shown and clears
// `reumple`.
Afisare PregatesteAfisarea(Stare& stare);

// The output folder, unless the last validation was of another project than `projectGuid`.
std::string DosarulPentru(const Stare& stare, std::string_view projectGuid);

}  // namespace PredareController

}  // namespace QV::AcBridge
