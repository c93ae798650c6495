#include <gtest/gtest.h>

#include <algorithm>

#include "ElementStoreCreateFixture.hpp"
#include "core/UserData.hpp"

namespace QV::Test::StoreCreate {
namespace {

using Core::ErrorCode;

const std::string kOwn = "QV \xC2\xB7 ";
const std::string kContext = "QV context \xC2\xB7 ";

TEST_F(StoreCreateTest, eachGeometryBecomesItsElementKind) {
    ElementSpec object = spec("Stalpi", Geometry::fromPoint({3, 4}));
    ElementSpec text = object;
    text.text = "C1";
    ElementSpec polyline = spec("Drumuri", Geometry::fromLine({{0, 0}, {10, 0}}));
    ElementSpec line = polyline;
    line.lineTool = true;
    ElementSpec zone = spec("ZFPropusa", square(0, 0, 10));
    ElementSpec fill = spec("parcele", square(0, 0, 10));
    fill.context = true;
    ElementSpec contextZone = fill;
    contextZone.contextAsZone = true;
    ElementSpec onePartMulti = spec("ZFPropusa", Geometry(Kind::MultiPolygon, {{rectRing(0, 0, 5, 5)}}));

    struct Case {
        const char* name;
        ElementSpec spec;
        Host::ElementType type;
        std::string layer;
    } cases[] = {
        {"point", object, Host::ElementType::Object, kOwn + "Stalpi"},
        {"point with text", text, Host::ElementType::Text, kOwn + "Stalpi"},
        {"line string", polyline, Host::ElementType::PolyLine, kOwn + "Drumuri"},
        {"line tool", line, Host::ElementType::Line, kOwn + "Drumuri"},
        {"polygon", zone, Host::ElementType::Zone, kOwn + "ZFPropusa"},
        {"context polygon", fill, Host::ElementType::Hatch, kContext + "parcele"},
        {"context polygon as zone", contextZone, Host::ElementType::Zone, kContext + "parcele"},
        {"multipolygon of one part", onePartMulti, Host::ElementType::Zone, kOwn + "ZFPropusa"},
    };
    for (const auto& c : cases) {
        auto made = create(c.spec);
        ASSERT_TRUE(made.has_value()) << c.name << ": " << made.error().where << " " << made.error().message;
        const auto e = element(*made);
        EXPECT_EQ(e.type, c.type) << c.name;
        EXPECT_EQ(attributeName(Host::AttributeType::Layer, e.layer), c.layer) << c.name;
    }
}

TEST_F(StoreCreateTest, refusesWhatOneElementCannotHoldAndCreatesNothing) {
    ElementSpec multiPolygon = spec("ZFPropusa", Geometry(Kind::MultiPolygon, {{rectRing(0, 0, 5, 5)},
                                                                              {rectRing(10, 0, 15, 5)}}));
    ElementSpec multiPoint = spec("Stalpi", Geometry(Kind::MultiPoint, {{{{0, 0}}}, {{{1, 1}}}}));
    ElementSpec multiLine = spec("Drumuri", Geometry(Kind::MultiLineString, {{{{0, 0}, {1, 0}}}}));
    ElementSpec threePointLine = spec("Drumuri", Geometry::fromLine({{0, 0}, {5, 0}, {10, 0}}));
    threePointLine.lineTool = true;
    ElementSpec emptyPoint = spec("Stalpi", Geometry(Kind::Point, {}));
    ElementSpec emptyText = emptyPoint;
    emptyText.text = "x";
    ElementSpec unknownKind = spec("X", square(0, 0, 1));
    unknownKind.geometry.setKind(static_cast<Kind>(9));

    struct Case {
        const char* name;
        ElementSpec spec;
        std::string message;
        std::string where;
    } cases[] = {
        {"multipolygon of two parts", multiPolygon,
         "a MultiPolygon of 2 parts creates one element per part via the caller", "ElementStoreImpl::create"},
        {"multipoint", multiPoint, "Multi-Point/LineString specs create n elements via the caller (M3 multi-part)",
         "ElementStoreImpl::create"},
        {"multilinestring", multiLine,
         "Multi-Point/LineString specs create n elements via the caller (M3 multi-part)", "ElementStoreImpl::create"},
        {"line tool with three points", threePointLine, "lineTool spec requires exactly 2 vertices",
         "createLineElement"},
        {"point without vertex", emptyPoint, "point spec has no vertex", "createObjectElement"},
        {"text without vertex", emptyText, "text spec has no vertex", "createTextElement"},
        {"unknown kind", unknownKind, "unhandled geometry type", "ElementStoreImpl::create"},
    };
    for (const auto& c : cases) {
        auto made = create(c.spec);
        ASSERT_FALSE(made.has_value()) << c.name;
        EXPECT_EQ(made.error().code, ErrorCode::Invalid) << c.name;
        EXPECT_EQ(made.error().message, c.message) << c.name;
        EXPECT_EQ(made.error().where, c.where) << c.name;
    }
    EXPECT_EQ(elementCount(), 0u);
}

TEST_F(StoreCreateTest, explicitLayerNameIsUsedAsWrittenAndContextLayersAreMarked) {
    ElementSpec exact = spec("parcele", square(0, 0, 10));
    exact.context = true;
    exact.layerName = "Parcele OCPI";
    ElementSpec context = spec("parcele", square(0, 0, 10));
    context.context = true;
    ElementSpec own = spec("ZFPropusa", square(0, 0, 10));

    const auto e1 = element(*create(exact));
    EXPECT_EQ(attributeName(Host::AttributeType::Layer, e1.layer), "Parcele OCPI");
    EXPECT_FALSE(AcBridge::StraturiDeContext::esteMarcat(e1.layer));
    const auto e2 = element(*create(context));
    EXPECT_TRUE(AcBridge::StraturiDeContext::esteMarcat(e2.layer));
    const auto e3 = element(*create(own));
    EXPECT_FALSE(AcBridge::StraturiDeContext::esteMarcat(e3.layer));
}

// Each rung of the retry ladder with a polygon the stand-in refuses as it is.
TEST_F(StoreCreateTest, refusedPolygonIsRetriedRungByRung) {
    // A square hole whose corner lies on the outline.
    const Geometry touchingHole = Geometry::fromRings({rectRing(0, 0, 10, 10), {{0, 5}, {3, 5}, {3, 8}, {0.5, 8}, {0, 5}}});
    // A vertex repeated.
    const Geometry repeated = Geometry::fromRings({{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}});
    // An edge of 0.008 mm: under the host's 0.01 mm, above the repeat tolerance.
    const Geometry shortEdge = Geometry::fromRings({{{0, 0}, {10, 0}, {10, 8e-6}, {10, 10}, {0, 10}, {0, 0}}});
    // A notch whose tip comes within 0.003 mm of the opposite side.
    const Geometry notch =
        Geometry::fromRings({{{0, 0}, {10, 0}, {10, 10}, {5.5, 10}, {5, 3e-6}, {4.5, 10}, {0, 10}, {0, 0}}});

    struct Case {
        const char* name;
        Geometry geometry;
        double touchTolerance;
        std::uint64_t fixCount;
        std::vector<std::string> droppedReasons;
        bool warned;
    } cases[] = {
        {"hole touching the outline", touchingHole, 1e-5, 0, {"atinge conturul"}, true},
        {"repeated vertex", repeated, 1e-5, 1, {}, false},
        {"short edge", shortEdge, 1e-5, 1, {}, false},
        // The snap moves the tip to 0.005 mm, which this host takes.
        {"vertex touching another side", notch, 4e-6, 1, {}, false},
    };
    for (const auto& c : cases) {
        host.test().polygonRules().touchTolerance = c.touchTolerance;
        host.test().clearCalls();
        const auto logBefore = logText().size();

        auto made = create(spec("ZFPropusa", c.geometry));
        ASSERT_TRUE(made.has_value()) << c.name << ": " << made.error().message;

        const auto calls = host.test().calls();
        const auto firstCreate = std::find_if(calls.begin(), calls.end(),
                                              [](const Host::CallRecord& r) { return r.op == "elements.create"; });
        ASSERT_NE(firstCreate, calls.end()) << c.name;
        EXPECT_EQ(firstCreate->answer, Host::kErrBadPolygon) << c.name << ": the fixture must be refused as it is";

        EXPECT_EQ(store.lastCreateFixCount(), c.fixCount) << c.name;
        std::vector<std::string> reasons;
        for (const auto& r : store.lastDroppedRings()) reasons.push_back(r.reason);
        EXPECT_EQ(reasons, c.droppedReasons) << c.name;
        const std::string logged = logText().substr(logBefore);
        EXPECT_EQ(logged.find("gazda a refuzat poligonul") != std::string::npos, c.warned) << c.name;
    }
}

TEST_F(StoreCreateTest, droppedHoleIsReportedAndLogged) {
    const Geometry touchingHole = Geometry::fromRings({rectRing(0, 0, 10, 10), {{0, 5}, {3, 5}, {3, 8}, {0.5, 8}, {0, 5}}});
    auto made = create(spec("ZFPropusa", touchingHole));
    ASSERT_TRUE(made.has_value());

    const auto dropped = store.lastDroppedRings();
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].part, 0u);
    EXPECT_EQ(dropped[0].ring, 1u);
    EXPECT_NEAR(dropped[0].area, 8.25, 1e-9);
    EXPECT_EQ(dropped[0].reason, "atinge conturul");
    EXPECT_EQ(body<Host::ZoneData>(*made).outline.ringCount(), 1u);
    EXPECT_NE(logText().find(" WARN acbridge.elementstore gazda a refuzat poligonul; a intrat fara: "
                             "inel 1 al partii 0 (8.250000 mp, atinge conturul)\n"),
              std::string::npos)
        << logText();

