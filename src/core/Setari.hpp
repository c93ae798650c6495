#pragma once
// The user's preferences file, setari.json in the data root. Nothing is kept in memory: every
// getter reads the file anew, every setter rewrites the whole file (keys it does not own are
// kept) through "setari.json.nou" and one rename. A missing or broken file yields the defaults.

#include "core/Error.hpp"

#include <string>

namespace QV::Setari {

struct RandareSalvata {
    std::string ultimulDosar;  // the folder last chosen for saving a render
    std::string dosarMereu;    // save every render here without asking; empty: ask each time
    friend bool operator==(const RandareSalvata&, const RandareSalvata&) = default;
};

// Getters never fail.
bool LimbaSalvata();          // "limba" is exactly "en"
bool ModulGhidului();         // "ghid"."mod" is exactly "expert"
bool GhidTraseu();            // "traseu"."ghidProfil" when it is a boolean, else false
RandareSalvata CitesteRandare();

// Setters: a failed write leaves the old file as it was and no temporary file behind.
Core::Status ScrieLimba(int limba);          // 1 -> "en", else "ro"
Core::Status ScrieModulGhidului(int mod);    // 1 -> "expert", else "simplu"
Core::Status ScrieGhidTraseu();              // "traseu"."ghidProfil" = true
Core::Status ScrieRandare(const RandareSalvata& randare);

}  // namespace QV::Setari
