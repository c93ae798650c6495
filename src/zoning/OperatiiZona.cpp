#include "zoning/OperatiiZona.hpp"

#include <array>

#include "core/Limba.hpp"

namespace QV::Zone {

namespace {

struct Descriere {
    std::string_view nume;
    std::string_view ro;
    std::string_view en;
};

constexpr std::array<Descriere, 7> kOperatii = {{
    {"combine", "Combină zonele", "Combine zones"},
    {"combineToNew", "Combină în zonă nouă", "Combine into a new zone"},
    {"splitByLine", "Decupează cu linie", "Cut with a line"},
    {"extendToLine", "Extinde până la linie", "Extend to a line"},
    {"subtractCorridor", "Decupează cu coridor", "Cut with a corridor"},
    {"corridorFromAxis", "Zonă ZRS din traseu", "ZRS zone from a route"},
    {"bandFromArea", "Bandă de protecție", "Protection band"},
}};

const Descriere* descriere(Operatie operatie) {
    const auto i = static_cast<std::size_t>(operatie);
    return i < kOperatii.size() ? &kOperatii[i] : nullptr;
}

// The hints of an operation that needs exactly one zone.
void oZona(std::vector<std::string>& out, const Numaratori& n) {
    if (n.zones == 0)
        out.emplace_back("geom.delta.pickZone");
    else if (n.zones > 1)
        out.emplace_back("geom.delta.keepOneZone");
}

}  // namespace

std::string_view NumeOperatie(Operatie operatie) {
    const Descriere* d = descriere(operatie);
    return d ? d->nume : std::string_view();
}

std::optional<Operatie> OperatieDinNume(std::string_view nume) {
    for (std::size_t i = 0; i < kOperatii.size(); ++i)
        if (kOperatii[i].nume == nume) return static_cast<Operatie>(i);
    return std::nullopt;
}

std::string EtichetaOperatie(Operatie operatie) {
    const Descriere* d = descriere(operatie);
    if (!d) return {};
    return std::string(Limba::Curenta() == Limba::kEngleza ? d->en : d->ro);
}

const std::vector<GrupOperatii>& GrupuriOperatii() {
    static const std::vector<GrupOperatii> kGrupuri = {
        {"zones", {Operatie::combine}},
        {"context", {Operatie::combineToNew}},
        {"line", {Operatie::splitByLine, Operatie::extendToLine}},
        {"protect", {Operatie::subtractCorridor, Operatie::corridorFromAxis, Operatie::bandFromArea}},
    };
    return kGrupuri;
}

bool SelectiaPotriveste(Operatie operatie, const Numaratori& n) {
    // Computed in 64 bits: two counts near the int32 limit must not overflow when added.
    const std::int64_t axe = std::int64_t{n.lines} + n.polylines;
    switch (operatie) {
        case Operatie::combine: return n.zones >= 2;
        case Operatie::combineToNew: return n.context >= 2;
        case Operatie::splitByLine:
        case Operatie::extendToLine: return n.zones == 1 && n.polylines >= 1;
        case Operatie::subtractCorridor: return n.zones == 1 && n.context == 1;
        case Operatie::corridorFromAxis: return axe == 1 && n.zones == 0;
        case Operatie::bandFromArea: return (n.zones == 1 && n.context == 0) || (n.context == 1 && n.zones == 0);
    }
    return false;
}

std::vector<std::string> MesajeSelectie(Operatie operatie, const Numaratori& n) {
    std::vector<std::string> out;
    const std::int64_t axe = std::int64_t{n.lines} + n.polylines;
    switch (operatie) {
        case Operatie::combine:
            if (n.zones == 0) out.emplace_back("geom.delta.pickTwoZones");
            if (n.zones == 1) out.emplace_back("geom.delta.pickAnotherZone");
            break;
        case Operatie::combineToNew:
            if (n.context == 0) out.emplace_back("geom.delta.pickTwoContext");
            if (n.context == 1) out.emplace_back("geom.delta.pickAnotherContext");
            break;
        case Operatie::splitByLine:
        case Operatie::extendToLine:
            oZona(out, n);
            if (n.polylines == 0) out.emplace_back("geom.delta.pickPolyline");
            break;
        case Operatie::subtractCorridor:
            oZona(out, n);
            if (n.context == 0)
                out.emplace_back("geom.delta.pickContext");
            else if (n.context > 1)
                out.emplace_back("geom.delta.keepOneContext");
            break;
        case Operatie::corridorFromAxis:
            if (axe == 0)
                out.emplace_back("geom.delta.pickOnePolyline");
            else if (axe > 1)
                out.emplace_back("geom.delta.keepOnePolyline");
            if (n.zones > 0) out.emplace_back("geom.delta.dropZones");
            break;
        case Operatie::bandFromArea:
            if (n.zones == 0 && n.context == 0)
                out.emplace_back("geom.delta.zoneOrContext");
            else if (n.zones > 0 && n.context > 0)
                out.emplace_back("geom.delta.notBoth");
            else if (n.zones > 1 && n.context == 0)
                out.emplace_back("geom.delta.keepOneZone");
            else if (n.zones == 0 && n.context > 1)
                out.emplace_back("geom.delta.keepOneContext");
            break;
    }
    return out;
}

}  // namespace QV::Zone
