#pragma once
// Surface sets of the route's height checks: plan triangles with heights, each tagged with the
// host element it came from, and a uniform grid over them. The host bridge builds one set from
// the faces that look up (roads, terrain) and one from the faces that look down (ceilings).

#include <cstdint>
#include <string>
#include <vector>

namespace QV::Traseu {

struct ElementSuprafata {
    std::string guid;
    std::string tip;   // the obstacle word the host bridge chose
    friend bool operator==(const ElementSuprafata&, const ElementSuprafata&) = default;
};

struct Triunghi {
    double x0 = 0, y0 = 0, z0 = 0;
    double x1 = 0, y1 = 0, z1 = 0;
    double x2 = 0, y2 = 0, z2 = 0;
    std::uint64_t element = 0;   // index into the set's element list
    friend bool operator==(const Triunghi&, const Triunghi&) = default;
};

// A kept triangle shifted by the grid origin, ready for lookups.
struct TriunghiPregatit {
    double x0 = 0, y0 = 0, z0 = 0;
    double x1 = 0, y1 = 0, z1 = 0;
    double x2 = 0, y2 = 0, z2 = 0;
    double dublaArie = 0;          // twice the signed plan area, positive counter-clockwise
    double inversDublaArie = 0;
    std::uint64_t element = 0;

    bool AtingeDreptunghiul(double xmin, double ymin, double xmax, double ymax) const;
};

class Suprafete {
public:
    // Triangles naming no element of the list, or under 0.000001 m² in plan, are dropped silently.
    static Suprafete Construieste(std::vector<ElementSuprafata> elemente, std::vector<Triunghi> triunghiuri);

    std::vector<ElementSuprafata> elemente;
    std::vector<Triunghi> triunghiuri;
    std::vector<TriunghiPregatit> pregatite;
    double origineX = 0, origineY = 0;
    double intindereX = 0, intindereY = 0;
    double celula = 1, inversCelula = 1;
    std::int64_t coloane = 0, randuri = 0;
    std::vector<std::uint32_t> inceputuri;
    std::vector<std::uint32_t> intrari;
    std::uint64_t amprenta = 0;   // 0 exactly when no triangle was kept

private:
    template <class Fn>
    void PentruCelule(const TriunghiPregatit& t, Fn&& fn) const;
    std::vector<std::uint32_t> NumaraInCelule() const;
    void PuneInCelule();
};

}  // namespace QV::Traseu
