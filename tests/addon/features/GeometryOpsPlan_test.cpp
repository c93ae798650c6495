// Planning zone geometry operations: the checks of every kind, the survivor of a cut, attribute
// carry-over and the preview. The model is never changed by a plan.

#include <functional>

#include "addon/features/GeometryOpsFixture.hpp"

namespace QV::Test::GeomOps {
namespace {

using Core::Geom::Kind;
using Req = GeometryOpsService::Request;

class GeometryOpsPlanTest : public GeometryOpsTest {
protected:
    void SetUp() override {
        GeometryOpsTest::SetUp();
        a = zone("ZFPropusa", square(0, 0, 10), "ZF11");
        b = zone("ZFPropusa", square(10, 0, 10), "ZF12");
        c = zone("ZFPropusa", square(20, 0, 10), "ZF13");
        existing = zone("ZFExistenta", square(0, 10, 10), "ZF11");
        far = zone("ZFPropusa", square(100, 100, 10), "ZF11");
        limit = zone("LimitaIntravilanPropusa", square(0, -10, 10), "");
        const Core::Uuid shared = Core::Uuid::random();
        multi1 = zone("ZFPropusa", square(0, 50, 10), "ZF11", shared);
        multi2 = zone("ZFPropusa", square(20, 50, 10), "ZF11", shared);
    }

