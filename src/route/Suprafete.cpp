#include "route/Suprafete.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace QV::Traseu {

namespace {

constexpr double kArieMinima = 0.000001;

double arieInPlan(const Triunghi& t) {
    return std::fabs((t.y2 - t.y0) * (t.x1 - t.x0) - (t.y1 - t.y0) * (t.x2 - t.x0)) / 2;
}

struct Fnv64 {
    std::uint64_t h = 0x14650fb0739d0383ull;
    void octet(std::uint8_t b) { h = (h ^ b) * 0x100000001b3ull; }
    void cuvant(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) octet(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void real(double d) { cuvant(std::bit_cast<std::uint64_t>(d)); }
    void text(const std::string& s) {
        for (unsigned char c : s) octet(c);
    }
};

}  // namespace

bool TriunghiPregatit::AtingeDreptunghiul(double xmin, double ymin, double xmax, double ymax) const {
    const double s = dublaArie > 0 ? 1.0 : -1.0;
    const double xs[3] = {x0, x1, x2};
    const double ys[3] = {y0, y1, y2};
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const double dx = xs[j] - xs[i], dy = ys[j] - ys[i];
        const double nx = s * dy, ny = -s * dx;
        const double qx = nx > 0 ? xmin : xmax;
        const double qy = ny > 0 ? ymin : ymax;
        if (nx * (qx - xs[i]) + ny * (qy - ys[i]) > 0) return false;
    }
    return true;
}

template <class Fn>
void Suprafete::PentruCelule(const TriunghiPregatit& t, Fn&& fn) const {
    const double mnx = std::min({t.x0, t.x1, t.x2}), mxx = std::max({t.x0, t.x1, t.x2});
    const double mny = std::min({t.y0, t.y1, t.y2}), mxy = std::max({t.y0, t.y1, t.y2});
    const double e = ((mxx - mnx) + (mxy - mny)) * 0.000000002 + 0.000001;
    const auto c0 = static_cast<std::int64_t>(mnx / celula), c1 = static_cast<std::int64_t>(mxx / celula);
    const auto r0 = static_cast<std::int64_t>(mny / celula), r1 = static_cast<std::int64_t>(mxy / celula);
    for (std::int64_t r = r0; r <= r1; ++r)
        for (std::int64_t c = c0; c <= c1; ++c) {
            // Rounding can put a corner vertex one cell past the grid; such cells do not exist.
            if (r < 0 || c < 0 || r >= randuri || c >= coloane) continue;
            if (t.AtingeDreptunghiul(static_cast<double>(c) * celula - e, static_cast<double>(r) * celula - e,
                                     static_cast<double>(c + 1) * celula + e, static_cast<double>(r + 1) * celula + e))
                fn(static_cast<std::size_t>(r * coloane + c));
        }
}

std::vector<std::uint32_t> Suprafete::NumaraInCelule() const {
    std::vector<std::uint32_t> numar(static_cast<std::size_t>(coloane * randuri), 0);
    for (const auto& t : pregatite) PentruCelule(t, [&](std::size_t k) { ++numar[k]; });
    return numar;
}

void Suprafete::PuneInCelule() {
    const auto numar = NumaraInCelule();
    inceputuri.assign(numar.size() + 1, 0);
    for (std::size_t k = 0; k < numar.size(); ++k) inceputuri[k + 1] = inceputuri[k] + numar[k];
    intrari.assign(inceputuri.back(), 0);
    std::vector<std::uint32_t> urmator(inceputuri.begin(), inceputuri.end() - 1);
    for (std::size_t i = 0; i < pregatite.size(); ++i)
        PentruCelule(pregatite[i], [&](std::size_t k) { intrari[urmator[k]++] = static_cast<std::uint32_t>(i); });
}

Suprafete Suprafete::Construieste(std::vector<ElementSuprafata> elemente, std::vector<Triunghi> triunghiuri) {
    Suprafete s;
    s.elemente = std::move(elemente);
    double sumaArii = 0;
    double mnx = std::numeric_limits<double>::infinity(), mny = mnx;
    double mxx = -mnx, mxy = -mnx;
    for (auto& t : triunghiuri) {
        if (t.element >= s.elemente.size()) continue;
        const double arie = arieInPlan(t);
        if (!(arie >= kArieMinima)) continue;
        sumaArii += arie;
        for (double x : {t.x0, t.x1, t.x2}) mnx = std::min(mnx, x), mxx = std::max(mxx, x);
        for (double y : {t.y0, t.y1, t.y2}) mny = std::min(mny, y), mxy = std::max(mxy, y);
        s.triunghiuri.push_back(t);
    }
    if (s.triunghiuri.empty()) return s;

    Fnv64 h;
    for (const auto& t : s.triunghiuri) {
        for (double v : {t.x0, t.y0, t.z0, t.x1, t.y1, t.z1, t.x2, t.y2, t.z2}) h.real(v);
        h.cuvant(t.element);
    }
    for (const auto& e : s.elemente) {
        h.text(e.guid);
        h.octet(0x7C);
        h.text(e.tip);
        h.octet(0x7C);
    }
    s.amprenta = h.h == 0 ? 1 : h.h;

    s.origineX = mnx;
    s.origineY = mny;
    s.intindereX = mxx - mnx;
    s.intindereY = mxy - mny;
    const double tipic = std::sqrt(sumaArii / static_cast<double>(s.triunghiuri.size()));
    const double c0 = std::clamp(tipic, 0.5, 20.0);
    // A large site of small triangles stays near 2^20 cells.
    s.celula = std::max(c0, std::sqrt((s.intindereX + c0) * (s.intindereY + c0) * std::ldexp(1.0, -20)));
    s.inversCelula = 1 / s.celula;
    s.coloane = static_cast<std::int64_t>(s.intindereX / s.celula) + 1;
    s.randuri = static_cast<std::int64_t>(s.intindereY / s.celula) + 1;

    s.pregatite.reserve(s.triunghiuri.size());
    for (const auto& t : s.triunghiuri) {
        TriunghiPregatit p;
        p.x0 = t.x0 - mnx, p.y0 = t.y0 - mny, p.z0 = t.z0;
        p.x1 = t.x1 - mnx, p.y1 = t.y1 - mny, p.z1 = t.z1;
        p.x2 = t.x2 - mnx, p.y2 = t.y2 - mny, p.z2 = t.z2;
        p.dublaArie = (p.y2 - p.y0) * (p.x1 - p.x0) - (p.y1 - p.y0) * (p.x2 - p.x0);
        p.inversDublaArie = 1 / p.dublaArie;
        p.element = t.element;
        s.pregatite.push_back(p);
    }
    s.PuneInCelule();
    return s;
}

}  // namespace QV::Traseu
