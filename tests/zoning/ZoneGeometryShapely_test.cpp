// Zone editing and dissolve results against shapely on the same GEOS (Debian's python3-shapely).

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/geos/GeosContext.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"
#include "zoning/CorridorBuilder.hpp"
#include "zoning/UtrDissolve.hpp"
#include "zoning/ZoneGeometryHelpers.hpp"
#include "zoning/ZoneSubdivider.hpp"

using namespace QV;
using Core::Geom::Geometry;
using nlohmann::json;
using QV::Test::Geo::box;
using QV::Test::Geo::multiPolygon;
using QV::Test::Geo::polygon;
using QV::Test::Zone::feature;

namespace {

constexpr const char* kScript = R"PY(
import json, sys
from shapely import wkb
from shapely.ops import polygonize, split, unary_union

def load(h):
    return wkb.loads(bytes.fromhex(h))

def parts(g):
    return list(g.geoms) if hasattr(g, "geoms") else [g]

out = []
for case in json.load(open(sys.argv[1])):
    op = case["op"]
    if op in ("corridor", "single"):
        axis = load(case["axis"])
        single = op == "single"
        c = axis.buffer(case["width"] if single else case["width"] / 2, resolution=30, cap_style=2,
                        single_sided=single)
        out.append({"area": c.area, "bounds": list(c.bounds)})
    elif op == "band":
        a = load(case["area"])
        out.append({"area": a.buffer(case["width"] / 2, resolution=8).difference(a).area})
    elif op == "split":
        pieces = [load(case["zone"])]
        for line in case["lines"]:
            pieces = [p for piece in pieces for p in split(piece, load(line)).geoms]
        out.append({"areas": sorted(p.area for p in pieces)})
    elif op == "extend":
        zone = load(case["zone"])
        lines = [load(l) for l in case["lines"]]
        faces = polygonize(unary_union([zone.boundary] + lines))
        joined = unary_union(lines)
        grown = [f for f in faces if not f.representative_point().within(zone) and f.touches(zone)
                 and f.intersects(joined)]
        out.append({"delta": unary_union([zone] + grown).area - zone.area})
    elif op == "dissolve":
        kept = [p for p in parts(unary_union([load(b) for b in case["blocks"]])) if not p.is_empty and p.area > 0]
        kept = sorted(kept, key=lambda p: -p.area)  # stable, as the system's sort
        out.append({"areas": [p.area for p in kept], "x": [p.centroid.x for p in kept]})
print(json.dumps(out))
)PY";

std::string hexWkb(const Geometry& g) {
    const auto wkb = Core::Geom::toWkb(g);
    return QV::Test::hex(std::vector<unsigned char>(wkb.begin(), wkb.end()));
}

double centroidX(const Geometry& g) {
    // Of the outer ring (the parts here have no holes): area-weighted, like shapely's centroid.
    const auto& r = g.parts().front().front();
    double a = 0, cx = 0;
    for (std::size_t i = 0; i + 1 < r.size(); ++i) {
        const double cross = r[i].x * r[i + 1].y - r[i + 1].x * r[i].y;
        a += cross;
        cx += (r[i].x + r[i + 1].x) * cross;
    }
    return cx / (3 * a);
}

}  // namespace