    // The report describes the last create only.
    ASSERT_TRUE(create(spec("ZFPropusa", square(20, 0, 5))).has_value());
    EXPECT_TRUE(store.lastDroppedRings().empty());
    EXPECT_EQ(store.lastCreateFixCount(), 0u);
}

TEST_F(StoreCreateTest, whenNothingHelpsTheAnswerIsTheHostsToTheUnchangedPolygon) {
    // A bow tie: no hole to leave out, nothing to clean, nothing GEOS would call valid.
    const Geometry bowTie = Geometry::fromRings({{{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}});
    auto made = create(spec("ZFPropusa", bowTie));
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error().code, ErrorCode::HostApi);
    EXPECT_EQ(made.error().nativeCode, Host::kErrBadPolygon);
    const auto layer = host.attributes().byName(Host::AttributeType::Layer, kOwn + "ZFPropusa");
    ASSERT_TRUE(layer.has_value());
    EXPECT_EQ(made.error().where, "createZoneElement/Create catInd=1 layer=" + std::to_string(layer->index) +
                                      " floor=0 nCoords=5 nSubPolys=1");
    EXPECT_TRUE(store.lastDroppedRings().empty());
    EXPECT_EQ(elementCount(), 0u);

    // Retries refused for another reason do not replace the answer to the unchanged polygon.
    const Geometry touchingHole = Geometry::fromRings({rectRing(0, 0, 10, 10), {{0, 5}, {3, 5}, {3, 8}, {0.5, 8}, {0, 5}}});
    // Faults of the same count fire one after the other: every create after the first fails.
    host.test().clearCalls();
    for (int i = 0; i < 20; ++i) host.test().failNth("elements.create", 2, Host::kErrMemory);
    made = create(spec("ZFPropusa", touchingHole));
    host.test().clearFaults();
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error().nativeCode, Host::kErrBadPolygon);
    EXPECT_GT(hostCalls("elements.create"), 2u);
}

