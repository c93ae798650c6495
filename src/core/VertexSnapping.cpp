#include "core/VertexSnapping.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "core/GeometryCleanup.hpp"

namespace QV::Core::Geom {

namespace {

// Fold width below which a vertex between two glued points would be a needle; the same constant
// as the host clean-up's fold tolerance, whatever the snapping tolerance.
constexpr double kSpikeTol = 5e-6;
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

std::uint64_t mix(std::uint64_t v) {
    v += 0x9e3779b97f4a7c15ULL;
    v = (v ^ (v >> 30)) * 0xbf58476d1ce4e5b9ULL;
    v = (v ^ (v >> 27)) * 0x94d049bb133111ebULL;
    return v ^ (v >> 31);
}

bool isLinearOrPolygonal(Kind k) {
    return k == Kind::LineString || k == Kind::Polygon || k == Kind::MultiLineString ||
           k == Kind::MultiPolygon;
}
bool isPolygonal(Kind k) { return k == Kind::Polygon || k == Kind::MultiPolygon; }
bool takesPart(const Geometry& g) { return !g.isEmpty() && !g.hasArcs(); }

std::int64_t cellIndex(double v, double tol) {
    const double q = std::floor(v / tol);
    // 2^63 is exact in a double; outside the range (NaN included) every value shares one cell.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(q >= -kLimit && q < kLimit)) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(q);
}

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

void collectPoints(SnapState& st) {
    std::size_t vertices = 0;
    for (const auto& g : *st.geometries) {
        if (!takesPart(g)) continue;
        for (const auto& part : g.parts())
            for (const auto& ring : part) vertices += ring.size();
    }
    st.ids.reserve(vertices);
    for (const auto& g : *st.geometries) {
        if (!takesPart(g)) continue;
        for (const auto& part : g.parts())
            for (const auto& ring : part)
                for (const auto& p : ring) {
                    auto [id, added] = st.ids.try_emplace(SnapState::keyOf(p), st.points.size());
                    if (added) st.points.push_back(p);
                }
    }
}

// Joins two ids at most tol apart; a join hangs the larger root under the smaller one, so that
// every root is the smallest id of its group whatever the order of the joins.
void joinIfClose(SnapState& st, std::size_t i, std::size_t j) {
    if (distance(st.points[i], st.points[j]) > st.tol) return;
    std::size_t a = st.find(i), b = st.find(j);
    if (a == b) return;
    if (a < b)
        st.parent[b] = a;
    else
        st.parent[a] = b;
}

// Groups are the connected components of "at most tol apart" among the pairs in the same or
// neighbouring cells of a tol-wide grid. The points sorted by cell, a sweep over the sorted cells
// meets every such pair once; the roots (smallest ids) do not depend on the order of the joins.
// A cell index is a floored double below 2^63, so never the top int64 (2^63 - 1024 at most):
// the index after any cell's exists, and the one before the bottom index (the out-of-range cell,
// wrapping to the top) is no cell's.
void joinSortedCells(SnapState& st) {
    const std::size_t n = st.points.size();
    st.parent.resize(n);
    for (std::size_t i = 0; i < n; ++i) st.parent[i] = i;

    struct Entry {
        std::int64_t col, row;
        std::size_t id;
    };
    constexpr std::int64_t kBottom = std::numeric_limits<std::int64_t>::min();
    std::vector<Entry> entries(n);
    for (std::size_t id = 0; id < n; ++id) {
        const SnapState::Cell c = st.cellOf(st.points[id]);
        entries[id] = {c.col, c.row, id};
    }
    {
        auto before = [](std::int64_t ac, std::int64_t ar, std::int64_t bc, std::int64_t br) {
            return ac < bc || (ac == bc && ar < br);
        };
        std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
            if (a.col != b.col || a.row != b.row) return before(a.col, a.row, b.col, b.row);
            return a.id < b.id;
        });
        // Where each cell's run of entries starts; one past the end closes the last.
        std::vector<std::size_t> starts;
        for (std::size_t k = 0; k < n; ++k)
            if (k == 0 || entries[k].col != entries[k - 1].col || entries[k].row != entries[k - 1].row)
                starts.push_back(k);
        const std::size_t cells = starts.size();
        starts.push_back(n);
        auto pairsBetween = [&](std::size_t x, std::size_t y) {
            for (std::size_t a = starts[x]; a < starts[x + 1]; ++a)
                for (std::size_t b = starts[y]; b < starts[y + 1]; ++b) joinIfClose(st, entries[a].id, entries[b].id);
        };
        std::size_t next = 0;  // first cell not before (col + 1, row - 1) of the cell at hand
        for (std::size_t x = 0; x < cells; ++x) {
            const std::int64_t col = entries[starts[x]].col, row = entries[starts[x]].row;
            for (std::size_t a = starts[x]; a < starts[x + 1]; ++a)
                for (std::size_t b = a + 1; b < starts[x + 1]; ++b) joinIfClose(st, entries[a].id, entries[b].id);
            if (x + 1 < cells && entries[starts[x + 1]].col == col && entries[starts[x + 1]].row == row + 1)
                pairsBetween(x, x + 1);
            const std::int64_t right = col + 1;
            const std::int64_t low = row == kBottom ? kBottom : row - 1;
            if (next < x + 1) next = x + 1;
            while (next < cells && before(entries[starts[next]].col, entries[starts[next]].row, right, low)) ++next;
            for (std::size_t y = next; y < cells && entries[starts[y]].col == right && entries[starts[y]].row <= row + 1;
                 ++y)
                pairsBetween(x, y);
        }
    }
    // Flatten, so that the passes read each root directly.
    for (std::size_t i = 0; i < n; ++i) st.parent[i] = st.find(i);
}