    Zone a, b, c, existing, far, limit, multi1, multi2;
};

TEST_F(GeometryOpsPlanTest, refusesRequestsThatDoNotFitTheirKind) {
    const Core::Uuid nobody = Core::Uuid::random();
    const Geometry cut = line(5, -5, 5, 15);
    const Geometry corridor = polygon({box(4, -5, 6, 15)});
    const Geometry axis = line(0, -20, 30, -20);
    const auto twoParts = Geo::multiPolygon({{box(0, 0, 1, 1)}, {box(5, 5, 6, 6)}});
    struct Case {
        const char* name;
        std::function<Req()> request;
        int code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"combine one zone", [&] { return Req{.kind = 0, .features = {a.feature}}; }, 10, "combine needs at least two zones"},
        {"combine repeated", [&] { return Req{.kind = 0, .features = {a.feature, b.feature, a.feature}}; }, 10,
         "combine operands must be distinct"},
        {"combine multi-part", [&] { return Req{.kind = 0, .features = {a.feature, multi1.feature}}; }, 12,
         "combine on a multi-part zone is not supported yet"},
        {"combine other layers", [&] { return Req{.kind = 0, .features = {a.feature, existing.feature}}; }, 12,
         "combine operands must share one layer"},
        {"combine non-zone layer", [&] { return Req{.kind = 0, .features = {limit.feature, a.feature}}; }, 12,
         "'LimitaIntravilanPropusa' is not an authored zone layer"},
        {"combine disjoint", [&] { return Req{.kind = 0, .features = {a.feature, far.feature}}; }, 12,
         "combine of disjoint zones (multi-part result) is not supported yet"},
        {"combine unknown feature", [&] { return Req{.kind = 0, .features = {a.feature, nobody}}; }, 9,
         "no classified element carries featureUuid " + nobody.toString()},
        {"combine-to-new one polygon",
         [&] { return Req{.kind = 1, .geometries = {square(0, 0, 1)}, .targetLayer = "ZFPropusa"}; }, 10,
         "combine-to-new needs at least two polygons"},
        {"combine-to-new not a zone layer",
         [&] { return Req{.kind = 1, .geometries = {square(0, 0, 1), square(1, 0, 1)}, .targetLayer = "LimitaIntravilanPropusa"}; },
         12, "'LimitaIntravilanPropusa' is not an authored zone layer"},
        {"combine-to-new without layer", [&] { return Req{.kind = 1, .geometries = {square(0, 0, 1), square(1, 0, 1)}}; },
         12, "'' is not an authored zone layer"},
        {"prefill with the type column",
         [&] {
             return Req{.kind = 1, .geometries = {square(0, 0, 1), square(1, 0, 1)}, .targetLayer = "ZFPropusa",
                        .prefill = attrs({{"Tip_ZF", std::string("x")}, {"Arie_ZF", 3.0}})};
         },
         12, "column 'Tip_ZF' is derived from the zone code (never authored)"},
        {"prefill with the calculated field",
         [&] {
             return Req{.kind = 5, .geometries = {square(0, 0, 1)}, .widthMeters = 2,
                        .targetLayer = "ZonaReglementareSuplimentara", .prefill = attrs({{"Arie_ZRS", 3.0}})};
         },
         12, "column 'Arie_ZRS' is calculated (never authored)"},
        {"combine-to-new disjoint",
         [&] { return Req{.kind = 1, .geometries = {square(0, 0, 1), square(5, 0, 1)}, .targetLayer = "ZFPropusa"}; }, 12,
         "combine-to-new of disjoint polygons (multi-part result) is not supported yet"},
        {"split without line", [&] { return Req{.kind = 2, .features = {a.feature}}; }, 10,
         "split needs one zone and at least one cut line"},
        {"split two zones", [&] { return Req{.kind = 2, .features = {a.feature, b.feature}, .geometries = {cut}}; }, 10,
         "split needs one zone and at least one cut line"},
        {"split multi-part", [&] { return Req{.kind = 2, .features = {multi1.feature}, .geometries = {cut}}; }, 12,
         "split on a multi-part zone is not supported yet"},
        {"subtract two corridors",
         [&] { return Req{.kind = 3, .features = {a.feature}, .geometries = {corridor, corridor}}; }, 10,
         "subtract needs one zone and one corridor polygon"},
        {"subtract multi-part", [&] { return Req{.kind = 3, .features = {multi2.feature}, .geometries = {corridor}}; }, 12,
         "subtract on a multi-part zone is not supported yet"},
        {"subtract everything",
         [&] { return Req{.kind = 3, .features = {a.feature}, .geometries = {polygon({box(-1, -1, 11, 11)})}}; }, 10,
         "empty edit result: the corridor covers the whole zone"},
        {"corridor two sources",
         [&] { return Req{.kind = 4, .features = {a.feature, b.feature}, .widthMeters = 2, .targetLayer = "ZFPropusa"}; }, 10,
         "corridor/band takes at most one source feature"},
        {"corridor feature and geometry",
         [&] { return Req{.kind = 4, .features = {a.feature}, .geometries = {axis}, .widthMeters = 2, .targetLayer = "ZFPropusa"}; },
         10, "corridor/band needs exactly one source (a feature OR a geometry)"},
        {"band without source", [&] { return Req{.kind = 5, .widthMeters = 2, .targetLayer = "ZFPropusa"}; }, 10,
         "corridor/band needs exactly one source (a feature OR a geometry)"},
        {"band from multi-part",
         [&] { return Req{.kind = 5, .features = {multi1.feature}, .widthMeters = 2, .targetLayer = "ZFPropusa"}; }, 12,
         "corridor/band from a multi-part source is not supported yet"},
        {"extend without line", [&] { return Req{.kind = 6, .features = {a.feature}}; }, 10,
         "extend needs one zone and at least one boundary line"},
        {"extend multi-part", [&] { return Req{.kind = 6, .features = {multi1.feature}, .geometries = {cut}}; }, 12,
         "extend on a multi-part zone is not supported yet"},
        {"adopt nothing", [&] { return Req{.kind = 7, .targetLayer = "ZFPropusa"}; }, 10, "adopt needs at least one patch"},
        {"adopt two-part patch", [&] { return Req{.kind = 7, .geometries = {twoParts}, .targetLayer = "ZFPropusa"}; }, 10,
         "adopt patches must be single polygons"},
        {"adopt line patch", [&] { return Req{.kind = 7, .geometries = {axis}, .targetLayer = "ZFPropusa"}; }, 10,
         "adopt patches must be single polygons"},
        {"reshape counts differ", [&] { return Req{.kind = 8, .features = {a.feature}}; }, 10,
         "reshape needs one new geometry per zone"},
        {"reshape repeated",
         [&] { return Req{.kind = 8, .features = {a.feature, a.feature}, .replacementGeometries = {square(0, 0, 9), square(0, 0, 8)}}; },
         10, "reshape operands must be distinct"},
        {"reshape multi-part",
         [&] { return Req{.kind = 8, .features = {multi1.feature}, .replacementGeometries = {square(0, 50, 9)}}; }, 12,
         "reshape of a multi-part zone is not supported yet"},
        {"reshape two-part outline",
         [&] { return Req{.kind = 8, .features = {a.feature}, .replacementGeometries = {twoParts}}; }, 12,
         "reshape needs one polygon per zone"},
        {"reshape empty outline",
         [&] { return Req{.kind = 8, .features = {a.feature}, .replacementGeometries = {Geometry(Kind::Polygon, {})}}; }, 12,
         "reshape needs one polygon per zone"},
        {"reshape non-zone layer",
         [&] { return Req{.kind = 8, .features = {limit.feature}, .replacementGeometries = {square(0, -10, 9)}}; }, 12,
         "'LimitaIntravilanPropusa' is not an authored zone layer"},
        {"kind 9", [&] { return Req{.kind = 9}; }, 12, "unknown operation"},
        {"kind -1", [&] { return Req{.kind = -1}; }, 12, "unknown operation"},
    };
    const auto before = host.test().count("elements.create");
    const auto names = undoNames();
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto planned = ops.plan(tc.request());
        ASSERT_FALSE(planned.has_value());
        EXPECT_EQ(planned.error().codeNumber(), tc.code);
        EXPECT_EQ(planned.error().message, tc.message);
        EXPECT_EQ(planned.error().where, tc.code == 9 ? "GeometryOpsService::resolveFeature" : "GeometryOpsService::plan");
        auto applied = ops.apply(tc.request());
        ASSERT_FALSE(applied.has_value());
        EXPECT_EQ(applied.error().message, tc.message);
    }
    EXPECT_EQ(host.test().count("elements.create"), before);
    EXPECT_EQ(undoNames(), names);
    EXPECT_TRUE(marked.empty());
}

