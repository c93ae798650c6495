#pragma once
// The vertex walk shared by reprojection and by the move from world to model coordinates.

#include <functional>
#include <utility>

#include "core/Geometry.hpp"

namespace QV::Core::Geom {

// One vertex (x, y) in, its image (x, y) out.
using VertexMapping = std::function<std::pair<double, double>(std::pair<double, double>)>;

// A new geometry of the input's kind whose vertices are the images of the input's, in order
// (part by part, ring by ring, point by point). Only what the kind uses is walked: a Point keeps
// the first point of its first part, a LineString the first ring of its first part, a Polygon
// every ring of its first part, and the multi kinds do the same for each part. A point part
// without a point stands for (0, 0), which is mapped too. Arc records are copied, never mapped.
// An empty geometry comes back as an exact copy without calling the mapping.
Geometry mapVertices(const Geometry& g, const VertexMapping& map);

}  // namespace QV::Core::Geom