void flagGroups(SnapState& st) {
    const std::size_t n = st.points.size();
    st.collapse.assign(n, 0);
    st.spike.assign(n, 0);
    std::vector<std::size_t> ids;
    for (const auto& g : *st.geometries) {
        if (!takesPart(g) || !isLinearOrPolygonal(g.kind())) continue;
        const bool polygonal = isPolygonal(g.kind());
        for (const auto& part : g.parts())
            for (const auto& ring : part) {
                ids.clear();
                for (const auto& p : ring) ids.push_back(*st.idOf(p));
                for (std::size_t k = 1; k < ids.size(); ++k) {
                    if (ids[k - 1] != ids[k] && st.rootOf(ids[k - 1]) == st.rootOf(ids[k]))
                        st.collapse[st.rootOf(ids[k])] = 1;
                }
                if (!polygonal || ring.size() < 4) continue;
                const std::size_t c = ring.size() - 1;
                for (std::size_t m = 0; m < c; ++m) {
                    const std::size_t a = ids[m], b = ids[(m + 2) % c];
                    if (a == b || st.rootOf(a) != st.rootOf(b)) continue;
                    if (isRedundantVertex(ring[m], ring[(m + 1) % c], ring[(m + 2) % c], kSpikeTol))
                        st.spike[st.rootOf(a)] = 1;
                }
            }
    }
}

}  // namespace

void groupPoints(SnapState& state) { joinSortedCells(state); }

std::size_t SnapState::KeyHash::operator()(const PointKey& k) const {
    return static_cast<std::size_t>(mix(k.x ^ mix(k.y)));
}

void SnapState::PointIds::grow(std::size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.id == kEmpty) continue;
        std::size_t at = KeyHash{}(s.key) & mask;
        while (slots_[at].id != kEmpty) at = (at + 1) & mask;
        slots_[at] = s;
    }
}

void SnapState::PointIds::reserve(std::size_t count) {
    std::size_t capacity = 16;
    while (capacity < 2 * count) capacity *= 2;
    if (capacity > slots_.size()) grow(capacity);
}

std::pair<std::size_t, bool> SnapState::PointIds::try_emplace(const PointKey& key, std::size_t id) {
    if (2 * (size_ + 1) > slots_.size()) grow(slots_.empty() ? 16 : 2 * slots_.size());
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = KeyHash{}(key) & mask;; at = (at + 1) & mask) {
        Slot& s = slots_[at];
        if (s.id == kEmpty) {
            s.key = key;
            s.id = id;
            ++size_;
            return {id, true};
        }
        if (s.key == key) return {s.id, false};
    }
}

