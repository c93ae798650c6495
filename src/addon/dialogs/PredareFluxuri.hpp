#pragma once
// The logic behind the hand-over palette: it opens the palette, keeps the process-wide state and
// runs the palette's actions. Everything it learns or changes goes through the named endpoints of
// the endpoint bus, synchronously on the main thread; every flow ends by rendering the state.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "addon/dialogs/DerogareDialog.hpp"
#include "addon/dialogs/PredareStare.hpp"

namespace QV::AcBridge {

class PredareDialog;

using StarePredare = PredareController::Stare;

namespace PredareController {

// The state record, made on first use and kept until the process ends (the record's type takes
// the name `Stare`, so the accessor is `Starea`).
StarePredare& Starea();

// Composes the view from the state, refills the palette's lists only when they changed (or when
// the palette was just opened) and applies the view.
void Afiseaza(PredareDialog& paleta);

// Opens (or shows again) the palette and reloads.
void Run();
void Reimprospateaza(PredareDialog& paleta);
// True when the validation ran.
bool Verifica(PredareDialog& paleta);
void Preda(PredareDialog& paleta);
// True when the package was written.
bool ScriePachetul(PredareDialog& paleta, const std::optional<Derogare>& derogare);
void AdaugaDocumentul(PredareDialog& paleta);
void ScoateDocumentul(PredareDialog& paleta);
void AlegeDosarul(PredareDialog& paleta);
void DeschideDosarul();
void AlegeLocalitatea(PredareDialog& paleta);
void ArataBilantul(PredareDialog& paleta);
// Writes the missing regulation rows with the reference plan's figures of one zone per code.
void CompleteazaRegulamentul(PredareDialog& paleta);
// 0 nothing can be done, 1 no locality, 2 not validated or stale, 3 blockers, 4 green.
int Stadiu();
void PredaDinGhid(bool oricum);
// The last archive and the change cursor read right after it was written, for that project.
std::optional<std::pair<std::string, std::int64_t>> UltimulPachet(const std::string& projectGuid);

}  // namespace PredareController

}  // namespace QV::AcBridge
