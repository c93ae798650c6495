#pragma once
// The territorial balance: the zones of "ZFExistenta" and "ZFPropusa" measured with GEOS, grouped
// by zone code, rounded so that every column adds up (largest remainder for the shares), the
// coverage of the plan limit or of the intravilan put into words, and the whole written as
// "bilant_teritorial.csv". Areas are planar square metres of Stereo 70.
//
// Pure computation over the values handed in: every call makes its own GEOS context and keeps no
// state, so any thread may call it (the kept balance runs it on the validation worker).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"
#include "core/Geometry.hpp"

namespace QV::Store {
class ReadSnapshot;
}

namespace QV::Core::Export::Bilant {

inline constexpr std::string_view kStratExistent = "ZFExistenta";
inline constexpr std::string_view kStratPropus = "ZFPropusa";
inline constexpr std::string_view kStratPlan = "PlanSpatial";
inline constexpr std::string_view kIntravilanExistent = "LimitaIntravilanExistenta";
inline constexpr std::string_view kIntravilanPropus = "LimitaIntravilanPropusa";
inline constexpr std::string_view kNumeFisier = "bilant_teritorial.csv";

// Units of a table: 1 hectares, any other value square metres.
inline constexpr int kHectare = 1;
inline constexpr int kMetriPatrati = 0;

// One zone as read. A column that is missing, null or not text gives an empty text.
struct Zona {
    std::string codZf;
    std::string tipZf;
    std::string codSzf;
    std::string tipSzf;
    Geom::Geometry geometrie;
};

// The reference geometries; the intravilan lists are filled only for a "PUG" plan.
struct Limite {
    std::vector<Geom::Geometry> plan;
    std::vector<Geom::Geometry> intravilanExistent;
    std::vector<Geom::Geometry> intravilanPropus;
};

// How the zones of one layer cover their reference (m²).
struct Acoperire {
    bool verificata = false;
    bool taiata = false;
    bool areReferinta = false;
    double arieReferinta = 0;
    double sumaZonelor = 0;
    double arieReuniune = 0;
    double suprapuneri = 0;
    double faraZona = 0;
    double inAfara = 0;
    std::string mesaj;  // why the coverage could not be verified; empty when verificata
};

struct SumaCod {
    std::string cod;
    std::string denumire;
    double existent = 0;
    double propus = 0;
    std::uint64_t nrExistent = 0;
    std::uint64_t nrPropus = 0;
};

struct Masuratori {
    // Codes in ascending byte order, the entry with the empty code last.
    std::vector<SumaCod> randuri;
    std::uint64_t zoneExistente = 0;
    std::uint64_t zonePropuse = 0;
    Acoperire existent;
    Acoperire propus;
};

struct RandTabel {
    std::string cod;
    std::string denumire;
    std::string existent;
    std::string existentProcent;
    std::string propus;
    std::string propusProcent;
    std::string diferenta;
    friend bool operator==(const RandTabel&, const RandTabel&) = default;
};

struct Tabel {
    std::string unitate;  // "ha" or "mp"
    std::vector<RandTabel> randuri;
    RandTabel total;
};

// One layer measured against its reference: the coverage and one area per zone, in zone order.
struct MasuraStrat {
    Acoperire acoperire;
    std::vector<double> arii;
};

// True when the text, upper-cased in ASCII, is "PUG".
bool estePug(std::string_view tipPlan);

// The layers of a GeoPackage file (the deliverable just written), measured. Layers that are not
// in the file count as empty; open, scan and read failures are answered unchanged.
Result<Masuratori> citesteStraturile(const std::filesystem::path& gpkg, std::string_view tipPlan);

// One layer of a store snapshot, in primary-key order. Features without a geometry, or whose
// blob cannot be decoded, are left out without a word.
Result<std::vector<Zona>> zoneleStratului(const Store::ReadSnapshot& snapshot, std::string_view strat);
Result<std::vector<Geom::Geometry>> geometriileStratului(const Store::ReadSnapshot& snapshot, std::string_view strat);

Masuratori alcatuieste(const std::vector<Zona>& existente, const std::vector<Zona>& propuse, const Limite& limite);
// Never fails: a GEOS failure becomes the coverage's message and the values so far stay.
MasuraStrat taieLaIntravilan(const std::vector<Zona>& zone, const std::vector<Geom::Geometry>& referinte,
                             bool taie);
Tabel calculeaza(const Masuratori& masuratori, int unitate);
// The finding of one layer ("existent" or "propus"), or an empty text.
std::string verificaAcoperirea(const Acoperire& acoperire, std::string_view eticheta, int unitate);
// The whole CSV file, byte for byte: UTF-8 with its byte order mark, CR LF line ends.
std::string scrieCsv(const Masuratori& masuratori, int unitate, std::string_view titlu);

// Writes scrieCsv's text to the file: first beside it under the name followed by ".partial", then
// moved over the final name, so that a failed write never leaves a half file under the final
// name. Code 1 (context "Bilant::scrieFisierCsv") when either step fails; the partial file is
// removed then.
Result<void> scrieFisierCsv(const std::filesystem::path& fisier, const Masuratori& masuratori, int unitate,
                            std::string_view titlu);

// Number and text helpers of the table and the findings (decimal comma, whatever the locale).
std::string formateaza(double valoare, int zecimale);
std::string grupeazaMiile(std::string_view text);
std::string textArie(double arieMp, int unitate);
std::string textValoare(std::int64_t rotunjit, int unitate);
std::string textProcent(std::int64_t sutimi);
std::string textCsv(std::string_view text);

}  // namespace QV::Core::Export::Bilant
