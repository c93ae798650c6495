// Combine and split applied on the stand-in, the outlines read back from the model and measured
// against shapely's union and split of the same inputs (Debian's python3-shapely).

#include <algorithm>

#include <nlohmann/json.hpp>

#include "addon/features/GeometryOpsFixture.hpp"

namespace QV::Test::GeomOps {
namespace {

using nlohmann::json;
using Req = GeometryOpsService::Request;

constexpr const char* kScript = R"PY(
import json, sys
from shapely import wkb
from shapely.ops import split, unary_union

def load(h):
    return wkb.loads(bytes.fromhex(h))

out = []
for case in json.load(open(sys.argv[1])):
    if case["op"] == "combine":
        union = unary_union([load(z) for z in case["zones"]])
        result = load(case["result"])
        out.append({"expected": [union.area], "ours": [result.area],
                    "difference": result.symmetric_difference(union).area})
    else:
        pieces = [load(case["zone"])]
        for line in case["lines"]:
            pieces = [p for piece in pieces for p in split(piece, load(line)).geoms]
        ours = [load(p) for p in case["results"]]
        out.append({"expected": sorted(p.area for p in pieces), "ours": sorted(p.area for p in ours),
                    "difference": unary_union(ours).symmetric_difference(unary_union(pieces)).area})
print(json.dumps(out))
)PY";

std::string hexWkb(const Geometry& g) {
    const auto wkb = Core::Geom::toWkb(g);
    return hex(std::vector<unsigned char>(wkb.begin(), wkb.end()));
}

class GeometryOpsShapelyTest : public GeometryOpsTest {};

TEST_F(GeometryOpsShapelyTest, combineAndSplitAreasAgreeWithShapely) {
    const Geometry ell = polygon({{{0, 0}, {60.25, 0}, {60.25, 20.5}, {20.125, 20.5}, {20.125, 50}, {0, 50}, {0, 0}}});
    const Geometry slanted = polygon({{{60.25, 0}, {97.3, 3.7}, {91.1, 41.9}, {60.25, 20.5}, {60.25, 0}}});
    const Geometry overlapping = polygon({{{15, 40}, {35.5, 33.3}, {41, 61}, {12, 66}, {15, 40}}});
    const Geometry holed = polygon({Geo::box(200, 0, 260, 40), Geo::reversed(Geo::box(220, 10, 230, 20))});

    json cases = json::array();
    {
        const Zone a = zone("ZFPropusa", ell), b = zone("ZFPropusa", slanted), c = zone("ZFPropusa", overlapping);
        auto done = ops.apply(Req{.kind = 0, .features = {a.feature, b.feature, c.feature}});
        ASSERT_TRUE(done.has_value()) << done.error().message;
        cases.push_back({{"op", "combine"},
                         {"zones", {hexWkb(ell), hexWkb(slanted), hexWkb(overlapping)}},
                         {"result", hexWkb(record(a.element).geometry)}});
    }
    const std::vector<std::vector<Geometry>> cuts = {
        {line(230.5, -10, 241.3, 55)},
        {line(190, 25.25, 270, 5.5), line(247, -3, 247, 43)},
    };
    for (const auto& lines : cuts) {
        const Zone z = zone("ZFPropusa", holed);
        marked.clear();
        auto done = ops.apply(Req{.kind = 2, .features = {z.feature}, .geometries = lines});
        ASSERT_TRUE(done.has_value()) << done.error().message;
        json results = json::array(), hexLines = json::array();
        for (const auto& [g, cause] : marked) results.push_back(hexWkb(record(g).geometry));
        for (const auto& l : lines) hexLines.push_back(hexWkb(l));
        cases.push_back({{"op", "split"}, {"zone", hexWkb(holed)}, {"lines", hexLines}, {"results", results}});
    }

    const std::string python = systemPython();
    ASSERT_FALSE(python.empty()) << "python3 is a set-up fault";
    writeFile(dir.path() / "cases.json", cases.dump());
    writeFile(dir.path() / "check.py", kScript);
    std::string out;
    ASSERT_EQ(runCommand(python + " " + (dir.path() / "check.py").string() + " " + (dir.path() / "cases.json").string(), &out),
              0)
        << out;
    const json answers = json::parse(out);
    ASSERT_EQ(answers.size(), cases.size());
    for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(cases[i]["op"].get<std::string>() + " case " + std::to_string(i));
        const auto expected = answers[i]["expected"].get<std::vector<double>>();
        const auto ours = answers[i]["ours"].get<std::vector<double>>();
        ASSERT_EQ(ours.size(), expected.size());
        ASSERT_GT(ours.size(), i == 0 ? 0u : 1u);
        for (std::size_t k = 0; k < ours.size(); ++k) EXPECT_NEAR(ours[k], expected[k], 1e-6);
        EXPECT_LT(answers[i]["difference"].get<double>(), 1e-6);
    }
}

}  // namespace
}  // namespace QV::Test::GeomOps
