#include "import/ImportPipeline.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "import/CoordTransformer.hpp"
#include "import/GpkgImportSource.hpp"
#include "import/ImportFixtures.hpp"
#include "store/FeatureHash.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using namespace QV::Core;
using namespace QV::Core::Import;
using Geom::Geometry;
using Model::AttributeValue;

namespace {

Geometry square(double x, double y, double side) {
    return Geometry::fromRings({Geom::Ring{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}}});
}

// An in-memory source: the inventory as given, and per layer the features it hands out.
class FakeSource : public IImportSource {
public:
    std::vector<SourceLayerInfo> layers;
    std::map<std::string, std::vector<Model::Feature>> features;
    std::vector<std::string> reads;

    Result<std::vector<SourceLayerInfo>> scan() override { return layers; }
    Result<std::vector<Model::Feature>> readLayer(const LayerMapping& m) override {
        reads.push_back(m.sourceLayer);
        auto out = features[m.sourceLayer];
        for (auto& f : out) {
            f.layer = m.targetLayer;
            f.uuid = Uuid::random();
        }
        return out;
    }
    std::vector<SourceNotice> diagnostics() override { return {}; }

    void add(std::string name, std::string type, std::string authority, std::vector<Model::Feature> fs) {
        layers.push_back({name, std::move(type), std::move(authority), static_cast<std::int64_t>(fs.size()), {}});
        features[name] = std::move(fs);
    }
};

Model::Feature feature(Geometry g, Model::AttributeMap a = {}) {
    return Model::Feature(Uuid::random(), "", std::move(g), std::move(a), 0, {});
}

// Records what it was asked and shifts every vertex by 1 m east.
struct RecordingReproject {
    std::vector<std::string> sources;
    Geom::ReprojectFn fn() {
        return [this](Geometry& g, std::string_view source, std::string_view target) -> Status {
            sources.push_back(std::string(source) + ">" + std::string(target));
            for (auto& part : g.parts())
                for (auto& ring : part)
                    for (auto& p : ring) p.x += 1;
            return {};
        };
    }
};

LayerMapping to(std::string source, std::string target) { return LayerMapping{std::move(source), std::move(target), 1.0, {}}; }

}  // namespace

TEST(ImportPipeline, geometryFamilies) {
    const std::pair<const char*, GeometryFamily> cases[] = {
        {"", GeometryFamily::None},          {"none", GeometryFamily::None},        {"None", GeometryFamily::None},
        {"multi polygon", GeometryFamily::Polygon}, {"Polygon", GeometryFamily::Polygon},
        {"3D Point", GeometryFamily::Point},  {"Point Z", GeometryFamily::Point},   {"Line String", GeometryFamily::Line},
        {"Multi Line String", GeometryFamily::Line}, {"Curve Polygon", GeometryFamily::Other},
        {"Compound Curve", GeometryFamily::Other},   {"Multi Surface", GeometryFamily::Other},
        {"Geometry Collection", GeometryFamily::Other}, {"Triangle", GeometryFamily::Other},
        {"Unknown (any)", GeometryFamily::Other},
    };
    for (const auto& [name, family] : cases) EXPECT_EQ(ImportPipeline::geometryFamily(name), family) << name;
}

TEST(ImportPipeline, crsVerdictsOfLayers) {
    const struct {
        std::string type, authority;
        Geom::CrsVerdict verdict;
        std::string text;
        bool aspatial;
    } cases[] = {
        {"Polygon", "EPSG:3844", Geom::CrsVerdict::Accept, "EPSG:3844", false},
        {"Polygon", " epsg :: 38 44 ", Geom::CrsVerdict::Accept, "epsg :: 38 44", false},
        {"Polygon", "EPSG:31700", Geom::CrsVerdict::Reproject, "EPSG:31700", false},
        {"Polygon", "urn:ogc:def:crs:EPSG::3844", Geom::CrsVerdict::Assign, "urn:ogc:def:crs:EPSG::3844", false},
        {"Polygon", "", Geom::CrsVerdict::Assign, "", false},
        {"None", "EPSG:3844", Geom::CrsVerdict::Assign, "", true},
        {"", "EPSG:3844", Geom::CrsVerdict::Assign, "", true},
    };
    for (const auto& c : cases) {
        const LayerCrs crs = ImportPipeline::resolveLayerCrs({"L", c.type, c.authority, 0, {}});
        EXPECT_EQ(crs, (LayerCrs{"L", {c.verdict, c.text}, c.aspatial})) << c.type << " " << c.authority;
    }
}

