#pragma once
// Gluing of vertices that lie within a tolerance of each other across a whole list of features.
// The host counts vertices closer than 0.01 mm as one point, so a group of such vertices that
// would collapse an edge of a ring, or leave a needle, is moved onto one common point in every
// feature at once, so that features sharing a vertex stay consistent. Groups that harm no ring
// are left alone. Polygons that GEOS found valid are replaced only when they stay valid (after
// one repair attempt).

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/Geometry.hpp"

namespace QV::Core {
class GeosContext;
}

namespace QV::Core::Geom {

struct SnapReport {
    std::uint64_t movedPoints = 0;         // distinct positions moved onto their group's point
    std::uint64_t changedGeometries = 0;   // geometries replaced
    std::uint64_t repairedGeometries = 0;  // of those, replaced after the repair step
    std::uint64_t failedGeometries = 0;    // changed, but left as they were (degenerate or invalid)
    std::uint64_t wideClusters = 0;        // groups left alone: spread wider than twice tol
    double largestShift = 0;               // metres
    std::vector<std::uint64_t> changedIndices;  // ascending
    std::vector<std::uint64_t> failedIndices;   // ascending
};

// The working state of one run, shared by its passes. Points are told apart by the exact bits of
// their coordinates, so identical vertices of several features are one point and move together.
struct SnapState {
    struct PointKey {
        std::uint64_t x = 0, y = 0;
        friend bool operator==(const PointKey&, const PointKey&) = default;
    };
    struct Cell {
        std::int64_t col = 0, row = 0;
        friend bool operator==(const Cell&, const Cell&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const PointKey& k) const;
    };
    // Ids by position: open addressing with linear probing in one flat array (a run looks up
    // every vertex more than once, and a node per position would cost a cache miss each).
    class PointIds {
    public:
        // The id held for `key`, or `id` stored for it; second: whether it was stored.
        std::pair<std::size_t, bool> try_emplace(const PointKey& key, std::size_t id);
        std::optional<std::size_t> find(const PointKey& key) const;
        std::size_t size() const { return size_; }
        // Room for `count` positions without growing.
        void reserve(std::size_t count);

    private:
        struct Slot {
            PointKey key;
            std::size_t id = kEmpty;
        };
        static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);
        void grow(std::size_t capacity);
        std::vector<Slot> slots_;  // a power of two in size, at most half full
        std::size_t size_ = 0;
    };

    std::vector<Point> points;  // distinct positions in order of first appearance; index = id
    PointIds ids;
    std::vector<std::size_t> parent;      // the group forest
    std::vector<std::uint8_t> collapse;   // per group root: gluing would merge neighbouring vertices
    std::vector<std::uint8_t> spike;      // per group root: gluing would leave a needle
    double tol = 0;
    const std::vector<Geometry>* geometries = nullptr;
    const GeosContext* context = nullptr;  // none: no validity checks

    static PointKey keyOf(Point p);
    Cell cellOf(Point p) const;
    // The id of a position, if the run has it.
    std::optional<std::size_t> idOf(Point p) const;
    // The group root of an id (path halving).
    std::size_t find(std::size_t id);
    std::size_t rootOf(std::size_t id) const;
};

// Fills `parent` with the groups of `points`: the connected components of "at most tol apart"
// over pairs in the same or neighbouring cells of a tol-wide grid, each id pointing straight at
// the smallest id of its group.
void groupPoints(SnapState& state);

// One pass: its report and its replacements (geometry index, new geometry), ascending.
struct SnapPass {
    SnapReport report;
    std::vector<std::pair<std::uint64_t, Geometry>> replacements;
};

// Snaps across the whole list and replaces the changed geometries in it. With no context, no
// validity check is made. A tolerance not greater than 0 changes nothing. Geometries with arcs
// and empty ones take no part. The context must belong to the calling thread.
SnapReport snapVertices(std::vector<Geometry>& geometries, const GeosContext* context, double tol);

// One pass over the groups selected in `mask` (indexed by group root); changes nothing itself.
SnapPass snapCluster(const SnapState& state, const std::vector<std::uint8_t>& mask);

// The geometry with each point moved to the position of its target id (`targets`, indexed by
// id) and consecutive repeats left out (not for points). Sets `changed` when anything differs.
// None when a ring ends too short (4 points for polygons, 2 for lines, 1 for points).
std::optional<Geometry> rebuildFromRings(const Geometry& geometry, const SnapState& state,
                                         const std::vector<std::size_t>& targets, bool& changed);

}  // namespace QV::Core::Geom
