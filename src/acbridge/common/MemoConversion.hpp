#pragma once
// Conversion between the geometry value and the host's outline memo (1-based coordinates with a
// slot in front, ring ends and arc records) of zones, fills, slabs, roofs, meshes and polylines.
// The array layout itself is the core's memo codec; this adds the host's outline on either side.
//
// Arc records count vertices from 0 at the first vertex of the first ring of the geometry, as
// the geometry value does, both when written and when read back: an arc that starts on a hole
// therefore survives a write and a read. A multi-part geometry numbers its arcs over all parts;
// the memo of one part receives that part's arcs only, renumbered against its own coordinates.
//
// Every failure is code 20 with the converter's name as its context. The converters replace the
// arrays they write and leave the others (vertex and edge ids, unless named) untouched.

#include <cstddef>
#include <vector>

#include "core/Error.hpp"
#include "core/Geometry.hpp"

namespace QV::Host {
struct Outline;
}

namespace QV::AcBridge::MemoCodec {

// Polygon or MultiPolygon: the first part's rings, closed, with that part's arcs. Further parts
// are not written: an element holds one polygon (see partWithArcs to write the others).
Core::Status fromGeometry(const Core::Geom::Geometry& geometry, Host::Outline& memo);
// LineString: its points as one open ring, with its arcs.
Core::Status fromLineString(const Core::Geom::Geometry& geometry, Host::Outline& memo);
// The rings with the closing flag and the arc records (vertex indices as in the rings given).
// An encoding failure leaves the memo untouched.
Core::Status writeRings(Host::Outline& memo, const std::vector<Core::Geom::Ring>& rings, bool closeRings,
                        const std::vector<Core::Geom::Arc>& arcs);

// One Polygon, rings as stored (closing vertices kept), first ring outer.
Core::Result<Core::Geom::Geometry> toGeometry(const Host::Outline& memo);
// The first ring only, as a LineString; arcs of other rings are dropped.
Core::Result<Core::Geom::Geometry> toLineString(const Host::Outline& memo);

// After a polyline's coordinates were rewritten: vertex and edge ids for the new vertex count,
// keeping the old memo's ids when they still fit.
Core::Status writePolylineIds(const Host::Outline& oldMemo, Host::Outline& newMemo);

// Part `index` of a geometry as a geometry of its own (a Polygon of a MultiPolygon, a LineString
// of a MultiLineString, a Point of a MultiPoint; a single kind keeps its kind), with the arcs
// whose start vertex lies in that part, renumbered from the part's first vertex. Arcs that start
// on no vertex of the part are left out. An index past the parts gives an empty geometry.
Core::Geom::Geometry partWithArcs(const Core::Geom::Geometry& geometry, std::size_t index);

}  // namespace QV::AcBridge::MemoCodec
