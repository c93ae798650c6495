#pragma once
// The hand-over palette's Romanian texts: the locality line, blocking rows, counts, the export's
// progress and result lines and every failure the palette shows. Pure; none fails. Only the
// Teamwork texts follow the interface language.

#include <cstdint>
#include <string>
#include <string_view>

namespace QV::AcBridge {

struct CalculeSarite;
struct RandVerificare;

namespace PredareController {

// "PUZ · Exemplu, CJ (SIRUTA 12345)"; "Plan" without a plan type.
std::string DescrieLocalitatea(std::string_view planType, std::string_view uat, std::string_view judet,
                               std::string_view siruta);
// A blocking row in plain words: the plan's or the zones' sentence, else its message with a stop.
std::string RezumatVerificare(const RandVerificare& rand);
std::string MesajEroarePredare(std::string_view code, std::string_view subiect);
std::string MesajAtasare(std::string_view code);
std::string TextAdaugat(std::string_view titlu, std::string_view dosar);
std::string TextScos(std::string_view dosar, std::string_view titlu);

// These three put " de " after every count of 20 or more, whatever its remainder modulo 100.
std::string TextAvertismente(std::uint64_t n);
std::string TextBlocante(std::uint64_t n);
std::string TextCoduriFaraRand(std::uint64_t n);

std::string TextPoateDerogare(std::uint64_t blocante);
std::string TextNimicScris(std::uint64_t blocante, bool verificat, bool verde);
std::string TextDocumente(std::uint64_t obligatoriiPline, std::uint64_t obligatorii);
std::string TextUnde(std::string_view dosar);
// The folder chooser closed without a choice: the folder stays (`areDosar`), or there is none.
std::string TextDosarNeales(bool areDosar);
// The hand-over stopped because no folder was chosen.
std::string TextNimicScrisFaraDosar();
// The file chooser of "Adaugă..." closed without a choice.
std::string TextNimicAtasat();
// The plan's locality was not set and its window gave no reason.
std::string TextNimicScrisFaraLocalitate();
std::string TextGata(std::string_view arhiva, std::uint64_t documente, std::string_view nota, bool cuDerogare);
std::string UnesteCuVirgula(std::string_view primul, std::string_view alDoilea);
std::string TextRosturi(std::uint64_t gasite, std::uint64_t inchise);
// At most 92 characters.
std::string TextAriiNerescrise(const CalculeSarite& sarite);
std::string TextDocumentLipsa(std::string_view titlu);
std::string TextValoareRepetata(std::string_view subiect);
std::string TextRanduriScrise(std::uint64_t scrise, std::uint64_t faraTip, std::uint64_t faraPotCut);
std::string NumeStratScurt(std::string_view strat);

}  // namespace PredareController

}  // namespace QV::AcBridge