TEST_F(GeometryOpsPlanTest, repeatedCombineOperandsAreRefusedBeforeAnyRead) {
    host.test().clearCalls();
    auto planned = ops.plan(Req{.kind = 0, .features = {a.feature, a.feature}});
    ASSERT_FALSE(planned.has_value());
    EXPECT_EQ(host.test().count("elements.get"), 0u);
    EXPECT_EQ(host.test().count("elements.list"), 0u);
}

TEST_F(GeometryOpsPlanTest, combineKeepsTheFirstZoneAndRemovesTheOthers) {
    auto planned = ops.plan(Req{.kind = 0, .features = {a.feature, b.feature, c.feature}});
    ASSERT_TRUE(planned.has_value()) << planned.error().message;
    ASSERT_EQ(planned->updates.size(), 1u);
    const auto& u = planned->updates.front();
    EXPECT_EQ(u.featureUuid, a.feature);
    EXPECT_EQ(u.elements, std::vector<AcGuid>{a.element});
    EXPECT_NEAR(Core::Geom::area(u.geometry), 300.0, 1e-9);
    EXPECT_EQ(planned->removes, (std::vector<AcGuid>{b.element, c.element}));
    EXPECT_TRUE(planned->creates.empty());

    auto preview = ops.previewPlan(Req{.kind = 0, .features = {a.feature, b.feature, c.feature}});
    ASSERT_TRUE(preview.has_value()) << preview.error().message;
    ASSERT_EQ(preview->items.size(), 1u);
    EXPECT_TRUE(preview->items[0].keepsIdentity);
    EXPECT_NEAR(preview->items[0].areaM2, 300.0, 1e-9);
    EXPECT_EQ(preview->items[0].code, "ZF11");
    EXPECT_EQ(preview->items[0].layer, "ZFPropusa");
    EXPECT_EQ(preview->removeCount, 2u);
    EXPECT_FALSE(preview->noOp);
}

