#pragma once
// Small builders for geometry tests and the shapely validity cross-check.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/Geometry.hpp"
#include "support/TestSupport.hpp"

namespace QV::Core::Geom {

// Readable gtest output: kind, then each part's rings of points.
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << " " << p.y << ")"; }
inline void PrintTo(const Geometry& g, std::ostream* os) {
    os->precision(17);
    *os << Geometry::kindName(g.kind()) << " [";
    for (const auto& part : g.parts()) {
        *os << " [";
        for (const auto& ring : part) {
            *os << " (";
            for (const auto& p : ring) *os << " " << p.x << " " << p.y << ",";
            *os << ")";
        }
        *os << " ]";
    }
    *os << " ]" << (g.hasArcs() ? " with arcs" : "");
}

}  // namespace QV::Core::Geom

namespace QV::Test::Geo {

using QV::Core::Geom::Geometry;
using QV::Core::Geom::Kind;
using QV::Core::Geom::Part;
using QV::Core::Geom::Point;
using QV::Core::Geom::Ring;

// The points with the first repeated at the end.
inline Ring closed(Ring pts) {
    if (!pts.empty()) pts.push_back(pts.front());
    return pts;
}

// An axis-aligned rectangle, counter-clockwise, closed.
inline Ring box(double x0, double y0, double x1, double y1) {
    return closed({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

inline Ring reversed(Ring r) { return Ring(r.rbegin(), r.rend()); }

inline Geometry polygon(std::vector<Ring> rings) { return Geometry(Kind::Polygon, {Part(std::move(rings))}); }

inline Geometry multiPolygon(std::vector<Part> parts) { return Geometry(Kind::MultiPolygon, std::move(parts)); }

inline std::size_t pointCount(const Geometry& g) {
    std::size_t n = 0;
    for (const auto& part : g.parts())
        for (const auto& ring : part) n += ring.size();
    return n;
}

// shapely's is_valid for each geometry (Debian's Python); fewer answers than geometries when the
// check itself broke. Callers first make sure shapely is there:
// QV_NEEDS(missingPython("shapely.wkb")).
inline std::vector<bool> shapelyValidity(const std::vector<Geometry>& geometries) {
    const std::string python = systemPython();
    TempDir dir;
    std::string lines;
    for (const auto& g : geometries) lines += hex(QV::Core::Geom::toWkb(g)) + "\n";
    writeFile(dir / "input.txt", lines);
    writeFile(dir / "check.py",
              "import sys\n"
              "from shapely import wkb\n"
              "for line in open(sys.argv[1]):\n"
              "    print(1 if wkb.loads(bytes.fromhex(line.strip())).is_valid else 0)\n");
    std::string out;
    const int status = runCommand(python + " " + (dir / "check.py").string() + " " +
                                      (dir / "input.txt").string() + " 2>/dev/null",
                                  &out);
    std::vector<bool> answers;  // a failure leaves it short, for the caller to see
    if (status != 0) return answers;
    for (char c : out)
        if (c == '0' || c == '1') answers.push_back(c == '1');
    return answers;
}

}  // namespace QV::Test::Geo
