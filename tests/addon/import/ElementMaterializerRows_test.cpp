// The materializer's own decisions on the stand-in host: regulation rows from features without
// geometry (and what a cancel leaves of them), Teamwork, the context reconciliation and the zone
// decision around the batch point.

#include "addon/import/ImportServiceFixture.hpp"

#include "acbridge/common/detail/ElementStoreCreateDetail.hpp"
#include "site/StilContext.hpp"
#include "store/RegulationRow.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Svc::ImportTest {

using Core::Geom::Geometry;
using Core::Model::AttributeMap;
using Core::Model::Feature;

namespace {

Feature noGeometry(std::string layer, AttributeMap attrs) {
    return Feature(Core::Uuid::random(), std::move(layer), Geometry(Core::Geom::Kind::Polygon, {}), std::move(attrs), 0,
                   std::array<std::uint8_t, 32>{});
}

Feature square(double x, double y, AttributeMap attrs = {}, std::string layer = "parcele", std::uint8_t hash = 1) {
    std::array<std::uint8_t, 32> h{};
    h[0] = hash;
    return Feature(Core::Uuid::random(), std::move(layer),
                   Geometry::fromRings({{{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}, {x, y}}}), std::move(attrs), 1,
                   h);
}

AttributeMap attrs(std::initializer_list<std::pair<const char*, Core::Model::AttributeValue>> values) {
    AttributeMap m;
    for (const auto& [k, v] : values) m.set(k, v);
    return m;
}

}  // namespace

class MaterializerRowsTest : public ImportServiceTest {
protected:
    std::vector<Store::RegulationRow> storedRows(std::string_view prefix) {
        std::vector<Store::RegulationRow> out;
        const auto listed = objects.listByPrefix(prefix);
        EXPECT_TRUE(listed.has_value());
        if (listed)
            for (const auto& entry : *listed) out.push_back(Store::RegulationRow::fromCbor(entry.contents).value());
        return out;
    }
    std::size_t drawn() { return host.elements().list().value().size(); }
};

// A row the import names only by its code gets an identity of its own, a row already in the project
// keeps its own, and an object of that name that does not decode is left as it is (the readers skip
// it: written over, it would be lost unseen).
TEST_F(MaterializerRowsTest, rowsKeepOrGetAnIdentityAndAnUndecodableObjectIsLeftAsItIs) {
    Store::RegulationRow kept;
    kept.featureUuid = Core::Uuid::random();
    kept.cod = "ZF11";
    ASSERT_TRUE(objects.write("Quorvia.RLU.ZF11", Store::RegulationRow::toCbor(kept)));
    const std::vector<std::uint8_t> damaged(20, 0xFF);
    ASSERT_TRUE(objects.write("Quorvia.RLU.ZF12", damaged));

    auto codeOnly = [](const char* cod, std::int64_t pot) {
        return Feature(Core::Uuid{}, "RegulamentLocalUrbanism", Geometry(Core::Geom::Kind::Polygon, {}),
                       attrs({{"Cod_ZF_ZRS", std::string(cod)}, {"POT", pot}}), 0, std::array<std::uint8_t, 32>{});
    };
    auto stats = materializer.materialize({codeOnly("ZF10", 30), codeOnly("ZF11", 40), codeOnly("ZF12", 50)}, 1000, {},
                                          false, false, {}, 50.0, Core::Uuid{});
    ASSERT_TRUE(stats) << describe(stats.error());
    EXPECT_EQ(stats->aspatialObjects, 2u);
    EXPECT_EQ(stats->failed, 1u);
    ASSERT_EQ(stats->failures.size(), 1u);
    EXPECT_EQ(stats->failures[0].code, Core::ErrorCode::Conflict);
    EXPECT_TRUE(stats->failures[0].message.starts_with("the regulation object Quorvia.RLU.ZF12 does not decode"))
        << stats->failures[0].message;
    EXPECT_EQ(stats->failures[0].where, "ElementMaterializer::materialize");

    auto row = [&](const char* name) { return Store::RegulationRow::fromCbor(objects.read(name).value()); };
    const auto fresh = row("Quorvia.RLU.ZF10");
    ASSERT_TRUE(fresh.has_value());
    EXPECT_NE(fresh->featureUuid, Core::Uuid{}) << "no nil identity";
    EXPECT_EQ(fresh->pot, 30);
    const auto again = row("Quorvia.RLU.ZF11");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->featureUuid, kept.featureUuid) << "the row keeps its identity";
    EXPECT_EQ(again->pot, 40);
    EXPECT_EQ(objects.read("Quorvia.RLU.ZF12").value(), damaged) << "not written over";
}

