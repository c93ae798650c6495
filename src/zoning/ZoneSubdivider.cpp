#include "zoning/ZoneSubdivider.hpp"

#include <utility>

#include "core/geos/GeosGeometry.hpp"
#include "zoning/ProposalFrom.hpp"

namespace QV {

namespace {

using Core::GeosGeometry;
using Core::Model::Feature;

// Appends the proposal of one piece; a piece with nothing to draw (code 10) is only left out.
Core::Status addPiece(std::vector<Feature>& out, const Core::GeosContext& context, const GeosGeometry& piece,
                      const Feature& zone) {
    auto proposal = Urban::proposalFrom(context, piece, zone.layer, zone.attributes);
    if (proposal) {
        out.push_back(std::move(*proposal));
        return {};
    }
    if (proposal.error().code == Core::ErrorCode::Conflict) return {};
    return Core::fail(std::move(proposal.error()));
}

// The faces of the noded linework: the outline first, then the lines in order.
Core::Result<std::vector<GeosGeometry>> faces(const Core::GeosContext& context, const GeosGeometry& zone,
                                              std::vector<GeosGeometry> lines) {
    auto outline = zone.boundary();
    if (!outline) return Core::fail(std::move(outline.error()));
    std::vector<GeosGeometry> linework;
    linework.reserve(lines.size() + 1);
    linework.push_back(std::move(*outline));
    for (auto& line : lines) linework.push_back(std::move(line));
    auto unioned = GeosGeometry::unionAll(context, linework);
    if (!unioned) return Core::fail(std::move(unioned.error()));
    auto noded = unioned->node();
    if (!noded) return Core::fail(std::move(noded.error()));
    return GeosGeometry::polygonize(context, *noded);
}

Core::Result<std::vector<GeosGeometry>> convertAll(const Core::GeosContext& context,
                                                   const std::vector<Core::Geom::Geometry>& geometries) {
    std::vector<GeosGeometry> out;
    out.reserve(geometries.size());
    for (const auto& g : geometries) {
        auto converted = GeosGeometry::fromGeometry(context, g);
        if (!converted) return Core::fail(std::move(converted.error()));
        out.push_back(std::move(*converted));
    }
    return out;
}

}  // namespace

Core::Result<std::vector<Feature>> ZoneSubdivider::subdivide(const Feature& zone,
                                                             const std::vector<Core::Geom::Geometry>& lines,
                                                             const Core::GeosContext& context) {
    if (zone.geometry.isEmpty())
        return Core::fail(Core::ErrorCode::Conflict, "subdivide: empty zone", "ZoneSubdivider::subdivide");
    auto shape = GeosGeometry::fromGeometry(context, zone.geometry);
    if (!shape) return Core::fail(std::move(shape.error()));
    std::vector<Feature> out;
    if (lines.empty()) {
        auto whole = Urban::proposalFrom(context, *shape, zone.layer, zone.attributes);
        if (!whole) return Core::fail(std::move(whole.error()));
        out.push_back(std::move(*whole));
        return out;
    }
    auto converted = convertAll(context, lines);
    if (!converted) return Core::fail(std::move(converted.error()));
    auto polygons = faces(context, *shape, std::move(*converted));
    if (!polygons) return Core::fail(std::move(polygons.error()));
    for (const auto& polygon : *polygons) {
        auto inner = polygon.pointOnSurface();
        if (!inner) return Core::fail(std::move(inner.error()));
        auto inside = inner->within(*shape);
        if (!inside) return Core::fail(std::move(inside.error()));
        if (!*inside) continue;
        if (auto added = addPiece(out, context, polygon, zone); !added) return Core::fail(std::move(added.error()));
    }
    return out;
}

Core::Result<ZoneSubdivider::Extension> ZoneSubdivider::extendToLine(const Feature& zone,
                                                                     const std::vector<Core::Geom::Geometry>& lines,
                                                                     const Core::GeosContext& context) {
    if (zone.geometry.isEmpty())
        return Core::fail(Core::ErrorCode::Conflict, "extendToLine: empty zone", "ZoneSubdivider::extendToLine");
    auto shape = GeosGeometry::fromGeometry(context, zone.geometry);
    if (!shape) return Core::fail(std::move(shape.error()));
    auto before = shape->area();
    if (!before) return Core::fail(std::move(before.error()));
    Extension unchanged{zone, false, 0};
    if (lines.empty()) return unchanged;

    // The lines go twice into GEOS: once for the test against the faces, once into the linework.
    auto lineSet = convertAll(context, lines);
    if (!lineSet) return Core::fail(std::move(lineSet.error()));
    auto linework = convertAll(context, lines);
    if (!linework) return Core::fail(std::move(linework.error()));
    auto lineUnion = GeosGeometry::unionAll(context, *lineSet);
    if (!lineUnion) return Core::fail(std::move(lineUnion.error()));
    auto polygons = faces(context, *shape, std::move(*linework));
    if (!polygons) return Core::fail(std::move(polygons.error()));

    std::vector<GeosGeometry> selected;
    for (auto& polygon : *polygons) {
        auto inner = polygon.pointOnSurface();
        if (!inner) return Core::fail(std::move(inner.error()));
        auto inside = inner->within(*shape);
        if (!inside) return Core::fail(std::move(inside.error()));
        if (*inside) continue;
        auto touching = polygon.touches(*shape);
        if (!touching) return Core::fail(std::move(touching.error()));
        if (!*touching) continue;
        auto meetsLine = polygon.intersects(*lineUnion);
        if (!meetsLine) return Core::fail(std::move(meetsLine.error()));
        if (*meetsLine) selected.push_back(std::move(polygon));
    }
    if (selected.empty()) return unchanged;

    std::vector<GeosGeometry> pieces;
    pieces.reserve(selected.size() + 1);
    pieces.push_back(std::move(*shape));
    for (auto& face : selected) pieces.push_back(std::move(face));
    auto unioned = GeosGeometry::unionAll(context, pieces);
    if (!unioned) return Core::fail(std::move(unioned.error()));
    auto proposal = Urban::proposalFrom(context, *unioned, zone.layer, zone.attributes);
    if (!proposal) return Core::fail(std::move(proposal.error()));
    // Measured before repair and clean-up, as GEOS made it.
    auto after = unioned->area();
    if (!after) return Core::fail(std::move(after.error()));
    Extension extended{zone, true, *after - *before};
    extended.zone.geometry = std::move(proposal->geometry);
    return extended;
}

Core::Result<std::vector<Feature>> ZoneSubdivider::subtractCorridors(const Feature& zone,
                                                                     const std::vector<Core::Geom::Geometry>& corridors,
                                                                     const Core::GeosContext& context) {
    if (zone.geometry.isEmpty())
        return Core::fail(Core::ErrorCode::Conflict, "subtract: empty zone", "ZoneSubdivider::subtractCorridors");
    auto remainder = GeosGeometry::fromGeometry(context, zone.geometry);
    if (!remainder) return Core::fail(std::move(remainder.error()));
    for (const auto& corridor : corridors) {
        auto cut = GeosGeometry::fromGeometry(context, corridor);
        if (!cut) return Core::fail(std::move(cut.error()));
        auto rest = remainder->difference(*cut);
        if (!rest) return Core::fail(std::move(rest.error()));
        remainder = std::move(*rest);
    }
    auto pieces = GeosGeometry::components(context, *remainder);
    if (!pieces) return Core::fail(std::move(pieces.error()));
    std::vector<Feature> out;
    out.reserve(pieces->size());
    for (const auto& piece : *pieces)
        if (auto added = addPiece(out, context, piece, zone); !added) return Core::fail(std::move(added.error()));
    return out;
}

}  // namespace QV