TEST(ZoneGeometryShapely, resultsAgreeWithShapely) {
    const std::string python = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython("shapely"));
    Core::GeosContext context;

    const Geometry straight = Geometry::fromLine({{0, 0}, {100, 0}});
    const Geometry bent = Geometry::fromLine({{0, 0}, {100, 0}, {100, 80}});
    const Geometry square = polygon({box(0, 0, 100, 100)});
    const Geometry ell = polygon({{{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 50}, {0, 50}, {0, 0}}});
    const std::vector<Geometry> oneLine = {Geometry::fromLine({{50, -10}, {50, 110}})};
    const std::vector<Geometry> twoLines = {Geometry::fromLine({{50, -10}, {50, 110}}),
                                            Geometry::fromLine({{-10, 30}, {110, 70}})};
    const std::vector<Geometry> cap = {Geometry::fromLine({{20, 100}, {20, 130}, {80, 130}, {80, 100}})};
    const std::vector<Geometry> wedge = {Geometry::fromLine({{10, 100}, {50, 160}, {95, 100}}),
                                         Geometry::fromLine({{60, 100}, {60, 200}})};
    const std::vector<Geometry> blocks = {
        polygon({box(0, 0, 10, 10)}),   polygon({box(10, 0, 20, 10)}),  // one part of 200
        polygon({box(40, 0, 50, 10)}),                                  // 100
        multiPolygon({{box(60, 0, 70, 10)}, {box(80, 0, 95, 10)}}),     // 100 and 150
        polygon({box(100, 0, 110, 10)}),                                // 100
        polygon({{{200, 0}, {201, 0}, {202, 0}, {200, 0}}}),            // no area
    };

    json cases = json::array();
    std::vector<json> ours;
    for (const auto& [axis, single] : {std::pair{straight, false}, {straight, true}, {bent, false}, {bent, true}}) {
        auto r = CorridorBuilder::build(feature(axis), {10, "", single}, context);
        ASSERT_TRUE(r.has_value()) << r.error().message;
        const auto b = r->front().geometry.bounds();
        cases.push_back({{"op", single ? "single" : "corridor"}, {"axis", hexWkb(axis)}, {"width", 10}});
        ours.push_back({{"area", Core::Geom::area(r->front().geometry)}, {"bounds", {b.minX, b.minY, b.maxX, b.maxY}}});
    }
    for (const auto& area : {square, ell}) {
        auto r = CorridorBuilder::buildBand(feature(area), {10, "", false}, context);
        ASSERT_TRUE(r.has_value()) << r.error().message;
        cases.push_back({{"op", "band"}, {"area", hexWkb(area)}, {"width", 10}});
        ours.push_back({{"area", Core::Geom::area(r->front().geometry)}});
    }
    for (const auto* lines : {&oneLine, &twoLines}) {
        auto r = ZoneSubdivider::subdivide(feature(square), *lines, context);
        ASSERT_TRUE(r.has_value()) << r.error().message;
        std::vector<double> areas;
        for (const auto& piece : *r) areas.push_back(Core::Geom::area(piece.geometry));
        std::sort(areas.begin(), areas.end());
        json hexLines = json::array();
        for (const auto& l : *lines) hexLines.push_back(hexWkb(l));
        cases.push_back({{"op", "split"}, {"zone", hexWkb(square)}, {"lines", hexLines}});
        ours.push_back({{"areas", areas}});
    }
    for (const auto* lines : {&cap, &wedge}) {
        auto r = ZoneSubdivider::extendToLine(feature(square), *lines, context);
        ASSERT_TRUE(r.has_value()) << r.error().message;
        EXPECT_TRUE(r->changed);
        json hexLines = json::array();
        for (const auto& l : *lines) hexLines.push_back(hexWkb(l));
        cases.push_back({{"op", "extend"}, {"zone", hexWkb(square)}, {"lines", hexLines}});
        ours.push_back({{"delta", r->areaDeltaM2}});
    }
    {
        auto r = UtrDissolve::dissolveBlocks(blocks, context);
        ASSERT_TRUE(r.has_value()) << r.error().message;
        json areas = json::array(), xs = json::array(), hexBlocks = json::array();
        for (const auto& part : *r) {
            areas.push_back(Core::Geom::area(part));
            xs.push_back(centroidX(part));
        }
        for (const auto& b : blocks) hexBlocks.push_back(hexWkb(b));
        cases.push_back({{"op", "dissolve"}, {"blocks", hexBlocks}});
        ours.push_back({{"areas", areas}, {"x", xs}});
    }

    QV::Test::TempDir dir;
    QV::Test::writeFile(dir / "cases.json", cases.dump());
    QV::Test::writeFile(dir / "check.py", kScript);
    std::string out;
    const int status = QV::Test::runCommand(python + " " + (dir / "check.py").string() + " " +
                                            (dir / "cases.json").string() + " 2>" + (dir / "err.txt").string(),
                                        &out);
    ASSERT_EQ(status, 0) << QV::Test::readText(dir / "err.txt");
    const json theirs = json::parse(out);
    ASSERT_EQ(theirs.size(), ours.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(cases[i]["op"].get<std::string>() + " case " + std::to_string(i));
        for (const auto& [key, value] : ours[i].items()) {
            const json& expected = theirs[i][key];
            if (value.is_number()) {
                EXPECT_NEAR(value.get<double>(), expected.get<double>(), 1e-6) << key;
                continue;
            }
            ASSERT_EQ(value.size(), expected.size()) << key << ": " << value.dump() << " vs " << expected.dump();
            for (std::size_t k = 0; k < value.size(); ++k)
                EXPECT_NEAR(value[k].get<double>(), expected[k].get<double>(), 1e-6) << key << "[" << k << "]";
        }
    }
}