std::optional<std::size_t> SnapState::PointIds::find(const PointKey& key) const {
    if (slots_.empty()) return std::nullopt;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = KeyHash{}(key) & mask;; at = (at + 1) & mask) {
        const Slot& s = slots_[at];
        if (s.id == kEmpty) return std::nullopt;
        if (s.key == key) return s.id;
    }
}

SnapState::PointKey SnapState::keyOf(Point p) {
    return {std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y)};
}

SnapState::Cell SnapState::cellOf(Point p) const { return {cellIndex(p.x, tol), cellIndex(p.y, tol)}; }

std::optional<std::size_t> SnapState::idOf(Point p) const { return ids.find(keyOf(p)); }

std::size_t SnapState::find(std::size_t id) {
    while (parent[id] != id) {
        parent[id] = parent[parent[id]];
        id = parent[id];
    }
    return id;
}

std::size_t SnapState::rootOf(std::size_t id) const {
    while (parent[id] != id) id = parent[id];
    return id;
}

std::optional<Geometry> rebuildFromRings(const Geometry& geometry, const SnapState& state,
                                         const std::vector<std::size_t>& targets, bool& changed) {
    changed = false;
    const Kind kind = geometry.kind();
    const bool dropRepeats = isLinearOrPolygonal(kind);
    const std::size_t minPoints = isPolygonal(kind) ? 4 : dropRepeats ? 2 : 1;

    std::vector<Part> parts;
    parts.reserve(geometry.parts().size());
    bool degenerate = false;
    for (const auto& part : geometry.parts()) {
        Part rings;
        rings.reserve(part.size());
        for (const auto& ring : part) {
            Ring out;
            out.reserve(ring.size());
            for (const auto& p : ring) {
                Point t = p;
                if (auto id = state.idOf(p); id && targets[*id] != *id) {
                    t = state.points[targets[*id]];
                    if (t.x != p.x || t.y != p.y) changed = true;
                }
                if (dropRepeats && !out.empty() && out.back().x == t.x && out.back().y == t.y) {
                    changed = true;
                    continue;
                }
                out.push_back(t);
            }
            if (out.size() < minPoints) degenerate = true;
            rings.push_back(std::move(out));
        }
        parts.push_back(std::move(rings));
    }
    if (degenerate) return std::nullopt;
    if (!changed) return geometry;

    auto firstRing = [](Part& part) { return part.empty() ? Ring{} : std::move(part.front()); };
    switch (kind) {
        case Kind::Point:
        case Kind::LineString:
        case Kind::Polygon: {
            if (parts.empty()) return Geometry(kind, {});
            Part first = std::move(parts.front());
            if (kind == Kind::Polygon) return Geometry(kind, {std::move(first)});
            Ring ring = firstRing(first);
            if (kind == Kind::Point) {
                if (ring.empty()) return std::nullopt;
                return Geometry::fromPoint(ring.front());
            }
            return Geometry::fromLine(std::move(ring));
        }
        case Kind::MultiPoint:
        case Kind::MultiLineString:
        case Kind::MultiPolygon: {
            std::vector<Part> members;
            members.reserve(parts.size());
            for (auto& part : parts) {
                if (kind == Kind::MultiPolygon) {
                    members.push_back(std::move(part));
                    continue;
                }
                Ring ring = firstRing(part);
                if (kind == Kind::MultiPoint && ring.size() > 1) ring.resize(1);
                members.push_back(ring.empty() ? Part{} : Part{std::move(ring)});
            }
            return Geometry(kind, std::move(members));
        }
    }
    return std::nullopt;
}

