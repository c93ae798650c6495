#pragma once
// The user's preferences file, setari.json in the data root. Nothing is kept in memory: every
// getter reads the file anew, every setter rewrites the whole file (keys it does not own are
// kept) through "setari.json.nou" and one rename. A missing or broken file yields the defaults.

#include "core/Error.hpp"

#include <string>
#include <string_view>

namespace QV::Setari {

struct RandareSalvata {
    std::string ultimulDosar;  // the folder last chosen for saving a render
    std::string dosarMereu;    // save every render here without asking; empty: ask each time
    friend bool operator==(const RandareSalvata&, const RandareSalvata&) = default;
};

// The web services' addresses, the "web" object of the file. A member that is missing, not a
// text or empty gives the default; the environment is never read.
inline constexpr const char* kGisApiImplicit = "https://api.pelmar.ro/api/v1";
inline constexpr const char* kPaginaConectareImplicita = "https://nimbara.ro/conecteaza-quorvia";

struct AdreseWeb {
    std::string gisApi;           // "gisApi": the GIS service's base, without a trailing slash
    std::string planuri;          // "planuri": the plans service's base; the GIS base by default
    std::string paginaConectare;  // "paginaConectare": the platform page that links an account
    std::string fisierCa;         // "fisierCa": a PEM file of further trusted authorities; none by default
    friend bool operator==(const AdreseWeb&, const AdreseWeb&) = default;
};

// Getters never fail.
AdreseWeb CitesteAdreseWeb();
// One member of the "web" object by its key, else the given default.
std::string AdresaWeb(std::string_view cheie, std::string_view implicita);
std::string FisierCaSuplimentar();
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
