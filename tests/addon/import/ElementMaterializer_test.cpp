#include "addon/import/ImportServiceFixture.hpp"

namespace QV::Addon::Svc::ImportTest {

using Core::Geom::Geometry;

namespace {

std::vector<Core::Model::Feature> squares(int n, double x0, const std::string& layer = "cladiri") {
    std::vector<Core::Model::Feature> out;
    for (int i = 0; i < n; ++i) {
        const double x = x0 + i * 20;
        out.emplace_back(Core::Uuid::random(), layer,
                         Geometry::fromRings({{{x, 400000}, {x + 10, 400000}, {x + 10, 400010}, {x, 400010}, {x, 400000}}}),
                         Core::Model::AttributeMap{}, 0, std::array<std::uint8_t, 32>{});
    }
    return out;
}

}  // namespace

TEST_F(ImportServiceTest, materializedBatchesAreReadBackAndAdoptedElementsStay) {
    const Core::Uuid batch = Core::Uuid::random();
    auto first = materializer.materialize(squares(3, 500000), 1000, {}, true, false, {}, 100.0, batch);
    ASSERT_TRUE(first) << describe(first.error());
    EXPECT_EQ(first->created, 3u);
    // One multipolygon feature of two parts is two elements; a feature without geometry none.
    auto multi = squares(2, 501000);
    std::vector<Core::Model::Feature> more = {Core::Model::Feature(
        Core::Uuid::random(), "cladiri",
        Geometry::collect(Core::Geom::Kind::MultiPolygon, {multi[0].geometry, multi[1].geometry}), {}, 0, {})};
    more.emplace_back(Core::Uuid::random(), "cladiri", Geometry(Core::Geom::Kind::Polygon, {}), Core::Model::AttributeMap{}, 0,
                      std::array<std::uint8_t, 32>{});
    auto second = materializer.materialize(more, 1000, {}, true, false, {}, 100.0, batch);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->created, 2u);
    EXPECT_EQ(second->aspatialObjects, 0u);
    EXPECT_EQ(second->skipped, 1u);  // no geometry and not a regulation row
    EXPECT_EQ(second->newFeatures, 1u);

    auto index = materializer.contextIndex();
    ASSERT_TRUE(index) << describe(index.error());
    ASSERT_EQ(index->batches.size(), 1u);
    const PlanBatch& b = index->batches.at(batch.toString());
    EXPECT_EQ(b.elements.size(), 5u);
    EXPECT_EQ(b.radius, 100.0);
    EXPECT_EQ(b.featureIds.size(), 4u);
    EXPECT_EQ(index->featureOfElement.size(), 5u);

    // Elements of one batch drawn with another radius: the plan records none for it.
    ASSERT_TRUE(materializer.materialize(squares(1, 502000), 1000, {}, true, false, {}, 30.0, batch));
    EXPECT_FALSE(materializer.planBatches().value().at(batch.toString()).radius);

    // The planner adopts one element: it leaves the batch and stays when the batch is removed.
    // (moved by hand onto a layer of the plan, as the host lets a user do).
    const auto adopted = b.elements.front();
    Host::Attribute layer;
    layer.type = Host::AttributeType::Layer;
    layer.name = "Planul meu";
    layer.body = Host::defaultAttributeBody(Host::AttributeType::Layer);
    ASSERT_EQ(Host::kOk, host.undo().run("layer", [&] { return host.attributes().create(layer); }));
    auto element = host.elements().get(Host::Guid{adopted.bytes});
    ASSERT_TRUE(element.has_value());
    element->layer = layer.index;
    ASSERT_EQ(Host::kOk, host.undo().run("adopt", [&] { return host.elements().change(*element); }));
    auto all = b.elements;
    all.push_back(materializer.planBatches().value().at(batch.toString()).elements.back());
    auto kept = materializer.removeContextElements(all, "Scoatere lot context Quorvia");
    ASSERT_TRUE(kept) << describe(kept.error());
    EXPECT_EQ(*kept, 1u);
    EXPECT_TRUE(elements.exists(adopted));
    EXPECT_TRUE(elements.contextElements().empty());
}

TEST_F(ImportServiceTest, cancellingTakesBackWhatWasDrawn) {
    Core::Threads::CancelSource cancel;
    cancel.cancel();
    auto r = materializer.materialize(squares(3, 500000), 1000, cancel.token(), true, false, {}, 50.0, Core::Uuid::random());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), Core::Error(Core::ErrorCode::Cancelled, "import cancelled", "ElementMaterializer::materialize"));
    EXPECT_TRUE(elements.contextElements().empty());
}

TEST(ImportServiceWiring, sourceFactoryPicksBySuffix) {
    const auto factory = ImportService::defaultSourceFactory();
    const struct {
        const char* path;
        const char* kind;
    } cases[] = {
        {"/a/plan.DXF", "dxf"},     {"/a/x.dxf", "dxf"},       {"/a/p.json", "geojson"}, {"/a/p.GeoJSON", "geojson"},
        {"/a/fara", "gpkg"},        {"/a/.dxf", "gpkg"},       {"/a/x.gpkg", "gpkg"},    {"/a/x.shp", "gpkg"},
    };
    for (const auto& c : cases) {
        auto source = factory(c.path, "EPSG:31700");
        ASSERT_TRUE(source) << c.path;
        const std::string kind = dynamic_cast<Core::Import::DxfImportSource*>(source.get())        ? "dxf"
                                 : dynamic_cast<Core::Import::GeoJsonContextSource*>(source.get()) ? "geojson"
                                 : dynamic_cast<Core::Import::GpkgImportSource*>(source.get())     ? "gpkg"
                                                                                                   : "?";
        EXPECT_EQ(kind, c.kind) << c.path;
    }
}

}  // namespace QV::Addon::Svc::ImportTest
