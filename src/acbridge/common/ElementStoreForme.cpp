#include "acbridge/common/ElementStoreForme.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "acbridge/common/ElementStoreImpl.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/MemoConversion.hpp"
#include "acbridge/common/detail/ElementStoreCreateDetail.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge {

using Core::Geom::Geometry;
using Core::Geom::Kind;
using Core::Geom::Ring;

TipForma TipulFormei(std::int16_t hostType) {
    switch (hostType) {
        case 1: return {"wall", false};
        case 2: return {"column", false};
        case 3: return {"beam", false};
        case 6: return {"object", false};
        case 8: return {"slab", true};
        case 9: return {"roof", true};
        case 10: return {"mesh", true};
        case 15: return {"text", false};
        case 17: return {"zone", true};
        case 18: return {"hatch", true};
        case 19: return {"line", false};
        case 20: return {"polyline", false};
        case 21: return {"arc", false};
        case 22: return {"circle", false};
        case 23: return {"spline", false};
        default: return {"other", false};
    }
}

Geometry ArcCaLinie(double cx, double cy, double radius, double begin, double end, bool wholeCircle) {
    constexpr double kTurn = 2 * std::numbers::pi;
    if (wholeCircle) {
        begin = 0;
        end = kTurn;
    } else if (begin > end) {
        end += kTurn;
    }
    const double sweep = end - begin;
    const double wanted = std::ceil(sweep * 32 / kTurn);
    // A non-finite or absurd sweep must not ask for an endless line.
    const int n = std::isfinite(wanted) ? static_cast<int>(std::clamp(wanted, 4.0, 4096.0)) : 4;
    Ring points;
    points.reserve(std::size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double a = begin + i * sweep / n;
        points.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return Geometry::fromLine(std::move(points));
}

namespace detail {

namespace {

using Host::ElementType;
using Host::PrimitiveKind;

// A polygon primitive's sub-polygons as closed rings; degenerate ones are left out. Arcs keep the
// numbering of the geometry value: vertices counted over the rings that stayed.
std::optional<Geometry> polygonOf(const Host::Outline& o) {
    std::vector<Ring> rings;
    std::vector<std::int64_t> firstOfRing(o.ends.size(), -1);  // output index of each sub-polygon's first vertex
    std::int64_t written = 0;
    const auto count = static_cast<std::int64_t>(o.coords.size()) - 1;
    for (std::size_t k = 1; k < o.ends.size(); ++k) {
        const std::int64_t first = std::int64_t(o.ends[k - 1]) + 1;
        const std::int64_t last = o.ends[k];
        if (first < 1 || first >= last || last > count) continue;
        Ring ring;
        for (std::int64_t i = first; i <= last; ++i) ring.push_back({o.coords[std::size_t(i)].x, o.coords[std::size_t(i)].y});
        if (ring.size() >= 2 && !(ring.front() == ring.back())) ring.push_back(ring.front());
        if (ring.size() < 4) continue;
        firstOfRing[k] = written;
        written += static_cast<std::int64_t>(ring.size());
        rings.push_back(std::move(ring));
    }
    if (rings.empty()) return std::nullopt;
    Geometry g = Geometry::fromRings(std::move(rings));
    for (const auto& arc : o.arcs) {
        for (std::size_t k = 1; k < o.ends.size(); ++k) {
            if (arc.begin > o.ends[k - 1] && arc.begin <= o.ends[k]) {
                if (firstOfRing[k] >= 0) g.arcs().push_back({firstOfRing[k] + (arc.begin - o.ends[k - 1] - 1), arc.angle});
                break;
            }
        }
    }
    return g;
}

std::optional<Geometry> polylineOf(const Host::Outline& o) {
    if (o.coords.size() < 3) return std::nullopt;
    Ring points;
    points.reserve(o.coords.size() - 1);
    for (std::size_t i = 1; i < o.coords.size(); ++i) points.push_back({o.coords[i].x, o.coords[i].y});
    Geometry g = Geometry::fromLine(std::move(points));
    for (const auto& arc : o.arcs) g.arcs().push_back({std::int64_t(arc.begin) - 1, arc.angle});
    return g;
}

// The outline memo of a surface element, when it has one that converts.
std::optional<Geometry> outlineOf(const Host::Element& element) {
    // The stand-in models no multi-plane roofs: every roof it holds is a single plane.
    const Host::Outline* outline = Host::outlineOf(element.body);
    if (!outline) return std::nullopt;
    auto g = AcBridge::MemoCodec::toGeometry(*outline);
    if (!g || g->isEmpty()) return std::nullopt;
    return std::move(*g);
}

}  // namespace

Core::Result<FormeElement> ElementStoreImpl::citesteForme(const AcGuid& guid) {
    const Host::Guid hostGuid = toHostGuid(guid);
    const auto element = host_.elements().get(hostGuid);
    if (!element) return Core::fail(ErrorFromAcapi(element.error(), "ElementStoreImpl::citesteForme/GetHeader"));

    const TipForma kind = TipulFormei(static_cast<std::int16_t>(element->type));
    FormeElement out{std::string(kind.tip), kind.suprafata, {}};
    if (kind.tip == "text") return out;
    if (kind.suprafata) {
        if (auto outline = outlineOf(*element)) {
            out.forme.push_back(std::move(*outline));
            return out;
        }
    }

    const auto primitives = host_.elements().primitives(hostGuid);
    if (!primitives) return Core::fail(ErrorFromAcapi(primitives.error(), "ElementStoreImpl::citesteForme/ShapePrims"));
    // Between a fill's markers come its pattern lines: its look, not its shape.
    bool inPattern = false;
    for (const auto& p : *primitives) {
        if (p.kind == PrimitiveKind::HatchBegin) {
            inPattern = true;
            continue;
        }
        if (p.kind == PrimitiveKind::HatchEnd) {
            inPattern = false;
            continue;
        }
        if (inPattern) continue;
        std::optional<Geometry> shape;
        switch (p.kind) {
            case PrimitiveKind::Line:
                shape = Geometry::fromLine({{p.begin.x, p.begin.y}, {p.end.x, p.end.y}});
                break;
            case PrimitiveKind::Arc:
                shape = ArcCaLinie(p.centre.x, p.centre.y, p.radius, p.beginAngle, p.endAngle, p.whole);
                break;
            case PrimitiveKind::Polyline: shape = polylineOf(p.outline); break;
            case PrimitiveKind::Polygon: shape = polygonOf(p.outline); break;
            default: break;
        }
        if (!shape) continue;
        if (kind.suprafata && shape->kind() != Kind::Polygon) continue;
        out.forme.push_back(std::move(*shape));
    }
    return out;
}

}  // namespace detail
}  // namespace QV::AcBridge
