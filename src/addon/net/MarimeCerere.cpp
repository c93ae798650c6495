#include "addon/net/MarimeCerere.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace QV::Core::GisApi {

namespace {

struct CasetaCitita {
    double x0, y0, x1, y1;
    double dx() const { return std::fabs(x1 - x0); }
    double dy() const { return std::fabs(y1 - y0); }
};

bool albMarime(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The standard conversion's reading (leading white space, a sign, decimals, exponents), but
// independent of the process's locale.
bool citesteNumarCaseta(std::string_view t, std::size_t& i, double& out) {
    while (i < t.size() && albMarime(t[i])) ++i;
    std::size_t start = i;
    if (start < t.size() && t[start] == '+' && start + 1 < t.size() && t[start + 1] != '-') ++start;
    const auto [end, ec] = std::from_chars(t.data() + start, t.data() + t.size(), out);
    if (ec != std::errc() && ec != std::errc::result_out_of_range) return false;
    if (end == t.data() + start) return false;
    i = static_cast<std::size_t>(end - t.data());
    return true;
}

std::optional<CasetaCitita> citesteCaseta(std::string_view t) {
    std::array<double, 4> v{};
    std::size_t i = 0;
    for (double& x : v) {
        while (i < t.size() && (t[i] == ',' || t[i] == ' ')) ++i;
        if (!citesteNumarCaseta(t, i, x)) return std::nullopt;
    }
    return CasetaCitita{v[0], v[1], v[2], v[3]};
}

double marjaPozitiva(std::int32_t m) { return m < 0 ? 0.0 : static_cast<double>(m); }

constexpr std::array<double, 4> kPasiOrto = {0.2, 0.25, 0.5, 1.0};
constexpr std::array<std::int32_t, 3> kPasiTeren = {1, 2, 5};

std::string intregCaseta(double v) { return std::to_string(static_cast<long long>(v)); }

}  // namespace

double SuprafataKm2(std::string_view caseta, std::int32_t marja) {
    const auto c = citesteCaseta(caseta);
    if (!c) return 0;
    const double m = marjaPozitiva(marja);
    return (c->dx() + 2 * m) * (c->dy() + 2 * m) / 1'000'000.0;
}

double PasOrtofoto(std::string_view caseta, std::int32_t marja) {
    const auto c = citesteCaseta(caseta);
    if (!c) return 0.2;
    const double m = marjaPozitiva(marja);
    for (double s : kPasiOrto) {
        const double coloane = std::ceil((c->dx() + 2 * m) / s);
        const double randuri = std::ceil((c->dy() + 2 * m) / s);
        if (coloane * randuri <= 16'000'000.0) return s;
    }
    return 1.0;
}

double PasPrivireOrtofoto(std::string_view caseta, double latimePixeli) {
    const auto c = citesteCaseta(caseta);
    if (!c) return 0.2;
    const double b = PasOrtofoto(caseta, 0);
    const double l = std::max(c->dx(), c->dy());
    if (!(latimePixeli > 0) || !(l > 0)) return b;
    const double r = l / latimePixeli + 0.000000001;
    double d = 0.2;
    for (double s : kPasiOrto)
        if (s <= r) d = s;
    return std::max(b, d);
}

std::int32_t PasTeren(std::string_view caseta, std::int32_t marja) {
    const auto c = citesteCaseta(caseta);
    if (!c) return 1;
    const double m = marjaPozitiva(marja);
    for (std::int32_t s : kPasiTeren) {
        const double nx = std::floor((c->dx() + 2 * m) / s);
        const double ny = std::floor((c->dy() + 2 * m) / s);
        if ((nx + 1) * (ny + 1) <= 40'000.0) return s;
    }
    return 5;
}

std::int32_t PasUmbrire(std::string_view caseta) {
    const auto c = citesteCaseta(caseta);
    if (!c) return 1;
    const double l = std::max(c->dx(), c->dy());
    std::int32_t pas = 1;
    for (std::int32_t s : kPasiTeren)
        if (l / s >= 60) pas = s;
    return pas;
}

std::string CasetaRedusa(double minX, double minY, double maxX, double maxY, double limitaKm2) {
    const double w = maxX - minX;
    const double h = maxY - minY;
    if (w > 0 && h > 0 && limitaKm2 > 0 && limitaKm2 * 1'000'000.0 < w * h) {
        const double k = std::sqrt(limitaKm2 * 1'000'000.0 / (w * h));
        const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
        minX = cx - w * k / 2;
        maxX = cx + w * k / 2;
        minY = cy - h * k / 2;
        maxY = cy + h * k / 2;
    }
    return intregCaseta(std::ceil(minX)) + "," + intregCaseta(std::ceil(minY)) + "," + intregCaseta(std::floor(maxX)) + "," +
           intregCaseta(std::floor(maxY));
}

namespace {

std::string redusaNormalizata(const CasetaCitita& c, double limitaKm2) {
    return CasetaRedusa(std::min(c.x0, c.x1), std::min(c.y0, c.y1), std::max(c.x0, c.x1), std::max(c.y0, c.y1),
                        limitaKm2);
}

}  // namespace

std::string CasetaInLimita(std::string_view caseta, double limitaKm2) {
    const auto c = citesteCaseta(caseta);
    if (!c) return std::string(caseta);
    if (limitaKm2 < c->dx() * c->dy() / 1'000'000.0) return redusaNormalizata(*c, limitaKm2);
    return std::string(caseta);
}

std::optional<PlanTeren> PlanificaTeren(std::string_view caseta, std::int32_t marja, double limitaKm2) {
    const std::int32_t m = marja < 0 ? 0 : marja;
    const auto c = citesteCaseta(caseta);
    if (!c) return PlanTeren{std::string(caseta), m, PasTeren(caseta, m)};
    for (std::int32_t n = m; n >= 0; --n)
        if ((2.0 * n + c->dy()) * (2.0 * n + c->dx()) / 1'000'000.0 <= limitaKm2)
            return PlanTeren{std::string(caseta), n, PasTeren(caseta, n)};
    if (c->dx() * c->dy() / 1'000'000.0 > limitaKm2 * 1.01) return std::nullopt;
    const std::string t = redusaNormalizata(*c, limitaKm2);
    return PlanTeren{t, 0, PasTeren(t, 0)};
}

std::string TextLimitaTeren(std::string_view caseta, double limitaKm2) {
    const auto c = citesteCaseta(caseta);
    if (!c || PlanificaTeren(caseta, 0, limitaKm2)) return {};
    const long long a = std::llround(limitaKm2 * 100);
    const long long b = std::llround(c->dx() * c->dy() / 10'000.0);
    return "Terenul vine pe cel mult " + std::to_string(a) + " ha, iar cadrul are " + std::to_string(b) +
           " ha. Trage un cadru mai mic.";
}

int VerdictOrtofoto(double procent, std::string_view loturiNecitite, bool ultimaIncercare) {
    if (procent >= 0 && procent < 0.05) return kRenunta;
    if (loturiNecitite.find_first_not_of(" \t,") == std::string_view::npos) return kAcceptaOrtofoto;
    if (procent < 0 || procent >= 99.95) return kAcceptaOrtofoto;
    return ultimaIncercare ? kRenunta : kCereDinNou;
}

double NumarDinAntet(std::string_view v) {
    std::size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
    if (i >= v.size() || v[i] < '0' || v[i] > '9') return -1;
    std::string text;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') text += v[i++];
    if (i < v.size() && (v[i] == '.' || v[i] == ',')) {
        ++i;
        std::string fractie;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') fractie += v[i++];
        if (!fractie.empty()) text += "." + fractie;
    }
    double out = 0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

}  // namespace QV::Core::GisApi