TEST_F(StoreCreateTest, planningZoneWearsTheOfficialCategoryOfItsCode) {
    ElementSpec zone = spec("ZFPropusa", square(0, 0, 10));
    zone.attributes.set("Cod_ZF", std::string("ZF10"));
    zone.attributes.set("Denumire", std::string("Zon\xC4\x83 comer\xC8\x9B \xC8\x99i servicii"));
    auto made = create(zone);
    ASSERT_TRUE(made.has_value());
    const auto z = body<Host::ZoneData>(*made);
    EXPECT_EQ(z.number, "ZF10");
    EXPECT_EQ(z.name, "Zon\xC4\x83 comer\xC8\x9B \xC8\x99i servicii");
    EXPECT_FALSE(z.ownFill);
    EXPECT_TRUE(z.manual);
    auto category = host.attributes().get(Host::AttributeType::ZoneCategory, z.category);
    ASSERT_TRUE(category.has_value());
    EXPECT_EQ(category->name, "QV 1022 \xC2\xB7 ZF10");
    const auto& colour = std::get<Host::ZoneCategoryData>(category->body).colour;
    EXPECT_DOUBLE_EQ(colour.r, 0xED / 255.0);
    EXPECT_DOUBLE_EQ(colour.g, 0x2E / 255.0);
    EXPECT_DOUBLE_EQ(colour.b, 0x38 / 255.0);
    // Stamp in the middle of the outline.
    EXPECT_EQ(z.stampPosition, (Host::Coord{5, 5}));

    // A category named by the caller wins over the official one.
    zone.zoneCategory = "Categoria mea";
    made = create(zone);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(attributeName(Host::AttributeType::ZoneCategory, body<Host::ZoneData>(*made).category),
              "Categoria mea");

    // Another layer keeps the tool's category.
    ElementSpec other = spec("ZonaReglementareSuplimentara", square(0, 0, 10));
    other.attributes.set("Cod_ZF", std::string("ZF10"));
    made = create(other);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(body<Host::ZoneData>(*made).category, 1);
}