SnapPass snapCluster(const SnapState& state, const std::vector<std::uint8_t>& mask) {
    SnapPass pass;
    SnapReport& report = pass.report;
    const std::size_t n = state.points.size();

    // The common point of each selected group: its member with the smallest x, then y.
    std::vector<std::size_t> groupTarget(n, kNone);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t r = state.rootOf(i);
        if (!mask[r]) continue;
        const Point p = state.points[i];
        std::size_t& t = groupTarget[r];
        if (t == kNone || p.x < state.points[t].x ||
            (p.x == state.points[t].x && p.y < state.points[t].y))
            t = i;
    }
    // A chain of close points can spread far; such a group is left alone.
    std::vector<std::uint8_t> wide(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t r = state.rootOf(i);
        if (!mask[r] || wide[r]) continue;
        if (distance(state.points[i], state.points[groupTarget[r]]) > 2 * state.tol) {
            wide[r] = 1;
            report.wideClusters += 1;
        }
    }
    std::vector<std::size_t> targets(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t r = state.rootOf(i);
        targets[i] = (mask[r] && !wide[r]) ? groupTarget[r] : i;
        if (targets[i] != i) {
            report.movedPoints += 1;
            report.largestShift =
                std::max(report.largestShift, distance(state.points[i], state.points[targets[i]]));
        }
    }
    if (report.movedPoints == 0) return pass;

    const auto& geometries = *state.geometries;
    for (std::size_t gi = 0; gi < geometries.size(); ++gi) {
        const Geometry& g = geometries[gi];
        if (!takesPart(g)) continue;
        bool changed = false;
        auto rebuilt = rebuildFromRings(g, state, targets, changed);
        if (!changed) continue;
        auto refuse = [&] {
            report.failedGeometries += 1;
            report.failedIndices.push_back(gi);
        };
        if (!rebuilt) {
            refuse();
            continue;
        }
        bool repaired = false;
        if (state.context && isPolygonal(g.kind()) && isValidByGeos(*state.context, g) == true &&
            isValidByGeos(*state.context, *rebuilt) != true) {
            // Snapping broke a valid polygon: try again from the input without its folds.
            std::optional<Geometry> candidate;
            CleanupResult cleaned = removeRedundantVertices(g, kSpikeTol);
            if (cleaned.adjusted > 0) {
                bool cleanedChanged = false;
                candidate = rebuildFromRings(cleaned.geometry, state, targets, cleanedChanged);
            }
            // An empty candidate would pass GEOS's validity check and silently erase the feature.
            if (!candidate || candidate->isEmpty() ||
                isValidByGeos(*state.context, *candidate) != true) {
                refuse();
                continue;
            }
            rebuilt = std::move(candidate);
            repaired = true;
        }
        pass.replacements.emplace_back(gi, std::move(*rebuilt));
        report.changedGeometries += 1;
        report.changedIndices.push_back(gi);
        if (repaired) report.repairedGeometries += 1;
    }
    return pass;
}

SnapReport snapVertices(std::vector<Geometry>& geometries, const GeosContext* context, double tol) {
    if (!(tol > 0)) return {};
    SnapState st;
    st.tol = tol;
    st.geometries = &geometries;
    st.context = context;
    collectPoints(st);
    groupPoints(st);
    flagGroups(st);

    const std::size_t n = st.points.size();
    std::vector<std::uint8_t> mask(n, 0);
    bool spikeOnly = false;
    for (std::size_t r = 0; r < n; ++r) {
        mask[r] = st.collapse[r] || st.spike[r];
        if (st.spike[r] && !st.collapse[r]) spikeOnly = true;
    }

    SnapPass final = snapCluster(st, mask);
    if (spikeOnly && !final.report.failedIndices.empty()) {
        // Needle groups may be what broke those geometries: retry without the needle groups that
        // touch a geometry which gluing only the collapsing groups leaves sound.
        std::vector<std::uint8_t> collapseOnly(st.collapse);
        const SnapPass second = snapCluster(st, collapseOnly);
        const auto& secondFailed = second.report.failedIndices;
        bool deselected = false;
        for (std::uint64_t gi : final.report.failedIndices) {
            if (std::binary_search(secondFailed.begin(), secondFailed.end(), gi)) continue;
            for (const auto& part : geometries[gi].parts())
                for (const auto& ring : part)
                    for (const auto& p : ring) {
                        const std::size_t r = st.rootOf(*st.idOf(p));
                        if (mask[r] && st.spike[r] && !st.collapse[r]) {
                            mask[r] = 0;
                            deselected = true;
                        }
                    }
        }
        if (deselected) final = snapCluster(st, mask);
    }

    for (auto& [index, geometry] : final.replacements) geometries[index] = std::move(geometry);
    return final.report;
}

}  // namespace QV::Core::Geom
