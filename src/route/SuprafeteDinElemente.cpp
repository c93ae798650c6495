#include "route/SuprafeteDinElemente.hpp"

#include <cmath>

#include "core/Geometry.hpp"
#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"

namespace QV::Traseu {

namespace {

constexpr double kAcelasiPunct = 0.000000001;

bool acelasi(const Punct3& a, const Punct3& b) {
    return std::fabs(a.x - b.x) <= kAcelasiPunct && std::fabs(a.y - b.y) <= kAcelasiPunct &&
           std::fabs(a.z - b.z) <= kAcelasiPunct;
}

struct Plan {
    Punct3 c;
    double nx = 0, ny = 0, nz = 0;
    double cota(double x, double y) const { return c.z - ((y - c.y) * ny + (x - c.x) * nx) / nz; }
};

void AdaugaTriunghiPePlan(const Plan& plan, std::vector<Triunghi>& iesire, std::uint64_t element, double x0,
                          double y0, double x1, double y1, double x2, double y2) {
    const double arie = std::fabs((x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)) / 2;
    if (!(arie >= 0.000001)) return;
    iesire.push_back({x0, y0, plan.cota(x0, y0), x1, y1, plan.cota(x1, y1), x2, y2, plan.cota(x2, y2), element});
}

bool convex(const Inel3& p) {
    const std::size_t n = p.size();
    int semn = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const Punct3& a = p[k];
        const Punct3& b = p[(k + 1) % n];
        const Punct3& c = p[(k + 2) % n];
        const double e1x = b.x - a.x, e1y = b.y - a.y, e2x = c.x - b.x, e2y = c.y - b.y;
        const double cross = e2y * e1x - e2x * e1y;
        if (std::fabs(cross) <= std::hypot(e1x, e1y) * std::hypot(e2x, e2y) * 0.000000000001) continue;
        const int s = cross > 0 ? 1 : -1;
        if (semn == 0)
            semn = s;
        else if (s != semn)
            return false;
    }
    return true;
}

}  // namespace

Inel3 CurataInel(const Inel3& inel) {
    Inel3 out;
    for (const auto& p : inel)
        if (out.empty() || !acelasi(p, out.back())) out.push_back(p);
    while (out.size() > 1 && acelasi(out.back(), out.front())) out.pop_back();
    return out;
}

std::vector<Triunghi> SuprafeteDinElemente(const std::vector<Inel3>& inele, std::uint64_t element) {
    std::vector<Triunghi> out;
    if (inele.empty()) return out;
    std::vector<Inel3> curate;
    for (std::size_t i = 0; i < inele.size(); ++i) {
        Inel3 c = CurataInel(inele[i]);
        if (c.size() >= 3)
            curate.push_back(std::move(c));
        else if (i == 0)
            return out;
    }
    const Inel3& exterior = curate.front();

    Plan plan;
    for (const auto& p : exterior) plan.c.x += p.x, plan.c.y += p.y, plan.c.z += p.z;
    const double n = static_cast<double>(exterior.size());
    plan.c.x /= n, plan.c.y /= n, plan.c.z /= n;
    for (std::size_t i = 0; i < exterior.size(); ++i) {
        const Punct3& a = exterior[i];
        const Punct3& b = exterior[(i + 1) % exterior.size()];
        const double xi = a.x - plan.c.x, yi = a.y - plan.c.y, zi = a.z - plan.c.z;
        const double xj = b.x - plan.c.x, yj = b.y - plan.c.y, zj = b.z - plan.c.z;
        plan.nx += (yi - yj) * (zi + zj);
        plan.ny += (zi - zj) * (xi + xj);
        plan.nz += (xi - xj) * (yi + yj);
    }
    const double lungime = std::sqrt(plan.nx * plan.nx + plan.ny * plan.ny + plan.nz * plan.nz);
    if (!(lungime > 0) || !(std::fabs(plan.nz) / lungime > 0.3)) return out;

    if (curate.size() == 1 && convex(exterior)) {
        for (std::size_t k = 1; k + 1 < exterior.size(); ++k)
            AdaugaTriunghiPePlan(plan, out, element, exterior[0].x, exterior[0].y, exterior[k].x, exterior[k].y,
                                 exterior[k + 1].x, exterior[k + 1].y);
        return out;
    }

    // Holes or reflex corners: a constrained Delaunay triangulation near the origin, for precision.
    std::vector<Core::Geom::Ring> rings;
    for (const auto& inel : curate) {
        Core::Geom::Ring r;
        for (const auto& p : inel) r.push_back({p.x - plan.c.x, p.y - plan.c.y});
        r.push_back(r.front());
        rings.push_back(std::move(r));
    }
    Core::GeosContext context;
    auto geos = Core::GeosGeometry::fromGeometry(context, Core::Geom::Geometry::fromRings(std::move(rings)));
    if (!geos) return out;
    auto triunghiuri = geos->constrainedDelaunayTriangles();
    if (!triunghiuri) return out;
    for (const auto& t : *triunghiuri) {
        const auto& p = t.points;
        AdaugaTriunghiPePlan(plan, out, element, p[0].x + plan.c.x, p[0].y + plan.c.y, p[1].x + plan.c.x,
                             p[1].y + plan.c.y, p[2].x + plan.c.x, p[2].y + plan.c.y);
    }
    return out;
}

}  // namespace QV::Traseu
