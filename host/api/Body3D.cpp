// 3D bodies from element geometry: outlines extruded between a base and a top, walls and beams as
// boxes along their reference line, placed objects as boxes of their size, meshes with a top that
// follows their heights. Arcs are taken as their chords.

#include <algorithm>
#include <cmath>
#include <map>

#include "api/View3D.hpp"
#include "api/detail/State.hpp"

namespace QV::Host::detail {

namespace {

class BodyBuilder {
public:
    Body3D body;

    std::int32_t vertex(Coord3 p) {
        body.vertices.push_back(p);
        return static_cast<std::int32_t>(body.vertices.size() - 1);
    }
    // A face through vertex loops (first outer), with its normal.
    void face(const std::vector<std::vector<std::int32_t>>& loops, Coord3 normal, std::int32_t material = 0) {
        Body3D::Face f;
        body.normals.push_back(normal);
        f.normal = static_cast<std::int32_t>(body.normals.size());
        f.material = material;
        for (std::size_t l = 0; l < loops.size(); ++l) {
            if (l) f.edges.push_back(0);
            const auto& loop = loops[l];
            for (std::size_t i = 0; i < loop.size(); ++i) f.edges.push_back(edge(loop[i], loop[(i + 1) % loop.size()]));
        }
        body.faces.push_back(std::move(f));
    }

private:
    std::int32_t edge(std::int32_t a, std::int32_t b) {
        const auto key = std::make_pair(std::min(a, b), std::max(a, b));
        auto it = edges_.find(key);
        std::int32_t index;
        if (it == edges_.end()) {
            body.edges.push_back({key.first, key.second});
            index = static_cast<std::int32_t>(body.edges.size());
            edges_.emplace(key, index);
        } else {
            index = it->second;
        }
        return a == key.first ? index : -index;
    }
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> edges_;
};

Coord3 normalize(Coord3 v) {
    const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0 ? Coord3{v.x / l, v.y / l, v.z / l} : Coord3{0, 0, 1};
}

// Rings without closing vertices, outer counter-clockwise and holes clockwise; each vertex with
// its own bottom and top height.
void prism(BodyBuilder& b, const std::vector<std::vector<Coord>>& rings, const std::vector<std::vector<double>>& bottoms,
           const std::vector<std::vector<double>>& tops) {
    std::vector<std::vector<std::int32_t>> low, high;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        std::vector<std::int32_t> lo, hi;
        for (std::size_t i = 0; i < rings[r].size(); ++i) {
            lo.push_back(b.vertex({rings[r][i].x, rings[r][i].y, bottoms[r][i]}));
            hi.push_back(b.vertex({rings[r][i].x, rings[r][i].y, tops[r][i]}));
        }
        low.push_back(lo);
        high.push_back(hi);
    }
    auto reversed = low;
    for (auto& loop : reversed) std::reverse(loop.begin(), loop.end());
    b.face(reversed, {0, 0, -1});
    b.face(high, {0, 0, 1});
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const std::size_t n = rings[r].size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            const Coord p = rings[r][i], q = rings[r][j];
            b.face({{low[r][i], low[r][j], high[r][j], high[r][i]}}, normalize({q.y - p.y, p.x - q.x, 0}));
        }
    }
}

std::vector<std::vector<Coord>> openRings(const Outline& o) {
    std::vector<std::vector<Coord>> rings;
    for (std::size_t k = 0; k < o.ringCount(); ++k) {
        auto r = o.ring(k);
        if (r.size() >= 2 && r.front() == r.back()) r.pop_back();
        if (r.size() >= 3) rings.push_back(std::move(r));
    }
    return rings;
}

void flatPrism(BodyBuilder& b, const std::vector<std::vector<Coord>>& rings, double z0, double z1) {
    std::vector<std::vector<double>> bottoms, tops;
    for (const auto& r : rings) {
        bottoms.emplace_back(r.size(), z0);
        tops.emplace_back(r.size(), z1);
    }
    prism(b, rings, bottoms, tops);
}

// A box of the given plan corners (counter-clockwise) between two heights.
void box(BodyBuilder& b, std::vector<Coord> corners, double z0, double z1) {
    if (signedArea(corners) < 0) std::reverse(corners.begin(), corners.end());
    flatPrism(b, {corners}, z0, z1);
}

