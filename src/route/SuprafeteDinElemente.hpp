#pragma once
// One planar face of a host element (outer ring first, then holes, in 3D) turned into plan
// triangles with heights on the face's mean plane, for the surface sets.

#include <cstdint>
#include <vector>

#include "route/Suprafete.hpp"

namespace QV::Traseu {

struct Punct3 {
    double x = 0, y = 0, z = 0;
    friend bool operator==(const Punct3&, const Punct3&) = default;
};

using Inel3 = std::vector<Punct3>;

// Faces steeper than about 72.5°, degenerate outer rings and failed triangulations give nothing.
std::vector<Triunghi> SuprafeteDinElemente(const std::vector<Inel3>& inele, std::uint64_t element);

// Drops repeated points and a repeated closing point (within 0.000000001 in x, y and z).
Inel3 CurataInel(const Inel3& inel);

}  // namespace QV::Traseu
