// Land-use blocks of a context file adopted as proposed zones on the stand-in host: the request's
// checks, the patches and their zones, the regulation rows, the context blocks removed and
// unlinked; and the patches against shapely's union of the same blocks.

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/detail/GeoRefImpl.hpp"
#include "addon/features/GeometryOpsFixture.hpp"
#include "addon/features/UtrAdoptService.hpp"
#include "import/GeoJsonGeometry.hpp"
#include "store/ContextSourceRepo.hpp"
#include "support/CrossCheck.hpp"

namespace QV::Test::GeomOps {
namespace {

using Addon::Svc::UtrAdoptRequest;
using Addon::Svc::UtrAdoptService;
using nlohmann::json;

json ring(double x0, double y0, double x1, double y1) {
    return json::array({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
}
json polygonJson(std::initializer_list<json> rings) {
    json coordinates = json::array();
    for (const auto& r : rings) coordinates.push_back(r);
    return {{"type", "Polygon"}, {"coordinates", coordinates}};
}
json feature(const json& properties, const json& geometry) {
    return {{"type", "Feature"}, {"properties", properties}, {"geometry", geometry}};
}
json block(const char* landuse, const json& geometry) {
    return feature({{"layer", "blocuri"}, {"landuse_class", landuse}}, geometry);
}

std::string text(const AttributeMap& m, std::string_view key) {
    const auto* v = m.find(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : std::string("<none>");
}

class UtrAdopt : public GeometryOpsTest {
protected:
    AcBridge::detail::GeoRefImpl geoRef{host};
    UtrAdoptService utr{store, elements, geoRef, ops};
    std::filesystem::path file = dir.path() / "context" / "situatie.geojson";

    void SetUp() override {
        GeometryOpsTest::SetUp();
        std::filesystem::create_directories(file.parent_path());
        // Two separate areas of "arabil" (200 m² from two blocks, and 100 m²), a block without a
        // class, a wood drawn as a line only, a housing block, and buildings that are not blocks.
        write(json{{"type", "FeatureCollection"},
                   {"features",
                    {block("arabil", polygonJson({ring(0, 0, 10, 10)})),
                     block("arabil", polygonJson({ring(10, 0, 20, 10)})),
                     block("arabil", polygonJson({ring(50, 0, 60, 10)})),
                     feature({{"layer", "blocuri"}}, polygonJson({ring(100, 0, 105, 5)})),
                     block("padure", {{"type", "LineString"}, {"coordinates", {{0, 50}, {10, 60}}}}),
                     block("curti_constructii", polygonJson({ring(200, 0, 230, 30)})),
                     feature({{"layer", "cladiri"}, {"landuse_class", "arabil"}}, polygonJson({ring(70, 0, 80, 10)})),
                     json("not a feature")}}});
    }

    void write(const json& document) { std::ofstream(file) << document.dump(); }

    UtrAdoptRequest request(std::string landuse, std::string code, std::int64_t patch = -1) {
        UtrAdoptRequest r;
        r.landuseClass = std::move(landuse);
        r.code = std::move(code);
        r.patchIndex = patch;
        r.path = file;
        return r;
    }

    // A block drawn on the context layer "blocuri" (or another one), in the batch of the file.
    AcGuid contextElement(Geometry g, const std::string& layer = "blocuri") {
        AcBridge::ElementSpec spec;
        spec.schemaLayer = layer;
        spec.geometry = std::move(g);
        spec.context = true;
        spec.noIdentity = true;
        AcGuid guid;
        EXPECT_TRUE(acHost.runUndoable("setup", [&]() -> Core::Status {
            auto created = elements.create(spec);
            if (!created) return std::unexpected(created.error());
            guid = *created;
            return {};
        }));
        return guid;
    }
    Core::Uuid registerBatch(const std::string& storedPath, const std::vector<AcGuid>& members) {
        Store::ContextSource source;
        source.sourceId = Core::Uuid::random();
        source.sourcePath = storedPath;
        source.sourceLayer = "blocuri";
        source.importedTs = "2026-12-17T09:00:00Z";
        source.sourceCrs = "EPSG:3844";
        source.mode = "reference";
        EXPECT_TRUE(Store::ContextSourceRepo::insert(*store.connection(), source));
        std::vector<std::string> texts;
        for (const auto& g : members) texts.push_back(AcBridge::TextDinGuid(g));
        EXPECT_TRUE(Store::ContextSourceRepo::addElements(*store.connection(), source.sourceId, texts));
        return source.sourceId;
    }

    std::vector<AcGuid> createdZones() const {
        std::vector<AcGuid> out;
        for (const auto& [g, cause] : marked)
            if (cause == ElementEventCause::Created) out.push_back(g);
        return out;
    }
};

TEST_F(UtrAdopt, badRequestsAreRefusedBeforeAnythingChanges) {
    const std::filesystem::path folder = dir.path() / "context";
    const std::filesystem::path notCollection = dir.path() / "array.geojson";
    const std::filesystem::path featuresNotArray = dir.path() / "object.geojson";
    const std::filesystem::path notJson = dir.path() / "broken.geojson";
    std::ofstream(notCollection) << "[1, 2]";
    std::ofstream(featuresNotArray) << R"({"type": "FeatureCollection", "features": {}})";
    std::ofstream(notJson) << "{\"features\": [";
    const std::string family = "familia codului 'Q7' nu e recunoscuta — foloseste "
                               "L*/M*/C*/IS*/ID*/I*/A*/AZ*/V*/PD/GC/TE/DS/TN/H (sau un cod oficial ZFxx)";
    const std::string shortCode = "codul UTR trebuie sa fie scurt, fara spatii";
    const struct {
        const char* name;
        std::string landuse, code;
        std::int64_t patch;
        std::filesystem::path path;  // empty: the fixture's file
        int errorCode;
        std::string message;
    } cases[] = {
        {"no class", "", "ZF10", -1, {}, 12, "landuseClass is required"},
        {"no code", "arabil", "", -1, {}, 12, shortCode},
        {"17 bytes", "arabil", "L1234567890123456", -1, {}, 12, shortCode},
        {"a space", "arabil", "L 1", -1, {}, 12, shortCode},
        {"a tab", "arabil", "L\t1", -1, {}, 12, shortCode},
        {"no family", "arabil", "Q7", -1, {}, 12, family},
        {"no file", "arabil", "ZF10", -1, dir.path() / "missing.geojson", 9,
         "context file not found: " + (dir.path() / "missing.geojson").string()},
        {"a folder", "arabil", "ZF10", -1, folder, 9, "context file not found: " + folder.string()},
        {"an array", "arabil", "ZF10", -1, notCollection, 12, "not a FeatureCollection"},
        {"features not an array", "arabil", "ZF10", -1, featuresNotArray, 12, "not a FeatureCollection"},
        {"not JSON", "arabil", "ZF10", -1, notJson, 12, "not a FeatureCollection"},
        {"a line only", "padure", "PD1", -1, {}, 10, "no 'padure' blocks with areal geometry in the context file"},
        {"buildings are not blocks", "cladiri", "ZF10", -1, {}, 10,
         "no 'cladiri' blocks with areal geometry in the context file"},
        {"patch past the end", "arabil", "ZF10", 2, {}, 10, "patchIndex out of range for the class"},
    };
    const std::size_t steps = undoNames().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UtrAdoptRequest r = request(c.landuse, c.code, c.patch);
        if (!c.path.empty()) r.path = c.path;
        auto done = utr.adopt(r);
        ASSERT_FALSE(done.has_value());
        EXPECT_EQ(c.errorCode, done.error().codeNumber());
        EXPECT_EQ(c.message, done.error().message);
        EXPECT_EQ(steps, undoNames().size());
        EXPECT_EQ(0u, elementCount());
    }
    EXPECT_FALSE(regulation.row("ZF10").has_value());

    // A "layer" that is not a text is a malformed file the reader cannot name: it throws, for the
    // caller's guard to answer, and nothing has changed.
    write(json{{"type", "FeatureCollection"},
               {"features", {feature({{"layer", 7}, {"landuse_class", "arabil"}}, polygonJson({ring(0, 0, 10, 10)}))}}});
    EXPECT_THROW((void)utr.adopt(request("arabil", "ZF10")), nlohmann::json::type_error);
    EXPECT_EQ(steps, undoNames().size());
    EXPECT_EQ(0u, elementCount());
}

TEST_F(UtrAdopt, anOfficialCodeGivesZonesOfItsOwnAndOneRluRowWithTheClassLimits) {
    const struct {
        std::int64_t patch;
        std::vector<double> areas;
        bool regulationCreated;
    } cases[] = {{0, {200}, true}, {1, {100}, false}, {-1, {200, 100}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.patch);
        marked.clear();
        auto done = utr.adopt(request("arabil", "ZF10", c.patch));
        ASSERT_TRUE(done.has_value()) << done.error().message;
        EXPECT_EQ("ZF10", done->code);
        EXPECT_EQ("ZF10", done->codZf);
        EXPECT_EQ(3u, done->blocksUsed);
        EXPECT_EQ(static_cast<std::int64_t>(c.areas.size()), done->zonesCreated);
        EXPECT_EQ(5, done->potMax);
        EXPECT_DOUBLE_EQ(0.05, done->cutMax);
        EXPECT_TRUE(done->known);
        EXPECT_EQ(c.regulationCreated, done->regulationCreated);
        EXPECT_EQ(0u, done->contextExtinguished);
        const auto zones = createdZones();
        ASSERT_EQ(c.areas.size(), zones.size());
        double total = 0;
        for (std::size_t i = 0; i < zones.size(); ++i) {
            const auto r = record(zones[i]);
            EXPECT_EQ("ZFPropusa", r.layer);
            EXPECT_NEAR(c.areas[i], Core::Geom::area(r.geometry), 1e-6);
            EXPECT_EQ("ZF10", text(r.attributes, "Cod_ZF"));
            EXPECT_EQ("<none>", text(r.attributes, "Cod_SZF"));
            total += c.areas[i];
        }
        EXPECT_NEAR(total, done->totalAreaMp, 1e-6);
        EXPECT_EQ("Quorvia UTR from the land use", undoNames().back());
    }
    auto rlu = regulation.row("ZF10");
    ASSERT_TRUE(rlu.has_value());
    EXPECT_EQ(5, std::get<std::int64_t>(*rlu->attrs.find("POT")));
    EXPECT_DOUBLE_EQ(0.05, std::get<double>(*rlu->attrs.find("CUT")));
    EXPECT_EQ("Zonă funcțională", text(rlu->attrs, "Tip_zona"));
    EXPECT_TRUE(regulation.rludRows()->empty());
}

TEST_F(UtrAdopt, aUnitCodeTakesItsFamilyTheClassLabelAndADetailedRowWithTheLimits) {
    UtrAdoptRequest r = request("curti_constructii", "Liu");
    auto done = utr.adopt(r);
    ASSERT_TRUE(done.has_value()) << done.error().message;
    EXPECT_EQ("ZF11", done->codZf);
    EXPECT_EQ("Locuințe individuale", done->label);
    EXPECT_EQ(35, done->potMax);
    EXPECT_DOUBLE_EQ(0.9, done->cutMax);
    EXPECT_TRUE(done->regulationCreated);
    ASSERT_EQ(1u, createdZones().size());
    const auto zoneRecord = record(createdZones()[0]);
    EXPECT_EQ("ZF11", text(zoneRecord.attributes, "Cod_ZF"));
    EXPECT_EQ("Liu", text(zoneRecord.attributes, "Cod_SZF"));
    EXPECT_EQ("Liu", text(zoneRecord.attributes, "zone:roomNoStr"));
    EXPECT_EQ("Locuințe individuale", text(zoneRecord.attributes, "zone:roomName"));
    auto detailed = regulation.rludRows();
    ASSERT_TRUE(detailed.has_value());
    ASSERT_EQ(1u, detailed->size());
    EXPECT_EQ("Liu", (*detailed)[0].cod);
    EXPECT_EQ(35, std::get<std::int64_t>(*(*detailed)[0].attrs.find("POT")));
    EXPECT_DOUBLE_EQ(0.9, std::get<double>(*(*detailed)[0].attrs.find("CUT")));
    EXPECT_EQ("Subzonă funcțională", text((*detailed)[0].attrs, "Tip_zona"));
    EXPECT_EQ("Locuințe individuale", text((*detailed)[0].attrs, "Tip_SZF_ZRS_D"));
    auto local = regulation.row("ZF11");
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(nullptr, local->attrs.find("POT")) << "the limits belong to the unit's own row";

    // The request's limits win; a block without a class is "altele", a class the table does not know.
    r = request("altele", "M2");
    r.potMax = 40;
    r.cutMax = 1.25;
    done = utr.adopt(r);
    ASSERT_TRUE(done.has_value()) << done.error().message;
    EXPECT_EQ("ZF08", done->codZf);
    EXPECT_EQ("Zonă mixtă", done->label);
    EXPECT_EQ(40, done->potMax);
    EXPECT_DOUBLE_EQ(1.25, done->cutMax);
    EXPECT_FALSE(done->known);
    EXPECT_EQ(1u, done->blocksUsed);
    EXPECT_NEAR(25, done->totalAreaMp, 1e-9);
}

// The blocks a patch covers go with the adoption's own undo step: one undo gives back the plan as it
// was, the blocks in their batches, no zone and no regulation row.
TEST_F(UtrAdopt, theContextBlocksWhosePointOnSurfaceLiesInAPatchGoInTheAdoptionsUndoStep) {
    const AcGuid inside = contextElement(square(1, 1, 8));
    const AcGuid straddling = contextElement(polygon({box(17, 0, 27, 10)}));  // its point on surface is outside
    const AcGuid otherLayer = contextElement(square(2, 2, 5), "cladiri");
    const AcGuid elsewhereBatch = contextElement(square(3, 3, 2));
    // The stored path names the same file in another spelling.
    const Core::Uuid batch = registerBatch((file.parent_path() / "." / file.filename()).string(),
                                           {inside, straddling, otherLayer});
    const Core::Uuid other = registerBatch((dir.path() / "alt.geojson").string(), {elsewhereBatch});
    auto members = [&](const Core::Uuid& b) {
        auto listed = Store::ContextSourceRepo::elementsOf(*store.connection(), b);
        EXPECT_TRUE(listed.has_value());
        std::vector<std::string> out = listed.value_or(std::vector<std::string>{});
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto before = members(batch);
    const std::size_t steps = undoNames().size();

    auto done = utr.adopt(request("arabil", "ZF10", 0));
    ASSERT_TRUE(done.has_value()) << done.error().message;
    EXPECT_EQ(1u, done->contextExtinguished);
    EXPECT_FALSE(elements.exists(inside));
    EXPECT_TRUE(elements.exists(straddling));
    EXPECT_TRUE(elements.exists(otherLayer));
    EXPECT_TRUE(elements.exists(elsewhereBatch));
    EXPECT_EQ(1u, createdZones().size());
    EXPECT_TRUE(regulation.row("ZF10").has_value());
    EXPECT_EQ(steps + 1, undoNames().size()) << "one undo step";
    for (const auto& [g, cause] : marked) EXPECT_EQ(ElementEventCause::Created, cause) << "removed blocks are not reported";

    ASSERT_EQ(Host::kOk, host.undo().undo());
    EXPECT_TRUE(elements.exists(inside)) << "the block is back";
    EXPECT_EQ(before, members(batch)) << "in its batch, as before the adoption";
    EXPECT_EQ(1u, members(other).size());
    for (const AcGuid& zone : createdZones()) EXPECT_FALSE(elements.exists(zone)) << "no zone is left";
    EXPECT_FALSE(regulation.row("ZF10").has_value());
    EXPECT_EQ(steps, undoNames().size());
    // Redone, the block goes again; its batch still lists it, and readers skip what is not there.
    ASSERT_EQ(Host::kOk, host.undo().redo());
    EXPECT_FALSE(elements.exists(inside));
    ASSERT_EQ(Host::kOk, host.undo().undo());
    EXPECT_TRUE(elements.exists(inside));
    EXPECT_EQ(before, members(batch));

    // Without a store nothing is known of batches: no block goes.
    store.close();
    auto bare = utr.adopt(request("arabil", "ZF10", 1));
    ASSERT_TRUE(bare.has_value()) << bare.error().message;
    EXPECT_EQ(0u, bare->contextExtinguished);
    EXPECT_TRUE(elements.exists(straddling));
}

TEST_F(UtrAdopt, patchesEqualShapelysUnionOfTheBlocks) {
    // Overlapping blocks, a frame with a hole, a block touching the frame at one corner only, and
    // a multi-polygon block.
    write(json{{"type", "FeatureCollection"},
               {"features",
                {block("arabil", polygonJson({ring(0, 0, 10, 10)})), block("arabil", polygonJson({ring(5, 5, 15.5, 14.25)})),
                 block("arabil", polygonJson({ring(30, 0, 60, 30), {{40, 10}, {40, 20}, {50, 20}, {50, 10}, {40, 10}}})),
                 block("arabil", polygonJson({ring(60, 30, 70.75, 41)})),
                 block("arabil", {{"type", "MultiPolygon"},
                                  {"coordinates", {{ring(100, 0, 103, 4)}, {ring(103, 0, 110, 4)}, {ring(120, 0, 121, 1)}}}}),
                 block("padure", polygonJson({ring(0, 0, 100, 100)}))}}});
    auto done = utr.adopt(request("arabil", "A1"));
    ASSERT_TRUE(done.has_value()) << done.error().message;
    json zones = json::array();
    for (const auto& g : createdZones()) zones.push_back(Core::Model::geometryToGeoJson(record(g).geometry));
    const auto zonesFile = dir.path() / "zones.json";
    std::ofstream(zonesFile) << zones.dump();

    QV_NEEDS(missingPython("shapely"));
    const std::string script = R"PY(
import json, sys
from shapely.geometry import shape
from shapely.ops import unary_union
features = json.load(open(sys.argv[1]))["features"]
blocks = [shape(f["geometry"]) for f in features
          if f["properties"].get("layer") == "blocuri" and f["properties"].get("landuse_class") == "arabil"]
union = unary_union(blocks)
parts = list(union.geoms) if union.geom_type == "MultiPolygon" else [union]
zones = [shape(z) for z in json.load(open(sys.argv[2]))]
print(len(parts), len(zones))
print(" ".join("%.6f" % p.area for p in sorted(parts, key=lambda p: -p.area)))
print(" ".join("%.6f" % z.area for z in zones))
print("%.9f" % unary_union(zones).symmetric_difference(union).area)
)PY";
    const auto scriptFile = dir.path() / "check.py";
    std::ofstream(scriptFile) << script;
    std::string out;
    ASSERT_EQ(0, runCommand("/usr/bin/python3 '" + scriptFile.string() + "' '" + file.string() + "' '" +
                                zonesFile.string() + "'",
                            &out))
        << out;
    std::istringstream lines(out);
    std::string counts, expectedAreas, ourAreas, difference;
    std::getline(lines, counts);
    std::getline(lines, expectedAreas);
    std::getline(lines, ourAreas);
    std::getline(lines, difference);
    EXPECT_EQ("5 5", counts) << out;
    EXPECT_EQ(expectedAreas, ourAreas) << "largest first, as shapely measures them";
    EXPECT_EQ("0.000000000", difference) << out;
}

}  // namespace
}  // namespace QV::Test::GeomOps