TEST_F(GeometryOpsPlanTest, splitKeepsTheIdentityOnTheLargestPieceAndFirstOfEqualOnes) {
    struct Case {
        const char* name;
        Geometry cut;
        double keptArea;
        double otherArea;
    };
    const std::vector<Case> cases = {
        {"unequal", line(3, -5, 3, 15), 70, 30},
        {"equal halves", line(5, -5, 5, 15), 50, 50},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const Req request{.kind = 2, .features = {a.feature}, .geometries = {tc.cut}};
        auto planned = ops.plan(request);
        ASSERT_TRUE(planned.has_value()) << planned.error().message;
        ASSERT_EQ(planned->updates.size(), 1u);
        ASSERT_EQ(planned->creates.size(), 1u);
        EXPECT_EQ(planned->updates[0].featureUuid, a.feature);
        EXPECT_NEAR(Core::Geom::area(planned->updates[0].geometry), tc.keptArea, 1e-9);
        const auto& piece = planned->creates[0];
        EXPECT_NE(piece.uuid, a.feature);
        EXPECT_NEAR(Core::Geom::area(piece.geometry), tc.otherArea, 1e-9);
        // The piece carries the zone's attributes but never its stored area.
        EXPECT_EQ(piece.attributes.find("Arie_ZF"), nullptr);
        ASSERT_NE(piece.attributes.find("Cod_ZF"), nullptr);
        EXPECT_EQ(std::get<std::string>(*piece.attributes.find("Cod_ZF")), "ZF11");
        EXPECT_EQ(piece.layer, "ZFPropusa");
        EXPECT_EQ(piece.generation, 0u);
    }

    // Equal halves: the survivor is the engine's first piece, i.e. what the preview lists first.
    auto preview = ops.previewPlan(Req{.kind = 2, .features = {a.feature}, .geometries = {line(5, -5, 5, 15)}});
    ASSERT_TRUE(preview.has_value());
    ASSERT_EQ(preview->items.size(), 2u);
    EXPECT_TRUE(preview->items[0].keepsIdentity);
    EXPECT_FALSE(preview->items[1].keepsIdentity);
}

TEST_F(GeometryOpsPlanTest, editsThatChangeNothingAreNoOps) {
    const Geometry missing = polygon({box(40, -5, 42, 15)});
    const std::vector<std::pair<const char*, Req>> cases = {
        {"cut line misses the zone", Req{.kind = 2, .features = {a.feature}, .geometries = {line(50, -5, 50, 15)}}},
        {"corridor misses the zone", Req{.kind = 3, .features = {a.feature}, .geometries = {missing}}},
        {"corridor misses, with a target layer",
         Req{.kind = 3, .features = {a.feature}, .geometries = {missing}, .targetLayer = "ZonaReglementareSuplimentara"}},
        {"boundary line inside reach of nothing", Req{.kind = 6, .features = {far.feature}, .geometries = {line(0, 200, 1, 200)}}},
    };
    for (const auto& [name, request] : cases) {
        SCOPED_TRACE(name);
        auto planned = ops.plan(request);
        ASSERT_TRUE(planned.has_value()) << planned.error().message;
        EXPECT_TRUE(planned->noOp);
        EXPECT_TRUE(planned->updates.empty() && planned->creates.empty() && planned->removes.empty());
        auto preview = ops.previewPlan(request);
        ASSERT_TRUE(preview.has_value());
        EXPECT_TRUE(preview->noOp);
        EXPECT_TRUE(preview->items.empty());
        EXPECT_EQ(preview->removeCount, 0u);
    }
}

TEST_F(GeometryOpsPlanTest, subtractWithATargetLayerTurnsTheCorridorOnTheZoneIntoZones) {
    const Req request{.kind = 3,
                      .features = {a.feature},
                      .geometries = {polygon({box(4, -5, 6, 15)})},
                      .targetLayer = "ZonaReglementareSuplimentara",
                      .prefill = attrs({{"Cod_ZRS", std::string("ZRS3")}})};
    auto planned = ops.plan(request);
    ASSERT_TRUE(planned.has_value()) << planned.error().message;
    ASSERT_EQ(planned->updates.size(), 1u);
    ASSERT_EQ(planned->creates.size(), 2u);  // the other piece, then the corridor zone
    EXPECT_NEAR(Core::Geom::area(planned->updates[0].geometry), 40, 1e-9);
    EXPECT_NEAR(Core::Geom::area(planned->creates[0].geometry), 40, 1e-9);
    EXPECT_EQ(planned->creates[0].layer, "ZFPropusa");
    const auto& corridorZone = planned->creates[1];
    EXPECT_EQ(corridorZone.layer, "ZonaReglementareSuplimentara");
    EXPECT_NEAR(Core::Geom::area(corridorZone.geometry), 20, 1e-9);
    EXPECT_EQ(corridorZone.attributes, request.prefill);

    auto preview = ops.previewPlan(request);
    ASSERT_TRUE(preview.has_value());
    ASSERT_EQ(preview->items.size(), 3u);
    EXPECT_EQ(preview->items[2].code, "ZRS3");
}

