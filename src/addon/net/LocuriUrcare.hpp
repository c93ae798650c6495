#pragma once
// The places a plan is uploaded from: the key of this copy of the project, the changes of the
// link's place lists, and the class of a place (upload, first place, a copy to ask about, a place
// told not to upload).

#include <string>
#include <vector>

#include "acbridge/urcare/ISursaUrcare.hpp"
#include "core/Error.hpp"
#include "addon/net/urcare/LegaturaPlan.hpp"

namespace QV::Core::Asistent {

// "tw:" and the Teamwork name, else "solo:" and the path with every '/' turned into '\' (ASCII
// letters lower-cased when asked); empty for an untitled project.
std::string CheiaProiectului(const AcBridge::IdentitateProiect& proiect, bool mica);

}  // namespace QV::Core::Asistent

namespace QV::Core::Nimbara {

// The places this computer uploaded from, as the cache keeps them (a JSON list of texts); anything
// unreadable gives none.
std::vector<std::string> LocuriUrcateDin(const Core::Result<std::string>& text);

// Each key joins `locuri` unless it is already there or in `locuriOprite`.
LegaturaPlan& AdaugaLocurile(LegaturaPlan& legatura, const std::vector<std::string>& chei);
// The key joins `locuri` and leaves `locuriOprite`.
void ContinuaPeLoc(LegaturaPlan& legatura, const std::string& cheie);
// The key joins `locuriOprite` and leaves `locuri`.
void OpresteLocul(LegaturaPlan& legatura, const std::string& cheie);
// A new plan for the key alone: a fresh random plan id, the same jobs, not stopped.
LegaturaPlan PlanNouPeLoc(const LegaturaPlan& legatura, const std::string& cheie);

enum class ClasaLoc : int {
    Urca = 0,
    Primul = 1,   // nobody uploaded yet: this place is adopted
    Copie = 2,    // another place uploads: ask the user
    Oprit = 3,    // this place was told not to upload
};

// `locuriCalculator`: the places this computer uploaded from.
ClasaLoc ClasaLocului(const LegaturaPlan& legatura, const std::vector<std::string>& locuriCalculator,
                      const std::string& cheie);

}  // namespace QV::Core::Nimbara
