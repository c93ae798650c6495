// The planning platform's list of the office's jobs, the body exactly as the upload reads it: the
// jobs with their parcels (moved to Stereo 70 by PROJ, made once per process), then what the upload
// does with a list it read: ranked against the plan's area and locality, searched by title, kept in
// its ranked order and matched against the plan's link. A list that reads keeps only jobs with an
// id, and the ranking names each of them once.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "addon/net/urcare/LegaturaPlan.hpp"
#include "addon/net/urcare/LucrariNimbara.hpp"
#include "core/geos/GeosContext.hpp"
#include "import/CoordTransformer.hpp"

namespace {

struct JobListRig {
    QV::Core::Geom::CoordTransformer transformer;
    QV::Core::GeosContext geos;
    // A plan area in Stereo 70 near Cluj-Napoca, where the seeds' parcels lie.
    QV::Core::Geom::Geometry planArea = QV::Core::Geom::Geometry::fromRings(
        {{{390000, 585000}, {390200, 585000}, {390200, 585150}, {390000, 585150}, {390000, 585000}}});
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace QV::Core::Nimbara;
    static JobListRig rig;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    auto jobs = lucrariDinRaspuns(body, rig.transformer);
    if (!jobs) return 0;
    std::set<std::string> ids;
    for (const LucrareNimbara& job : *jobs) {
        if (job.id.empty()) std::abort();
        ids.insert(job.id);
    }
    auto ranking = ClaseazaLucrarile(*jobs, "54975", rig.planArea, rig.geos);
    if (!ranking) return 0;
    if (std::set<std::string>(ranking->ordine.begin(), ranking->ordine.end()) != ids) std::abort();
    if (ranking->sugerata && !ids.contains(*ranking->sugerata)) std::abort();
    for (const auto& [id, area] : ranking->suprapuneri)
        if (!ids.contains(id) || !(area > 0)) std::abort();

    (void)FiltreazaLucrarile(*jobs, jobs->empty() ? std::string("puz") : jobs->front().titlu);
    const ListaLucrari list = OrdoneazaLucrarile(*jobs, *ranking, "cont-1");
    if (list.lucrari.size() != jobs->size()) std::abort();
    LegaturaPlan link;
    if (!jobs->empty()) link.lucrari["cont-1"] = jobs->back().id;
    (void)LucrareaAleasaDin(link, std::optional<ListaLucrari>(list));
    return 0;
}