TEST_F(GeometryOpsPlanTest, newZonesTakeThePrefillAndReshapeTakesOnePartOutlines) {
    const AttributeMap prefill = attrs({{"Cod_ZF", std::string("ZF10")}, {"Cod_SZF", std::string("L1a")}});
    {
        auto planned = ops.plan(Req{.kind = 1, .geometries = {square(0, 0, 5), square(5, 0, 5), square(0, 5, 5)},
                                    .targetLayer = "ZFPropusa", .prefill = prefill});
        ASSERT_TRUE(planned.has_value()) << planned.error().message;
        ASSERT_EQ(planned->creates.size(), 1u);
        EXPECT_EQ(planned->creates[0].attributes, prefill);
        EXPECT_NEAR(Core::Geom::area(planned->creates[0].geometry), 75, 1e-9);
        auto preview = ops.previewPlan(Req{.kind = 1, .geometries = {square(0, 0, 5), square(5, 0, 5)},
                                           .targetLayer = "ZFPropusa", .prefill = prefill});
        ASSERT_TRUE(preview.has_value());
        EXPECT_EQ(preview->items.at(0).code, "L1a");  // the subzone code wins when set
        EXPECT_FALSE(preview->items.at(0).keepsIdentity);
    }
    {
        auto planned = ops.plan(Req{.kind = 5, .features = {a.feature}, .widthMeters = 2, .targetLayer = "ZFPropusa",
                                    .prefill = prefill});
        ASSERT_TRUE(planned.has_value()) << planned.error().message;
        ASSERT_EQ(planned->creates.size(), 1u);
        EXPECT_TRUE(planned->updates.empty());
        EXPECT_EQ(planned->creates[0].attributes, prefill);
        EXPECT_EQ(planned->creates[0].layer, "ZFPropusa");
    }
    {
        const auto onePart = Geo::multiPolygon({{box(0, 0, 12, 10)}});
        auto planned = ops.plan(Req{.kind = 8, .features = {a.feature}, .replacementGeometries = {onePart},
                                    .hintElements = {b.element, a.element}});
        ASSERT_TRUE(planned.has_value()) << planned.error().message;
        ASSERT_EQ(planned->updates.size(), 1u);
        EXPECT_EQ(planned->updates[0].geometry.kind(), Kind::Polygon);
        EXPECT_EQ(planned->updates[0].elements, std::vector<AcGuid>{a.element});
        EXPECT_NEAR(Core::Geom::area(planned->updates[0].geometry), 120, 1e-9);
    }
}

TEST_F(GeometryOpsPlanTest, resolvingFindsEveryCarrierAndTheZoneCodeOfTheStamp) {
    auto op = ops.resolveFeature(multi1.feature);
    ASSERT_TRUE(op.has_value());
    EXPECT_EQ(op->elements, (std::vector<AcGuid>{multi1.element, multi2.element}));
    EXPECT_EQ(op->parts.size(), 2u);
    EXPECT_EQ(op->layer, "ZFPropusa");

    // A hint that carries the feature ends the search there; hints that do not fall back to the scan.
    host.test().clearCalls();
    auto hinted = ops.resolveFeatureAmong(a.feature, {a.element});
    ASSERT_TRUE(hinted.has_value());
    EXPECT_EQ(host.test().count("elements.list"), 0u);
    auto scanned = ops.resolveFeatureAmong(a.feature, {b.element, AcGuid{}});
    ASSERT_TRUE(scanned.has_value());
    EXPECT_EQ(scanned->elements, std::vector<AcGuid>{a.element});

    // The zone number on the stamp is the code, whatever the identity held.
    ASSERT_TRUE(acHost.runUndoable("renumber", [&]() -> Core::Status {
        AcBridge::ElementChange change;
        change.zoneNumber = "ZF05";
        return elements.change(b.element, change);
    }));
    auto renumbered = ops.resolveFeature(b.feature);
    ASSERT_TRUE(renumbered.has_value());
    EXPECT_EQ(std::get<std::string>(*renumbered->attributes.find("Cod_ZF")), "ZF05");
}

}  // namespace
}  // namespace QV::Test::GeomOps
