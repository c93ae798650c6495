#include "core/Geometry.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/Digest.hpp"

namespace QV::Core::Geom {

Geometry Geometry::fromPoint(Point p) { return Geometry(Kind::Point, {Part{Ring{p}}}); }

Geometry Geometry::fromLine(Ring points) {
    if (points.empty()) return Geometry(Kind::LineString, {});
    return Geometry(Kind::LineString, {Part{std::move(points)}});
}

Geometry Geometry::fromRings(std::vector<Ring> rings) {
    if (rings.empty()) return Geometry(Kind::Polygon, {});
    return Geometry(Kind::Polygon, {Part(std::move(rings))});
}

Geometry Geometry::collect(Kind kind, std::vector<Geometry> geometries) {
    Geometry out(kind, {});
    for (auto& g : geometries) {
        for (auto& part : g.parts_) out.parts_.push_back(std::move(part));
        for (auto& arc : g.arcs_) out.arcs_.push_back(arc);
    }
    return out;
}

Bounds Geometry::bounds() const {
    Bounds b;
    bool any = false;
    for (const auto& part : parts_)
        for (const auto& ring : part)
            for (const auto& p : ring) {
                if (!any) {
                    b = {p.x, p.y, p.x, p.y};
                    any = true;
                } else {
                    b.minX = std::min(b.minX, p.x);
                    b.minY = std::min(b.minY, p.y);
                    b.maxX = std::max(b.maxX, p.x);
                    b.maxY = std::max(b.maxY, p.y);
                }
            }
    return b;
}

std::string_view Geometry::kindName(Kind kind) {
    switch (kind) {
        case Kind::Point: return "Point";
        case Kind::LineString: return "LineString";
        case Kind::Polygon: return "Polygon";
        case Kind::MultiPoint: return "MultiPoint";
        case Kind::MultiLineString: return "MultiLineString";
        case Kind::MultiPolygon: return "MultiPolygon";
    }
    return "Unknown";
}

double signedArea(const Ring& ring) {
    const size_t n = ring.size();
    if (n < 3) return 0;
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const Point& a = ring[i];
        const Point& b = ring[(i + 1) % n];  // a closed ring's last term is zero
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

double area(const Geometry& g) {
    if (g.kind() != Kind::Polygon && g.kind() != Kind::MultiPolygon) return 0;
    double total = 0;
    for (const auto& part : g.parts()) {
        if (part.empty()) continue;
        double a = std::abs(signedArea(part[0]));
        for (size_t i = 1; i < part.size(); ++i) a -= std::abs(signedArea(part[i]));
        total += a;
    }
    return total;
}

double length(const Geometry& g) {
    double total = 0;
    for (const auto& part : g.parts())
        for (const auto& ring : part)
            for (size_t i = 1; i < ring.size(); ++i)
                total += std::hypot(ring[i].x - ring[i - 1].x, ring[i].y - ring[i - 1].y);
    return total;
}

namespace {

class WkbWriter {
public:
    std::vector<std::uint8_t> out;

    void u8(std::uint8_t v) { out.push_back(v); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
    }
    void f64(double d) {
        std::uint64_t v = std::bit_cast<std::uint64_t>(d);
        for (int i = 0; i < 8; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
    }
    void head(std::uint32_t type) {
        u8(1);
        u32(type);
    }
    void points(const Ring& ring) {
        u32(std::uint32_t(ring.size()));
        for (const auto& p : ring) {
            f64(p.x);
            f64(p.y);
        }
    }
    void point(const Part* part) {
        head(1);
        if (part && !part->empty() && !(*part)[0].empty()) {
            f64((*part)[0][0].x);
            f64((*part)[0][0].y);
        } else {
            f64(0);
            f64(0);
        }
    }
    void line(const Part* part) {
        head(2);
        if (part && !part->empty())
            points((*part)[0]);
        else
            u32(0);
    }
    void polygon(const Part* part) {
        head(3);
        if (!part) {
            u32(0);
            return;
        }
        u32(std::uint32_t(part->size()));
        for (const auto& ring : *part) points(ring);
    }
};

}  // namespace

std::vector<std::uint8_t> toWkb(const Geometry& g) {
    WkbWriter w;
    const auto& parts = g.parts();
    const Part* first = parts.empty() ? nullptr : &parts[0];
    switch (g.kind()) {
        case Kind::Point: w.point(first); break;
        case Kind::LineString: w.line(first); break;
        case Kind::Polygon: w.polygon(first); break;
        case Kind::MultiPoint:
            w.head(4);
            w.u32(std::uint32_t(parts.size()));
            for (const auto& p : parts) w.point(&p);
            break;
        case Kind::MultiLineString:
            w.head(5);
            w.u32(std::uint32_t(parts.size()));
            for (const auto& p : parts) w.line(&p);
            break;
        case Kind::MultiPolygon:
            w.head(6);
            w.u32(std::uint32_t(parts.size()));
            for (const auto& p : parts) w.polygon(&p);
            break;
    }
    return std::move(w.out);
}

bool ringContainsPoint(const Ring& ring, double x, double y) {
    const size_t n = ring.size();
    if (n < 3) return false;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point& pi = ring[i];
        const Point& pj = ring[j];
        if ((y < pi.y) != (y < pj.y)) {
            double dy = pj.y - pi.y;
            if (dy != 0 && x < (y - pi.y) / dy * (pj.x - pi.x) + pi.x) inside = !inside;
        }
    }
    return inside;
}

}  // namespace QV::Core::Geom

namespace QV::Core::Model {
std::array<std::uint8_t, 32> geometryHash(const Geom::Geometry& g) { return sha256(Geom::toWkb(g)); }
}  // namespace QV::Core::Model