TEST_F(StoreCreateTest, contextZonesShareOneQuietCategory) {
    ElementSpec context = spec("parcele", square(0, 0, 10));
    context.context = true;
    context.contextAsZone = true;
    auto first = create(context);
    context.geometry = square(20, 0, 10);
    auto second = create(context);
    ASSERT_TRUE(first && second);

    const auto z1 = body<Host::ZoneData>(*first), z2 = body<Host::ZoneData>(*second);
    EXPECT_EQ(z1.category, z2.category);
    auto categories = host.attributes().list(Host::AttributeType::ZoneCategory);
    ASSERT_TRUE(categories.has_value());
    EXPECT_EQ(std::count_if(categories->begin(), categories->end(),
                            [](const Host::Attribute& a) { return a.name == "QV context"; }),
              1);
    auto category = host.attributes().get(Host::AttributeType::ZoneCategory, z1.category);
    ASSERT_TRUE(category.has_value());
    EXPECT_EQ(category->name, "QV context");
    const auto& colour = std::get<Host::ZoneCategoryData>(category->body).colour;
    EXPECT_DOUBLE_EQ(colour.r, 237 / 255.0);
    EXPECT_DOUBLE_EQ(colour.g, 239 / 255.0);
    EXPECT_DOUBLE_EQ(colour.b, 241 / 255.0);
    // Left empty: the project's empty fill, so the plan shows through.
    EXPECT_TRUE(z1.ownFill);
    EXPECT_EQ(attributeName(Host::AttributeType::Fill, z1.fillType), "Empty Fill");
    EXPECT_EQ(z1.followsContourLineType, 1);
    EXPECT_DOUBLE_EQ(z1.auxReal, 0.01);

    // Filled in its colour: contour and fill take the nearest pen, the fill is solid.
    context.contextFilled = true;
    context.render = AcBridge::ContextRender{AcBridge::Rgb{255, 0, 0}, false, 0};
    auto filled = create(context);
    ASSERT_TRUE(filled.has_value());
    const auto z3 = body<Host::ZoneData>(*filled);
    const std::int16_t pen = store.penForColour({255, 0, 0});
    ASSERT_GT(pen, 0);
    EXPECT_EQ(z3.contourPen, pen);
    EXPECT_EQ(z3.fillPen, pen);
    EXPECT_EQ(attributeName(Host::AttributeType::Fill, z3.fillType), "Solid Fill");
    EXPECT_EQ(z3.fillBackgroundPen, 0);
}

TEST_F(StoreCreateTest, hatchedZoneGetsTheOfficialHatchAndComesToTheFront) {
    ElementSpec zone = spec("ZFPropusa", square(0, 0, 10));
    zone.style = "hasura:romburi";
    zone.pen = 7;
    auto made = create(zone);
    ASSERT_TRUE(made.has_value());
    const auto z = body<Host::ZoneData>(*made);
    EXPECT_TRUE(z.ownFill);
    EXPECT_EQ(attributeName(Host::AttributeType::Fill, z.fillType), "QV 1022 \xC2\xB7 romburi");
    EXPECT_EQ(z.fillPen, 1001);
    EXPECT_EQ(z.fillBackgroundPen, 0);
    EXPECT_EQ(z.contourPen, 7);
    EXPECT_EQ(hostCalls("elements.bringToFront"), 1u);
}

TEST_F(StoreCreateTest, polylinesTakeOwnOrContextDrawing) {
    ElementSpec own = spec("Drumuri", Geometry::fromLine({{0, 0}, {10, 0}, {10, 5}}));
    own.pen = 7;
    own.style = "linie:intrerupta";
    auto made = create(own);
    ASSERT_TRUE(made.has_value());
    auto p = body<Host::PolylineData>(*made);
    EXPECT_EQ(p.pen, 7);
    EXPECT_EQ(p.penAux, 0);
    EXPECT_TRUE(attributeName(Host::AttributeType::Line, p.lineType).starts_with("QV 1022 \xC2\xB7 "));
    EXPECT_EQ(p.outline.coords.size(), 4u);

    ElementSpec context = spec("retele", Geometry::fromLine({{0, 0}, {10, 0}}));
    context.context = true;
    context.pen = 9;  // ignored on context
    context.style = "linie:intrerupta";
    context.render = AcBridge::ContextRender{AcBridge::Rgb{0, 0, 255}, true, 0.35};
    made = create(context);
    ASSERT_TRUE(made.has_value());
    p = body<Host::PolylineData>(*made);
    EXPECT_EQ(p.pen, store.penForColour({0, 0, 255}));
    EXPECT_EQ(attributeName(Host::AttributeType::Line, p.lineType), "Dashed Line");
    EXPECT_DOUBLE_EQ(p.width, 0.35);
}