// A failure the host gives keeps the failed operation and the host's own code, in the stats and in
// the import report.
TEST_F(MaterializerRowsTest, failuresKeepTheirOperationAndNativeCode) {
    host.test().failNth("addOnObjects.create", 1, Host::kErrRefused);
    auto stats = materializer.materialize({noGeometry("RegulamentLocalUrbanism", attrs({{"Cod_ZF_ZRS", std::string("ZF10")}}))},
                                          1000, {}, false, false, {}, 50.0, Core::Uuid{});
    ASSERT_TRUE(stats) << describe(stats.error());
    ASSERT_EQ(stats->failures.size(), 1u);
    const auto& f = stats->failures[0];
    EXPECT_EQ(f.where, "AddOnObjectStoreImpl::write/Store");
    ASSERT_TRUE(f.nativeCode.has_value());
    EXPECT_EQ(*f.nativeCode, static_cast<std::int32_t>(Host::kErrRefused));
    const auto report = ImportService::buildReport("a.gpkg", "2026-01-01T00:00:00Z", {}, *stats, {}, {});
    ASSERT_FALSE(report.layers.empty());
    ASSERT_FALSE(report.layers[0].warnings.empty());
    const std::string sample = report.layers[0].warnings[0].sample;
    EXPECT_NE(std::string::npos, sample.find("AddOnObjectStoreImpl::write/Store, cod " +
                                             std::to_string(static_cast<std::int32_t>(Host::kErrRefused))))
        << sample;
}

TEST_F(MaterializerRowsTest, featuresWithoutGeometryBecomeRowsAndARepeatedCodeIsRefused) {
    const std::vector<Feature> features = {
        noGeometry("RegulamentLocalUrbanism",
                   attrs({{"Cod_ZF_ZRS", std::string("ZF10")}, {"POT", std::int64_t{35}}, {"CUT", 1.5}})),
        noGeometry("RegulamentLocalUrbanismDetaliat", attrs({{"Cod_SZF_ZRS_D", std::string("ZF10")}, {"POT", 2.5}})),
        noGeometry("RegulamentLocalUrbanism", attrs({{"Cod_ZF_ZRS", std::string("ZF10")}})),  // same code again
        noGeometry("RegulamentLocalUrbanism", attrs({{"Cod_ZF_ZRS", std::string()}})),       // no code: no row
        noGeometry("cladiri", attrs({{"Cod_ZF_ZRS", std::string("ZF11")}})),                // not a regulation layer
        square(0, 0),
    };
    auto stats = materializer.materialize(features, 1000, {}, false, false, {}, 50.0, Core::Uuid{});
    ASSERT_TRUE(stats) << describe(stats.error());
    EXPECT_EQ(stats->created, 1u);
    EXPECT_EQ(stats->aspatialObjects, 2u);
    EXPECT_EQ(stats->skipped, 2u);
    EXPECT_EQ(stats->failed, 1u);
    ASSERT_EQ(stats->failures.size(), 1u);
    EXPECT_EQ(stats->failures[0].code, Core::ErrorCode::Conflict);
    EXPECT_EQ(stats->failures[0].message, "duplicate regulation code refused: ZF10");
    EXPECT_EQ(stats->failures[0].layer, "RegulamentLocalUrbanism");

    const auto rlu = storedRows("Quorvia.RLU.");
    ASSERT_EQ(rlu.size(), 1u);
    EXPECT_EQ(rlu[0].featureUuid, features[0].uuid);  // the first of the two, not the repeat
    EXPECT_EQ(rlu[0].pot, 35);
    EXPECT_EQ(rlu[0].cut, 1.5);
    EXPECT_EQ(rlu[0].attrs, features[0].attributes);
    const auto rlud = storedRows("Quorvia.RLUD.");
    ASSERT_EQ(rlud.size(), 1u);
    EXPECT_TRUE(rlud[0].detailed);
    EXPECT_EQ(rlud[0].pot, 0);  // a real POT is not read
    EXPECT_EQ(rlud[0].cut, 0.0);
}