TEST(ImportPipeline, proposedAndIdentityMappings) {
    Model::SchemaModel schema({{"ZFPropusa", "MULTIPOLYGON", "", {{"Cod_ZF", "String", 0, ""}, {"Tip_ZF", "String", 0, ""}}},
                               {"CaiComunicatie", "LINESTRING", "", {{"Tip", "String", 0, ""}}},
                               {"RegulamentLocalUrbanism", "", "", {{"POT", "Real", 0, ""}}},
                               {"Ciudat", "GEOMETRY", "", {}}},
                              "");
    const std::vector<SourceLayerInfo> layers = {
        {"zfpropusa", "Polygon", "EPSG:3844", 1, {{"COD_ZF", "String"}, {"cod_zf_x", "String"}, {"tip_zf", "String"}}},
        {"CaiComunicatie", "Polygon", "EPSG:3844", 1, {{"Tip", "String"}}},  // polygon onto lines
        {"RegulamentLocalUrbanism", "None", "", 1, {{"pot", "Real"}}},      // none onto none
        {"Ciudat", "Polygon", "", 1, {}},                                   // template family Other
        {"altceva", "Curve Polygon", "", 1, {{"a", "String"}}},
    };
    const auto proposed = ImportPipeline::proposeMapping(layers, schema);
    const std::vector<LayerMapping> expected = {
        {"zfpropusa", "ZFPropusa", 1.0, {{"COD_ZF", "Cod_ZF", 1.0}, {"tip_zf", "Tip_ZF", 1.0}}},
        {"CaiComunicatie", "", 0.0, {}},
        {"RegulamentLocalUrbanism", "RegulamentLocalUrbanism", 1.0, {{"pot", "POT", 1.0}}},
        {"Ciudat", "", 0.0, {}},
        {"altceva", "", 0.0, {}},
    };
    EXPECT_EQ(proposed, expected);

    // Aspatial layers are left out of the identity mapping; layers of the family Other are in.
    const auto identity = ImportPipeline::identityMapping(layers);
    ASSERT_EQ(identity.size(), 4u);
    EXPECT_EQ(identity[3], (LayerMapping{"altceva", "altceva", 1.0, {{"a", "a", 1.0}}}));
    EXPECT_EQ(identity[2].sourceLayer, "Ciudat");
}

TEST(ImportPipeline, readsReprojectsCleansAndHashes) {
    FakeSource source;
    Model::AttributeMap attrs;
    attrs.set("a", std::string("None"));
    attrs.set("b", std::string("x"));
    // A repeated vertex 1e-10 m from its predecessor disappears.
    Geometry withRepeat = Geometry::fromRings({Geom::Ring{{0, 0}, {10, 0}, {10, 1e-10}, {10, 10}, {0, 10}, {0, 0}}});
    source.add("stereo", "Polygon", "EPSG:3844", {feature(withRepeat, attrs)});
    source.add("alt", "Polygon", "EPSG:31700", {feature(square(100, 100, 1))});
    source.add("tabel", "None", "", {feature(Geometry(Geom::Kind::Polygon, {}), attrs)});
    RecordingReproject reproject;

    auto read = ImportPipeline::readMapped(source, {to("stereo", "ZFPropusa"), to("nu_exista", ""), to("alt", "ZFExistenta"),
                                                    to("tabel", "RegulamentLocalUrbanism"), to("stereo", "ZFPropusa")},
                                           reproject.fn(), {});
    ASSERT_TRUE(read) << describe(read.error());
    ASSERT_EQ(read->size(), 4u);
    EXPECT_EQ(reproject.sources, std::vector<std::string>{"EPSG:31700>EPSG:3844"});

    const auto& first = (*read)[0];
    EXPECT_EQ(first.layer, "ZFPropusa");
    EXPECT_EQ(first.geometry.parts()[0][0].size(), 5u);
    EXPECT_EQ(first.attributes.size(), 2u);
    EXPECT_EQ(Model::kindOf(*first.attributes.find("a")), Model::AttributeKind::Null);
    EXPECT_EQ(first.contentHash, QV::Store::FeatureHash::compute(first.geometry, first.attributes, "ZFPropusa"));
    EXPECT_EQ((*read)[1].geometry, square(101, 100, 1));
    EXPECT_TRUE((*read)[2].geometry.isEmpty());
    EXPECT_EQ((*read)[2].contentHash,
              QV::Store::FeatureHash::compute((*read)[2].geometry, (*read)[2].attributes, "RegulamentLocalUrbanism"));
    // The same layer mapped twice comes twice, with the identities the source gave each time.
    EXPECT_EQ((*read)[3].geometry, first.geometry);
    EXPECT_NE((*read)[3].uuid, first.uuid);
}

