#include "core/Stereo70Locator.hpp"

#include <cmath>

namespace QV::Core::Geom {

namespace {

constexpr const char* kWhere = "Geom::LoculDinStereo70";

// WGS 84: semi-major axis, first eccentricity squared, and a(1 − e²).
constexpr double kA = 6378137.0;
constexpr double kE2 = 0.00669437999014;
constexpr double kAOneMinusE2 = 6335439.327292829;
constexpr double kDeg = 0.017453292519943295;

std::unexpected<Error> locatorFailure(const char* message) {
    return fail(ErrorCode::Proj, message, kWhere);
}

bool onTheGlobe(const Point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && p.y >= -90 && p.y <= 90 && p.x >= -180 &&
           p.x <= 180;
}

}  // namespace

Result<LocPeGlob> LoculDinStereo70(Point punct, const ReprojectFn& reproiectare) {
    if (!reproiectare) return locatorFailure("fara reproiectare");

    Geometry g = Geometry::fromLine({punct, Point{punct.x, punct.y + 100}});
    if (auto r = reproiectare(g, "EPSG:3844", "EPSG:4326"); !r) return fail(std::move(r.error()));

    const auto& parts = g.parts();
    if (parts.size() != 1 || parts[0].size() != 1 || parts[0][0].size() != 2)
        return locatorFailure("reproiectarea a schimbat forma celor doua puncte");
    const Point p0 = parts[0][0][0];
    const Point p1 = parts[0][0][1];
    if (!onTheGlobe(p0) || !onTheGlobe(p1)) return locatorFailure("reproiectarea nu a dat un loc pe glob");

    // Meridian and prime-vertical radii at the mean latitude turn the two small angle steps into
    // metres north and east; their bearing is grid north measured from true north.
    const double phiM = (p0.y + p1.y) * 0.5 * kDeg;
    const double s = std::sin(phiM);
    const double w = std::sqrt(1 - kE2 * s * s);
    const double dN = kAOneMinusE2 / (w * w * w) * (p1.y - p0.y) * kDeg;
    const double dE = std::cos(phiM) * (p1.x - p0.x) * kDeg * kA / w;
    if (!(dN > 0)) return locatorFailure("nordul grilei nu urca pe glob");

    return LocPeGlob{p0.y, p0.x, -std::atan2(dE, dN)};
}

double NormalizeazaUnghi(double convergenta, double rotatie) {
    constexpr double kHalfPi = 1.5707963267948966;
    constexpr double kTwoPi = 6.283185307179586;
    double c = std::fmod(kHalfPi - convergenta - rotatie, kTwoPi);
    if (c < 0) c += kTwoPi;
    // A tiny negative remainder plus 2π rounds to 2π itself, which is outside the range.
    if (c >= kTwoPi) c = 0;
    return c;
}

}  // namespace QV::Core::Geom