TEST_F(MaterializerRowsTest, aCancelLeavesNothingDrawnAndNoRowWritten) {
    std::vector<Feature> features;
    for (int i = 0; i < 5; ++i) features.push_back(square(i * 20.0, 0));
    features.push_back(noGeometry("RegulamentLocalUrbanism", attrs({{"Cod_ZF_ZRS", std::string("ZF10")}})));
    struct Case {
        const char* name;
        bool solo;
        bool byToken;
    };
    for (const Case c : {Case{"soloToken", true, true}, Case{"soloWindow", true, false}, Case{"sharedWindow", false, false}}) {
        SCOPED_TRACE(c.name);
        host.teamwork().setShared(!c.solo);
        host.teamwork().setServerReachable(true);
        Core::Threads::CancelSource cancel;
        if (c.byToken) cancel.cancel();
        host.test().setProgressCancelled(!c.byToken);
        // The rows wait for the end of the step in a solo project and for after it in a shared
        // one: neither place is reached.
        auto r = materializer.materialize(features, c.byToken ? 1000 : 2, cancel.token(), false, false, {}, 50.0, Core::Uuid{});
        host.test().setProgressCancelled(false);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), Core::Error(Core::ErrorCode::Cancelled, "import cancelled", "ElementMaterializer::materialize"));
        EXPECT_EQ(drawn(), 0u);
        EXPECT_TRUE(objects.listByPrefix("Quorvia.RLU").value().empty());
    }
}

TEST_F(MaterializerRowsTest, aSharedProjectNeedsItsServerAndGetsItsRowsAfterTheStep) {
    host.teamwork().setShared(true);
    host.teamwork().setServerReachable(false);
    const std::vector<Feature> features = {
        square(0, 0), noGeometry("RegulamentLocalUrbanism", attrs({{"Cod_ZF_ZRS", std::string("ZF10")}}))};
    auto offline = materializer.materialize(features, 1000, {}, false, false, {}, 50.0, Core::Uuid{});
    ASSERT_FALSE(offline);
    EXPECT_EQ(offline.error(), Core::Error(Core::ErrorCode::TeamworkOffline, "Teamwork server unreachable",
                                           "ElementMaterializer::materialize"));
    EXPECT_EQ(drawn(), 0u);
    EXPECT_TRUE(objects.listByPrefix("Quorvia.RLU.").value().empty());

    host.teamwork().setServerReachable(true);
    auto online = materializer.materialize(features, 1000, {}, false, false, {}, 50.0, Core::Uuid{});
    ASSERT_TRUE(online) << describe(online.error());
    EXPECT_EQ(online->created, 1u);
    EXPECT_EQ(online->aspatialObjects, 1u);
    EXPECT_EQ(storedRows("Quorvia.RLU.").size(), 1u);
    // The row was written outside the step: undoing the import takes the element only.
    ASSERT_EQ(Host::kOk, host.undo().undo());
    EXPECT_EQ(drawn(), 0u);
    EXPECT_EQ(storedRows("Quorvia.RLU.").size(), 1u);
}

TEST_F(MaterializerRowsTest, aContextFeatureIsDrawnOnceAndRedrawnOnlyWhenItChanged) {
    const Core::Uuid batch = Core::Uuid::random();
    Feature f = square(0, 0, {}, "drumuri");
    auto first = materializer.materialize({f, f}, 1000, {}, true, false, {}, 50.0, batch);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->created, 1u);
    EXPECT_EQ(first->newFeatures, 1u);
    EXPECT_EQ(elements.contextElements().size(), 1u);

    auto again = materializer.materialize({f}, 1000, {}, true, false, {}, 50.0, batch);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->created, 0u);
    EXPECT_EQ(again->unchangedFeatures, 1u);

    Feature moved = square(100, 0, {}, "drumuri", 2);
    moved.uuid = f.uuid;
    auto changed = materializer.materialize({moved}, 1000, {}, true, false, {}, 50.0, batch);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->updatedFeatures, 1u);
    const auto left = elements.contextElements();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(elements.read(left[0])->geometry.parts()[0][0][0].x, 100.0);
}