TEST(ImportPipeline, snapsAcrossFeaturesAndRehashesOnlyTheChanged) {
    FakeSource source;
    // The first square has an edge of 3e-6 m at its south-east corner, a vertex the host would
    // count twice; its neighbour shares that corner.
    const Geometry needle = Geometry::fromRings(
        {Geom::Ring{{0, 0}, {10, 0}, {10, 0.000003}, {10, 10}, {0, 10}, {0, 0}}});
    source.add("z", "Polygon", "EPSG:3844", {feature(needle), feature(square(10, 0, 10)), feature(square(100, 100, 5))});
    Geom::SnapReport report;
    RecordingReproject reproject;
    auto read = ImportPipeline::readMapped(source, {to("z", "ZFPropusa")}, reproject.fn(), {}, &report);
    ASSERT_TRUE(read) << describe(read.error());
    ASSERT_EQ(read->size(), 3u);
    EXPECT_GT(report.movedPoints, 0u);
    ASSERT_FALSE(report.changedIndices.empty());
    EXPECT_EQ(report.changedIndices.front(), 0u);
    EXPECT_EQ((*read)[0].geometry.parts()[0][0].size(), 5u);
    // The hash follows the snapped geometry; the feature far away kept its geometry and hash.
    for (const auto& f : *read) EXPECT_EQ(f.contentHash, QV::Store::FeatureHash::compute(f.geometry, f.attributes, f.layer));
    EXPECT_EQ((*read)[2].geometry, square(100, 100, 5));
    EXPECT_EQ(std::count(report.changedIndices.begin(), report.changedIndices.end(), 2u), 0);
}