TEST_F(StoreCreateTest, contextFillTakesItsColourFromThePen) {
    ElementSpec fill = spec("parcele", square(0, 0, 10));
    fill.context = true;
    fill.colourFromPen = true;
    fill.render = AcBridge::ContextRender{AcBridge::Rgb{250, 10, 10}, false, 0};
    auto made = create(fill);
    ASSERT_TRUE(made.has_value());
    const auto h = body<Host::HatchData>(*made);
    EXPECT_FALSE(h.showArea);
    EXPECT_EQ(h.ownFlags, 2 | 16);
    EXPECT_EQ(attributeName(Host::AttributeType::Fill, h.fillType), "Solid Fill");
    const std::int16_t pen = store.penForColour({250, 10, 10});
    auto table = host.attributes().get(Host::AttributeType::PenTable, 1);
    ASSERT_TRUE(table.has_value());
    const auto& c = std::get<Host::PenTableData>(table->body).pens[static_cast<std::size_t>(pen) - 1].colour;
    auto channel = [](double v) { return static_cast<int>(v * 255 + 0.5) / 255.0; };
    EXPECT_DOUBLE_EQ(h.foreground.r, channel(c.r));
    EXPECT_DOUBLE_EQ(h.foreground.g, channel(c.g));
    EXPECT_DOUBLE_EQ(h.foreground.b, channel(c.b));
}

TEST_F(StoreCreateTest, textSizeFollowsTheDrawingScale) {
    ASSERT_EQ(Host::kOk, host.project().setDrawingScale(500));
    ElementSpec text = spec("Etichete", Geometry::fromPoint({1, 2}));
    text.text = "ZF10 100%";

    struct Case {
        std::optional<double> size, height;
        double expected;
        bool fixed;
    } cases[] = {
        {std::nullopt, std::nullopt, 8.1, true},
        {3.5, std::nullopt, 3.5, true},
        {3.5, 2.5, 5, false},        // 2.5 m at 1:500 is 5 mm on paper
        {std::nullopt, -1, 8.1, true},
    };
    for (const auto& c : cases) {
        text.textSize = c.size;
        text.textHeight = c.height;
        auto made = create(text);
        ASSERT_TRUE(made.has_value());
        const auto t = body<Host::TextData>(*made);
        EXPECT_DOUBLE_EQ(t.size, c.expected);
        EXPECT_EQ(t.fixedSize, c.fixed);
        EXPECT_EQ(t.content, "ZF10 100%");
        EXPECT_EQ(t.justification, 1);
        EXPECT_EQ(t.anchor, (Host::Coord{1, 2}));
    }
}

TEST_F(StoreCreateTest, objectNeedsALibraryPartOnItsTool) {
    auto made = create(spec("Stalpi", Geometry::fromPoint({3, 4})));
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(body<Host::ObjectData>(*made).position, (Host::Coord{3, 4}));

    auto defaults = host.elements().defaults(Host::ElementType::Object);
    ASSERT_TRUE(defaults.has_value());
    std::get<Host::ObjectData>(defaults->body).libPart = 0;
    ASSERT_EQ(Host::kOk, host.elements().setDefaults(*defaults));
    made = create(spec("Stalpi", Geometry::fromPoint({3, 4})));
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error().code, ErrorCode::Invalid);
    EXPECT_EQ(made.error().message, "no default object library part available");
}

