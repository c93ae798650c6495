#pragma once
// The office's jobs on the planning platform as the upload lists them: the reader of the
// platform's answer, the folding and matching of titles, the ranking against the plan's area,
// the job shown for the plan, and the arguments of the assistant's upload tool.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Error.hpp"
#include "core/Geometry.hpp"

namespace QV::Core {
class GeosContext;
namespace Geom {
class CoordTransformer;
}
}  // namespace QV::Core

namespace QV::Core::Nimbara {

struct LegaturaPlan;

struct LucrareNimbara {
    std::string id;  // never empty
    std::string titlu;
    std::string localitate;
    std::string siruta;
    std::string stare;  // "planning", "completed", "archived" …
    std::vector<Geom::Geometry> parcele;  // Stereo 70 metres
};

struct ClasamentLucrari {
    std::vector<std::string> ordine;
    std::optional<std::string> sugerata;
    std::map<std::string, double> suprapuneri;  // square metres, jobs that overlap only
};

// The list the upload service keeps after a listing; the parcels are not kept.
struct ListaLucrari {
    std::string cont;
    std::vector<LucrareNimbara> lucrari;
    std::optional<std::string> sugerata;
};

struct LucrareaAleasa {
    std::string id;
    std::string titlu;
    bool sugerata = false;
    bool aleasa = false;
    bool lipsaDinLista = false;
    friend bool operator==(const LucrareaAleasa&, const LucrareaAleasa&) = default;
};

struct ArgumenteUrcare {
    int actiune = 0;  // index into ActiuniUrcare()
    std::string work;
    friend bool operator==(const ArgumenteUrcare&, const ArgumenteUrcare&) = default;
};

// The platform's job answer. A parcel declaring EPSG:3844 is taken as it is, one declaring
// EPSG:4326 (or CRS84) or nothing is moved from longitude/latitude to Stereo 70, and one declaring
// any other system is left out, as is one that does not read. A body that is not a JSON array
// fails with code 7; a failed transformation fails the whole reading.
Result<std::vector<LucrareNimbara>> lucrariDinRaspuns(std::string_view corp, Geom::CoordTransformer& transformator);

bool LucrareIncheiata(const LucrareNimbara& lucrare);

// ASCII capitals and the Romanian letters with diacritics (both ș/ş and ț/ţ forms) to plain
// lower case; every other byte unchanged.
std::string PliazaText(std::string_view text);
// Folded, then stripped of spaces at both ends.
std::string TitluPliat(std::string_view text);
// Same folded title, and not an empty one.
bool TitluriEgale(std::string_view a, std::string_view b);

std::vector<LucrareNimbara> FiltreazaLucrarile(const std::vector<LucrareNimbara>& lucrari, std::string_view cauta);

// Overlapping jobs of the project's locality first, then the locality's other jobs, then the
// rest; fails only when the plan's area cannot be handed to GEOS.
Result<ClasamentLucrari> ClaseazaLucrarile(const std::vector<LucrareNimbara>& lucrari, std::string_view siruta,
                                           const Geom::Geometry& zonaPlanului, const GeosContext& geos);

ListaLucrari OrdoneazaLucrarile(std::vector<LucrareNimbara> lucrari, const ClasamentLucrari& clasament,
                                std::string cont);

std::optional<LucrareaAleasa> LucrareaAleasaDin(const LegaturaPlan& legatura, const std::optional<ListaLucrari>& lista);

// The nine actions of "set_nimbara_upload", in their fixed order.
const std::vector<std::string>& ActiuniUrcare();

// Nothing when the arguments are refused; `mesaj`, when given, then says why in the interface
// language.
std::optional<ArgumenteUrcare> ArgumenteUnealtaUrcare(const nlohmann::json& argumente, std::string* mesaj);

}  // namespace QV::Core::Nimbara