TEST(ImportPipeline, refusalsAndCancellation) {
    FakeSource source;
    source.add("fara", "Polygon", "", {feature(square(0, 0, 1))});
    source.add("wkt", "Polygon", "PROJCS[\"x\"]", {feature(square(0, 0, 1))});
    source.add("ok", "Polygon", "EPSG:3844", {feature(square(0, 0, 1))});
    RecordingReproject reproject;
    const struct {
        std::vector<LayerMapping> mappings;
        std::string assigned;
        Error error;
    } cases[] = {
        {{to("lipsa", "X")}, "", Error(ErrorCode::Invalid, "mapped source layer not in inventory: lipsa", "ImportPipeline::readMapped")},
        {{to("ok", "X"), to("fara", "X")}, "",
         Error(ErrorCode::Invalid, "source layer has an unresolved CRS (assign one before import): fara", "ImportPipeline::readMapped")},
        {{to("wkt", "X")}, "",
         Error(ErrorCode::Invalid, "source layer has an unresolved CRS (assign one before import): wkt", "ImportPipeline::readMapped")},
        // An assigned text that names no EPSG code does not lift the refusal.
        {{to("fara", "X")}, "+proj=longlat",
         Error(ErrorCode::Invalid, "source layer has an unresolved CRS (assign one before import): fara", "ImportPipeline::readMapped")},
    };
    for (const auto& c : cases) {
        auto r = ImportPipeline::readMapped(source, c.mappings, reproject.fn(), {}, nullptr, c.assigned);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
    }

    // The CRS the user assigned stands for the layers that have none of their own.
    reproject.sources.clear();
    auto assigned = ImportPipeline::readMapped(source, {to("fara", "X"), to("ok", "Y")}, reproject.fn(), {}, nullptr, " EPSG:4326 ");
    ASSERT_TRUE(assigned) << describe(assigned.error());
    EXPECT_EQ(reproject.sources, std::vector<std::string>{"EPSG:4326>EPSG:3844"});
    auto assignedStereo = ImportPipeline::readMapped(source, {to("fara", "X")}, reproject.fn(), {}, nullptr, "EPSG:3844");
    ASSERT_TRUE(assignedStereo);
    EXPECT_EQ((*assignedStereo)[0].geometry, square(0, 0, 1));

    Threads::CancelSource cancel;
    cancel.cancel();
    auto cancelled = ImportPipeline::readMapped(source, {to("ok", "X")}, reproject.fn(), cancel.token());
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error(), Error(ErrorCode::Cancelled, "import cancelled", "ImportPipeline::readMapped"));
    source.reads.clear();
    auto nothing = ImportPipeline::readMapped(source, {}, reproject.fn(), cancel.token());
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(nothing->empty());
    EXPECT_TRUE(source.reads.empty());

    // A failing reprojection ends the read with its own error.
    Geom::ReprojectFn failing = [](Geometry&, std::string_view, std::string_view) -> Status {
        return fail(ErrorCode::Proj, "no", "CoordTransformer::transform");
    };
    source.add("alt", "Polygon", "EPSG:4326", {feature(square(0, 0, 1))});
    auto failed = ImportPipeline::readMapped(source, {to("alt", "X")}, failing, {});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), Error(ErrorCode::Proj, "no", "CoordTransformer::transform"));
}

TEST(ImportPipeline, reprojectedVerticesEqualOgr2ogr) {
    QV_NEEDS(QV::Test::missingPython("osgeo.ogr"));
    const auto dir = QV::Test::importFixtures();
    ASSERT_FALSE(dir.empty());
    GpkgImportSource source(dir / "sources.gpkg");
    auto inspection = ImportPipeline::inspect(source);
    ASSERT_TRUE(inspection) << describe(inspection.error());
    Geom::CoordTransformer transformer;
    Geom::ReprojectFn reproject = [&](Geometry& g, std::string_view s, std::string_view t) { return transformer.transform(g, s, t); };
    LayerMapping mapping{"parcele4326", "Parcele", 1.0, {{"nr", "nr", 1.0}}};
    auto read = ImportPipeline::readMapped(source, {mapping}, reproject, {});
    ASSERT_TRUE(read) << describe(read.error());
    ASSERT_EQ(read->size(), 3u);

    QV_NEEDS(QV::Test::missingProgram("ogr2ogr"));
    QV::Test::TempDir tmp;
    const auto out = tmp / "ogr.gpkg";
    ASSERT_EQ(QV::Test::runCommand("ogr2ogr -f GPKG -t_srs EPSG:3844 '" + out.string() + "' '" +
                                   (dir / "sources.gpkg").string() + "' parcele4326"), 0);
    std::string text;
    ASSERT_EQ(QV::Test::runCommand("ogrinfo -q -al -ro '" + out.string() + "' | grep POLYGON", &text), 0);
    std::istringstream lines(text);
    std::string line;
    std::size_t index = 0;
    while (std::getline(lines, line)) {
        ASSERT_LT(index, read->size());
        const auto& ring = (*read)[index].geometry.parts()[0][0];
        std::string coords = line.substr(line.find("((") + 2);
        std::replace(coords.begin(), coords.end(), ',', ' ');
        std::istringstream in(coords);
        for (const auto& p : ring) {
            double x = 0, y = 0;
            ASSERT_TRUE(in >> x >> y) << line;
            EXPECT_NEAR(p.x, x, 1e-3) << line;
            EXPECT_NEAR(p.y, y, 1e-3) << line;
        }
        ++index;
    }
    EXPECT_EQ(index, read->size());
}
