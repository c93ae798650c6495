#pragma once
// Where a Stereo 70 point lies on the globe, and the angle between grid north and true north
// there: what the geo-reference writes into the host's geo-location.

#include "core/Error.hpp"
#include "core/Geometry.hpp"
#include "core/ReprojectFn.hpp"

namespace QV::Core::Geom {

struct LocPeGlob {
    double latitudine = 0;   // degrees, WGS 84
    double longitudine = 0;  // degrees, WGS 84
    // Radians: the negated azimuth of grid north, clockwise from true north; negative where grid
    // north points east of true north (east of the projection's central meridian).
    double convergenta = 0;
};

// `punct` is (east, north) in EPSG:3844 metres. The function is used on two points (the point and
// the one 100 m grid-north of it) and not kept. Failures are code Proj with context
// "Geom::LoculDinStereo70"; a failure of the function itself is passed on unchanged.
Result<LocPeGlob> LoculDinStereo70(Point punct, const ReprojectFn& reproiectare);

// The direction of true north in the project's coordinates, counter-clockwise from the project's
// x axis, in [0, 2π): π/2 less the convergence less the anchor's rotation (all radians).
double NormalizeazaUnghi(double convergenta, double rotatie);

}  // namespace QV::Core::Geom