// The batch point and the boxes it is measured against are both in model coordinates: with the
// survey point far from the model origin a parcel beside the requested one is still a zone.
TEST_F(MaterializerRowsTest, zonesAreDecidedAroundTheRequestedParcelsInModelCoordinates) {
    auto& p = host.project();
    Host::GeoLocation g = *p.geoLocation();
    g.eastings = 500000;
    g.northings = 400000;
    ASSERT_EQ(Host::kOk, p.setSurveyPointLock(false));
    ASSERT_EQ(Host::kOk, p.setGeoLocation(g));
    geo.refresh();

    const std::vector<Feature> features = {
        square(500000, 400000, attrs({{"id", std::string("P1")}, {"cadastralRef", std::string("100")}})),
        square(500030, 400000, attrs({{"cadastralRef", std::string("101")}})),                       // 20 m away
        square(500200, 400000, attrs({{"cadastralRef", std::string("102")}})),                       // 190 m away
        square(500000, 400030, attrs({{"cadastralRef", std::string("103")}}), "cladiri"),            // 20 m away
        square(500000, 399970, {}),                                                                   // no reference
        square(499800, 400000, attrs({{"id", std::string("P9")}, {"cadastralRef", std::string("109")}})),  // asked for
    };
    auto stats = materializer.materialize(features, 1000, {}, true, false, {"P1", "P9"}, 50.0, Core::Uuid::random());
    ASSERT_TRUE(stats) << describe(stats.error());
    ASSERT_EQ(stats->elements.size(), features.size());
    struct Want {
        bool zone;
        const char* number;
        const char* name;
    };
    // P1 and P9 together put the batch point at 100 m west of P1: P1 lies 95 m from it, so the
    // radius alone would not make it a zone; its id does.
    const Want want[] = {{true, "100", "Parcela"}, {false, "", ""}, {false, "", ""},
                         {false, "", ""},          {false, "", ""}, {true, "109", "Parcela"}};
    // Elements come in placing order (the building before the parcels): found by their feature.
    const auto recordOf = [&](const std::vector<AcBridge::AcGuid>& made, const Feature& f) {
        for (const auto& e : made)
            if (auto r = elements.read(e); r && r->userData && r->userData->featureUuid == f.uuid) return r;
        return Core::Result<AcBridge::ElementRecord>(
            std::unexpected(Core::Error(Core::ErrorCode::NotFound, "no element")));
    };
    for (std::size_t i = 0; i < features.size(); ++i) {
        SCOPED_TRACE(i);
        auto record = recordOf(stats->elements, features[i]);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->contextZone, want[i].zone);
        if (!want[i].zone) continue;
        const auto* number = record->attributes.find("zone:roomNoStr");
        const auto* name = record->attributes.find("zone:roomName");
        ASSERT_TRUE(number && name);
        EXPECT_EQ(std::get<std::string>(*number), want[i].number);
        EXPECT_EQ(std::get<std::string>(*name), want[i].name);
    }

    // With P1 alone the batch point is P1's centre: the neighbours within 50 m become zones.
    std::vector<Feature> again = features;
    for (auto& f : again) f.uuid = Core::Uuid::random();
    auto near = materializer.materialize(again, 1000, {}, true, false, {"P1"}, 50.0, Core::Uuid::random());
    ASSERT_TRUE(near);
    const bool wantNear[] = {true, true, false, true, false, false};
    const char* names[] = {"Parcela", "Parcela", "", "Clădire", "", "Parcela"};
    for (std::size_t i = 0; i < again.size(); ++i) {
        SCOPED_TRACE(i);
        auto record = recordOf(near->elements, again[i]);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->contextZone, wantNear[i]);
        if (wantNear[i]) {
            EXPECT_EQ(std::get<std::string>(*record->attributes.find("zone:roomName")), names[i]);
        }
    }
}

}  // namespace QV::Addon::Svc::ImportTest