Colour attributeColour(const State& s, AttributeType type, std::int32_t index, Colour fallback) {
    const Attribute* a = s.attributes.find({static_cast<std::int16_t>(type), index});
    if (!a) return fallback;
    if (auto* z = std::get_if<ZoneCategoryData>(&a->body)) return z->colour;
    if (auto* sf = std::get_if<SurfaceData>(&a->body)) return sf->colour;
    return fallback;
}

}  // namespace

// The body of an element, or nothing for an element without a 3D shape.
std::optional<Body3D> bodyOf(const State& s, const Element& e) {
    BodyBuilder b;
    b.body.element = e.guid;
    b.body.type = e.type;
    double base = e.level;
    if (const Story* st = s.stories.find(e.story)) base += st->level;
    const double height = e.height > 0 ? e.height : 1.0;
    bool made = true;
    std::visit(
        [&](const auto& d) {
            using T = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<T, ZoneData>) {
                flatPrism(b, openRings(d.outline), base, base + d.height);
                b.body.colour = attributeColour(s, AttributeType::ZoneCategory, d.category, b.body.colour);
            } else if constexpr (std::is_same_v<T, ShapeData>) {
                if (d.open) {
                    made = false;
                    return;
                }
                const bool slabLike =
                    e.type == ElementType::Slab || e.type == ElementType::Roof || e.type == ElementType::Shell;
                flatPrism(b, openRings(d.outline), base, base + (slabLike ? d.thickness : height));
                b.body.colour = slabLike ? Colour{0.62, 0.62, 0.6} : Colour{0.8, 0.78, 0.74};
            } else if constexpr (std::is_same_v<T, WallData>) {
                const double dx = d.end.x - d.begin.x, dy = d.end.y - d.begin.y, l = std::hypot(dx, dy);
                if (l == 0) {
                    made = false;
                    return;
                }
                const double nx = -dy / l * d.thickness / 2, ny = dx / l * d.thickness / 2;
                box(b,
                    {{d.begin.x - nx, d.begin.y - ny}, {d.end.x - nx, d.end.y - ny}, {d.end.x + nx, d.end.y + ny},
                     {d.begin.x + nx, d.begin.y + ny}},
                    base, base + height);
                b.body.colour = {0.9, 0.88, 0.84};
            } else if constexpr (std::is_same_v<T, ObjectData>) {
                const double c = std::cos(d.angle), sn = std::sin(d.angle);
                auto at = [&](double u, double v) { return Coord{d.position.x + u * c - v * sn, d.position.y + u * sn + v * c}; };
                box(b, {at(0, 0), at(d.a, 0), at(d.a, d.b), at(0, d.b)}, base, base + height);
                b.body.colour = {0.55, 0.45, 0.35};
            } else if constexpr (std::is_same_v<T, MeshData>) {
                auto rings = openRings(d.outline);
                std::vector<std::vector<double>> bottoms, tops;
                for (std::size_t k = 0, r = 0; k < d.outline.ringCount() && r < rings.size(); ++k) {
                    const std::int32_t first = d.outline.ends[k] + 1;
                    std::vector<double> top;
                    for (std::size_t i = 0; i < rings[r].size(); ++i) {
                        const std::size_t at = static_cast<std::size_t>(first) + i;
                        top.push_back(base + (at < d.heights.size() ? d.heights[at] : 0.0));
                    }
                    bottoms.emplace_back(rings[r].size(), base - 0.5);
                    tops.push_back(std::move(top));
                    ++r;
                }
                if (rings.empty()) {
                    made = false;
                    return;
                }
                prism(b, rings, bottoms, tops);
                b.body.colour = d.overrideSurface ? attributeColour(s, AttributeType::Surface, d.surface, {0.45, 0.6, 0.35})
                                                  : Colour{0.45, 0.6, 0.35};
            } else {
                made = false;
            }
        },
        e.body);
    if (!made || b.body.faces.empty()) return std::nullopt;
    return std::move(b.body);
}

}  // namespace QV::Host::detail