TEST_F(StoreCreateTest, hostRefusalsCarryTheCreatorAndStep) {
    ElementSpec text = spec("Etichete", Geometry::fromPoint({1, 2}));
    text.text = "t";
    ElementSpec line = spec("Drumuri", Geometry::fromLine({{0, 0}, {10, 0}}));
    line.lineTool = true;
    ElementSpec fill = spec("parcele", square(0, 0, 10));
    fill.context = true;
    struct Case {
        ElementSpec spec;
        const char* creator;
    } cases[] = {
        {spec("ZFPropusa", square(0, 0, 10)), "createZoneElement"},
        {fill, "createFillElement"},
        {spec("Drumuri", Geometry::fromLine({{0, 0}, {10, 0}})), "createPolylineElement"},
        {line, "createLineElement"},
        {spec("Stalpi", Geometry::fromPoint({3, 4})), "createObjectElement"},
        {text, "createTextElement"},
    };
    for (const auto& c : cases) {
        host.test().failNth("elements.defaults", 1, Host::kErrGeneral);
        auto made = create(c.spec);
        host.test().clearFaults();
        ASSERT_FALSE(made.has_value()) << c.creator;
        EXPECT_EQ(made.error().code, ErrorCode::HostApi) << c.creator;
        EXPECT_EQ(made.error().where, std::string(c.creator) + "/GetDefaults");

        host.test().failNth("elements.create", 1, Host::kErrGeneral);
        made = create(c.spec);
        host.test().clearFaults();
        ASSERT_FALSE(made.has_value()) << c.creator;
        EXPECT_TRUE(made.error().where.starts_with(std::string(c.creator) + "/Create")) << made.error().where;
    }
    EXPECT_EQ(elementCount(), 0u);

    // A hidden or locked own layer: the host's guard, mapped to its own codes.
    makeLayer(kOwn + "Ascuns", Host::kLayerHidden);
    makeLayer(kOwn + "Blocat", Host::kLayerLocked);
    auto hidden = create(spec("Ascuns", square(0, 0, 10)));
    ASSERT_FALSE(hidden.has_value());
    EXPECT_EQ(hidden.error().code, ErrorCode::LayerHidden);
    auto locked = create(spec("Blocat", Geometry::fromLine({{0, 0}, {10, 0}})));
    ASSERT_FALSE(locked.has_value());
    EXPECT_EQ(locked.error().code, ErrorCode::LayerLocked);
}

TEST_F(StoreCreateTest, zoneTextsAreCutOnWholeCharacters) {
    ElementSpec zone = spec("ZFPropusa", square(0, 0, 10));
    // 30 ASCII letters and then a character outside the basic plane (a surrogate pair).
    zone.attributes.set("zone:roomNoStr", std::string(30, 'A') + "\xF0\x9F\x8C\xB3" + "B");
    zone.attributes.set("zone:roomName", std::string(254, 'n') + "\xC8\x99" + "tail");
    auto made = create(zone);
    ASSERT_TRUE(made.has_value());
    const auto z = body<Host::ZoneData>(*made);
    EXPECT_EQ(z.number, std::string(30, 'A'));
    EXPECT_EQ(z.name, std::string(254, 'n') + "\xC8\x99");
}

TEST_F(StoreCreateTest, newElementCarriesItsIdentity) {
    ElementSpec zone = spec("ZFPropusa", square(0, 0, 10));
    zone.noIdentity = false;
    auto made = create(zone);
    ASSERT_TRUE(made.has_value()) << made.error().where << " " << made.error().message;
    auto bytes = host.elements().userData(hostGuid(*made));
    ASSERT_TRUE(bytes.has_value());
    auto record = Core::UserDataCodec::decode(bytes->bytes);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->udVersion, 1);
    EXPECT_EQ(record->schemaLayerId, "ZFPropusa");
    EXPECT_EQ(record->generation, 1u);
    EXPECT_NE(record->featureUuid, Core::Uuid());

    // The caller's record is written as given.
    Core::UserData given;
    given.schemaLayerId = "ZFExistenta";
    given.generation = 7;
    zone.userData = given;
    made = create(zone);
    ASSERT_TRUE(made.has_value());
    record = Core::UserDataCodec::decode(host.elements().userData(hostGuid(*made))->bytes);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->generation, 7u);

    // Without identity nothing is written, even with a record in the element spec.
    zone.noIdentity = true;
    made = create(zone);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(host.elements().userData(hostGuid(*made)).error(), Host::kErrNoUserData);
}

TEST_F(StoreCreateTest, elementWhoseIdentityCannotBeWrittenIsTakenAway) {
    ElementSpec zone = spec("ZFPropusa", square(0, 0, 10));
    zone.noIdentity = false;
    host.test().failNth("elements.setUserData", 1, Host::kErrNotReserved);
    auto made = create(zone);
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error().code, ErrorCode::TeamworkLocked);
    EXPECT_EQ(elementCount(), 0u);
}

}  // namespace
}  // namespace QV::Test::StoreCreate
