#pragma once
// The vocabulary of reserving Archicad's lockable attribute sets under Teamwork: the sets with
// their Romanian labels, which set guards which attribute type, GUID texts in their canonical
// form, and the Romanian messages of the reservation commands. Pure functions on texts and lists;
// the Teamwork calls themselves are the host interface's.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "acbridge/common/IAcHost.hpp"

namespace QV::Teamwork {

// The state of one set as the host interface reports it (cheie, stare, cine). Status 3 ("this
// user may not reserve it") is understood here although the host interface never answers it.
using StareSet = AcBridge::IAcHost::StareSet;

// The outcome of one reservation attempt.
struct RezultatRezervare {
    std::string cheie;
    bool rezervat = false;
    std::vector<std::string> cine;   // the holders when the set was held by others
    bool faraDrept = false;          // refused for lack of the right to reserve
    friend bool operator==(const RezultatRezervare&, const RezultatRezervare&) = default;
};

struct RaspunsRezervare {
    std::vector<std::string> detinute;    // sets the caller holds after this call
    std::vector<std::string> rezervate;   // sets reserved by this call, in attempt order
    std::vector<std::string> refuzuri;    // one message per set that could not be had
    std::string mesaj;
    bool toateAcordate = false;
    friend bool operator==(const RaspunsRezervare&, const RaspunsRezervare&) = default;
};

// The 11 lockable attribute sets (the host's key, the Romanian label), in their fixed order.
const std::vector<std::pair<std::string, std::string>>& SeturiBlocabile();

// The set's label, or the key itself when it is not one of the sets.
std::string EticheteSet(std::string_view cheie);
// The singular label of an attribute type ("Fill" → "hașură"), or the name itself when unknown.
std::string EticheteTip(std::string_view tip);
// The set that holds an attribute type ("LayerCombination" → "LayerSettingsDialog"); empty when unknown.
std::string SetulTipului(std::string_view tip);

std::string InGhilimele(std::string_view text);
// "un coleg" when no name is left after dropping the empty ones; else "A", "A și de B",
// "A, B și de C" …
std::string CineARezervat(const std::vector<std::string>& nume);

// The canonical upper-case GUID text ("6B29FC40-CA47-1067-B31D-00DD010662DA") after dropping
// spaces and curly braces; empty for anything that is not a GUID in that 8-4-4-4-12 form.
std::string GuidNormalizat(std::string_view text);

// The keys of the free sets (status 0), in order.
std::vector<std::string> FaraMarcaj(const std::vector<StareSet>& stari);
// The names of `lista` that also occur in `in` (exact bytes), in the order of `lista`.
std::vector<std::string> DinLista(const std::vector<std::string>& lista, const std::vector<std::string>& in);

std::string MesajFaraDrept(std::string_view cheie);
std::string MesajRezervatDeAltul(const StareSet& stare);
// The state of all sets in one message; empty for no states or a project that is not shared.
std::string MesajRezervari(const std::vector<StareSet>& stari);
// The answer of a reservation command from the sets held before, the states read and the
// attempts made.
RaspunsRezervare MesajRezervare(std::vector<std::string> detinute, const std::vector<StareSet>& stari,
                                const std::vector<RezultatRezervare>& rezultate);
// True for a text that begins with "Nu sunt" or "Serverul": the state and server messages.
bool EsteMesajDeServer(std::string_view text);

}  // namespace QV::Teamwork