namespace QV::Addon::Svc::ImportTest {

TEST_F(MaterializerRowsTest, contextFeaturesAreDrawnNearestTheirCentreFirst) {
    // The union of the boxes spans 0 to 2010 m: its centre lies in the middle feature.
    const std::vector<Feature> features = {square(0, 0, {}, "drumuri"), square(2000, 0, {}, "drumuri"),
                                           square(1000, 0, {}, "drumuri"), square(1400, 0, {}, "drumuri")};
    auto stats = materializer.materialize(features, 1000, {}, true, false, {}, 50.0, Core::Uuid::random());
    ASSERT_TRUE(stats) << describe(stats.error());
    std::vector<double> drawnFrom;
    for (const auto& g : stats->elements) drawnFrom.push_back(elements.read(g)->geometry.parts()[0][0][0].x);
    // 1000 m: inside (band 0); 1400 m: 395 m away (band 1); 0 and 2000 m: 995 m (band 2), input order.
    EXPECT_EQ(drawnFrom, (std::vector<double>{1000, 1400, 0, 2000}));

    // A plan import keeps the input order.
    auto plan = materializer.materialize(features, 1000, {}, false, false, {}, 50.0, Core::Uuid{});
    ASSERT_TRUE(plan);
    drawnFrom.clear();
    for (const auto& g : plan->elements) drawnFrom.push_back(elements.read(g)->geometry.parts()[0][0][0].x);
    EXPECT_EQ(drawnFrom, (std::vector<double>{0, 2000, 1000, 1400}));
}

}  // namespace QV::Addon::Svc::ImportTest

namespace QV::Addon::Svc::ImportTest {

// A context parcel outside the radius is drawn as its outline with its cadastral reference as a
// label at the centre of its largest inscribed circle; a feature the planner adopted is left alone;
// the progress title estimates the time; 200 features over one hectare move the stored density.
TEST_F(MaterializerRowsTest, labelsAdoptionProgressAndSiteDensity) {
    Feature parcela = square(0, 0, attrs({{"cadastralRef", std::string("50123")}}));
    Feature adoptata = square(500, 0, attrs({{"cadastralRef", std::string("50124")}}));
    AcBridge::ElementSpec own;
    own.schemaLayer = "ZFPropusa";
    own.geometry = Geometry::fromRings({{{500, 0}, {510, 0}, {510, 10}, {500, 10}, {500, 0}}});
    Core::UserData identity;
    identity.featureUuid = Core::Uuid::random();
    identity.schemaLayerId = "ZFPropusa";
    identity.generation = 1;
    identity.attributes.set("qv:adoptatDin", adoptata.uuid.toString());
    own.userData = identity;
    Core::Result<AcBridge::AcGuid> ownMade = AcBridge::AcGuid{};
    ASSERT_TRUE(acHost.runUndoable("adopt", [&]() -> Core::Status {
        ownMade = elements.create(own);
        return {};
    }));
    ASSERT_TRUE(ownMade) << describe(ownMade.error());

    auto stats = materializer.materialize({parcela, adoptata}, 1000, {}, true, true, {}, 0.0, Core::Uuid::random());
    ASSERT_TRUE(stats) << describe(stats.error());
    EXPECT_EQ(stats->created, 1u);
    EXPECT_EQ(stats->unchangedFeatures, 1u) << "the adopted parcel";
    ASSERT_EQ(stats->elements.size(), 2u) << "one outline and one label";
    auto outline = elements.read(stats->elements[0]);
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->geometry.kind(), Core::Geom::Kind::LineString);
    EXPECT_FALSE(outline->contextZone);
    auto label = host.elements().get(AcBridge::detail::toHostGuid(stats->elements[1]));
    ASSERT_TRUE(label);
    const auto* text = std::get_if<Host::TextData>(&label->body);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->content, "50123");
    const auto centru = geo.worldToModel({5, 5});
    EXPECT_NEAR(text->anchor.x, centru.x, 0.05);
    EXPECT_NEAR(text->anchor.y, centru.y, 0.05);
    std::vector<std::string> titluri;
    for (const auto& c : host.test().calls())
        if (c.op == "ui.progressOpen") titluri.push_back(c.detail);
    ASSERT_FALSE(titluri.empty());
    EXPECT_EQ(titluri.back(), "Quorvia: Aduc 2 elemente.");

    // 200 buildings over 100 m x 105 m: 190.5 per hectare, blended with the default 11.
    std::vector<Feature> multe;
    for (int i = 0; i < 200; ++i) multe.push_back(square((i % 10) * 10.0, (i / 10) * 5.0, {}, "cladiri"));
    ASSERT_TRUE(materializer.materialize(multe, 1000, {}, true, false, {}, 0.0, Core::Uuid::random()));
    EXPECT_NEAR(Site::CitesteDensitateaLocului(), (200 / 1.05 + 11) / 2, 1e-3);
}

}  // namespace QV::Addon::Svc::ImportTest
