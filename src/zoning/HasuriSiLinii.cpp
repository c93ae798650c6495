#include "zoning/HasuriSiLinii.hpp"

#include <algorithm>
#include <utility>

#include "zoning/Simbologie.hpp"

namespace QV::Simbologie {
namespace {

constexpr std::string_view kPlina = "linie:plina:";
constexpr std::string_view kIntrerupta = "linie:intrerupta:";

TipLinie tipFix(std::string_view stil, std::string_view nume, std::int32_t fel, double perioada,
                double inaltime, std::vector<Liniuta> liniute, std::vector<Segment> segmente) {
    return TipLinie{std::string(stil), NumeCuPrefix(nume), fel, perioada, inaltime, std::move(liniute),
                    std::move(segmente)};
}

}  // namespace

Hasura DefinitieHasura(std::string_view stil, std::string_view numeHasura, std::vector<LinieHasura> linii,
                       std::array<std::uint8_t, 8> model) {
    return Hasura{std::string(stil), NumeCuPrefix(numeHasura), std::move(linii), model};
}

std::optional<Hasura> HasuraDinStil(std::string_view stil) {
    if (stil == "hasura:diagonale")
        return DefinitieHasura(stil, "hașură diagonală", {{45, 2, 0, 0}},
                               {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88})
            .take();
    if (stil == "hasura:verticale")
        return DefinitieHasura(stil, "hașură verticală", {{90, 2, 0, 0}},
                               {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88})
            .take();
    if (stil == "hasura:orizontale")
        return DefinitieHasura(stil, "hașură orizontală", {{0, 2, 0, 0}},
                               {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00})
            .take();
    if (stil == "hasura:grila")
        return DefinitieHasura(stil, "grilă", {{0, 2, 0, 0}, {90, 2, 0, 0}},
                               {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88})
            .take();
    if (stil == "hasura:romburi")
        return DefinitieHasura(stil, "romburi", {{45, 2, 0, 0}, {135, 2, 0, 0}},
                               {0x99, 0x66, 0x66, 0x99, 0x99, 0x66, 0x66, 0x99})
            .take();
    if (stil == "hasura:buline")
        // Dots: pieces 0.2 long every 2 along lines 2 apart.
        return DefinitieHasura(stil, "buline", {{0, 2, 0.2, 1.8}},
                               {0x88, 0x00, 0x00, 0x00, 0x88, 0x00, 0x00, 0x00})
            .take();
    return std::nullopt;
}

bool SegmenteTipLinie(char litera, double x, std::vector<Segment>& s) {
    auto adauga = [&](double x1, double y1, double x2, double y2) {
        s.push_back(Segment{x + x1, y1, x + x2, y2});
    };
    switch (litera) {
    case 'A':
        adauga(0, -0.8, 0.5, 0.8);
        adauga(0.5, 0.8, 1, -0.8);
        adauga(0.25, -0.1, 0.75, -0.1);
        return true;
    case 'E':
        adauga(1, 0.8, 0, 0.8);
        adauga(0, 0.8, 0, -0.8);
        adauga(0, -0.8, 1, -0.8);
        adauga(0, 0, 0.8, 0);
        return true;
    case 'G':
        adauga(1, 0.8, 0, 0.8);
        adauga(0, 0.8, 0, -0.8);
        adauga(0, -0.8, 1, -0.8);
        adauga(1, -0.8, 1, 0);
        adauga(1, 0, 0.5, 0);
        return true;
    case 'L':
        adauga(0, 0.8, 0, -0.8);
        adauga(0, -0.8, 1, -0.8);
        return true;
    case 'S':
        adauga(1, 0.8, 0, 0.8);
        adauga(0, 0.8, 0, 0);
        adauga(0, 0, 1, 0);
        adauga(1, 0, 1, -0.8);
        adauga(1, -0.8, 0, -0.8);
        return true;
    case 'T':
        adauga(0, 0.8, 1, 0.8);
        adauga(0.5, 0.8, 0.5, -0.8);
        return true;
    default:
        return false;
    }
}

std::optional<TipLinie> DefinitieTipLinie(std::string_view stil, bool intrerupta, std::string_view litere) {
    if (litere.empty()) return std::nullopt;
    std::string nume(litere);
    if (intrerupta) nume += " întreruptă";
    TipLinie t{std::string(stil), NumeCuPrefix(nume), 2, 16, 1.6, {}, {}};

    // The lettering ends at 15.4 of the 16-unit period; the line stops 0.6 before it.
    const auto n = static_cast<double>(litere.size());
    const double latime = n + 0.4 * (n - 1);
    const double start = 15.4 - latime;
    const double capat = start - 0.6;
    if (!intrerupta) {
        t.segmente.push_back(Segment{0, 0, capat, 0});
    } else {
        for (int k = 0;; ++k) {
            const double x = 3.0 * k;
            if (!(x < capat)) break;
            const double sfarsit = std::min(x + 2, capat);
            if (sfarsit > x) t.segmente.push_back(Segment{x, 0, sfarsit, 0});
        }
    }
    for (std::size_t i = 0; i < litere.size(); ++i)
        if (!SegmenteTipLinie(litere[i], start + 1.4 * static_cast<double>(i), t.segmente)) return std::nullopt;
    return t.take();
}

std::optional<TipLinie> TipLinieDinStil(std::string_view stil) {
    if (stil == "linie:plina") return TipLinie{std::string(stil), {}, 0, 0, 0, {}, {}}.take();
    if (stil == "linie:intrerupta") return tipFix(stil, "întreruptă", 1, 3, 0, {{2, 1}}, {}).take();
    if (stil == "linie:punct-linie") return tipFix(stil, "punct-linie", 1, 6, 0, {{4, 1}, {0, 1}}, {}).take();
    if (stil == "linie:cu-x")
        return tipFix(stil, "cu x", 2, 5, 1, {}, {{0, 0, 5, 0}, {2, -0.5, 3, 0.5}, {2, 0.5, 3, -0.5}}).take();
    if (stil == "linie:patratele")
        return tipFix(stil, "cu pătrățele", 2, 5, 1, {},
                      {{0, 0, 5, 0}, {2, -0.5, 3, -0.5}, {3, -0.5, 3, 0.5}, {3, 0.5, 2, 0.5}, {2, 0.5, 2, -0.5}})
            .take();
    if (stil == "linie:cale-ferata")
        return tipFix(stil, "cale ferată", 2, 3, 1.2, {}, {{0, 0, 3, 0}, {1.5, -0.6, 1.5, 0.6}}).take();
    if (stil == "linie:tripla")
        return tipFix(stil, "triplă", 2, 5, 1, {}, {{0, -0.5, 5, -0.5}, {0, 0, 5, 0}, {0, 0.5, 5, 0.5}}).take();
    if (stil.size() > kPlina.size() && stil.starts_with(kPlina))
        return DefinitieTipLinie(stil, false, stil.substr(kPlina.size()));
    if (stil.size() > kIntrerupta.size() && stil.starts_with(kIntrerupta))
        return DefinitieTipLinie(stil, true, stil.substr(kIntrerupta.size()));
    return std::nullopt;
}

}  // namespace QV::Simbologie
