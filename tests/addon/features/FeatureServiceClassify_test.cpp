// Adopting host elements into template layers, against the stand-in host.

#include <gtest/gtest.h>

#include "addon/features/FeatureServiceFixture.hpp"
#include "zoning/CoduriZone.hpp"

namespace QV::Addon::Svc::FeatureTest {
namespace {

using Core::ErrorCode;

class FeatureClassify : public FeatureServiceTest {
protected:
    AcGuid newZone(Geometry g = rect(0, 0, 10, 10)) { return make("ZFPropusa", std::move(g), std::nullopt); }
};

TEST_F(FeatureClassify, templateLayerIsFoundIgnoringCaseAndNeededOutsideTheZoneLayers) {
    loadTemplate();
    const auto z = newZone();
    auto adopted = service.classifyRefs({z}, "zfpropusa", "");
    ASSERT_TRUE(adopted) << adopted.error().message;
    ASSERT_EQ(adopted->adopted, std::vector<AcGuid>{z});
    const auto record = read(z);
    EXPECT_EQ(record.layer, "ZFPropusa");
    ASSERT_TRUE(record.userData);
    EXPECT_EQ(record.userData->schemaLayerId, "ZFPropusa");
    EXPECT_EQ(record.userData->featureUuid, adopted->featureUuids.front());
    EXPECT_EQ(record.userData->generation, 1u);
    EXPECT_EQ(reported, (std::vector<std::pair<AcGuid, ElementEventCause>>{{z, ElementEventCause::PropertyValueChanged}}));

    struct Case {
        bool withTemplate;
        std::string layer;
        ErrorCode code;
        std::string message;
    } cases[] = {
        {true, "Nicaieri", ErrorCode::Invalid, "'Nicaieri' is not a template layer"},
        {true, "regulamentlocalurbanism", ErrorCode::Invalid,
         "'RegulamentLocalUrbanism' is attribute-only (no geometry) — not a classify target"},
        {true, "Ciudat", ErrorCode::Invalid, "template layer 'Ciudat' declares an unrecognized geometry type 'GEOMETRY'"},
        {false, "zfpropusa", ErrorCode::NotFound,
         "'zfpropusa' needs a pinned rule-pack template (only the zone layers can be classified before the project is "
         "configured)"},
        {false, "PlanSpatial", ErrorCode::NotFound,
         "'PlanSpatial' needs a pinned rule-pack template (only the zone layers can be classified before the project "
         "is configured)"},
    };
    const auto other = newZone(rect(20, 0, 30, 10));
    const auto steps = host.undo().history().size();
    for (const auto& c : cases) {
        if (c.withTemplate) loadTemplate();
        else schema.reset();
        auto r = service.classifyRefs({other}, c.layer, "");
        ASSERT_FALSE(r) << c.layer;
        EXPECT_EQ(r.error().code, c.code) << c.layer;
        EXPECT_EQ(r.error().message, c.message);
        EXPECT_EQ(r.error().where, "FeatureService::classifyRefs");
    }
    EXPECT_EQ(host.undo().history().size(), steps);
    EXPECT_FALSE(read(other).userData);
}

TEST_F(FeatureClassify, namingIsTrimmedAndOnlyForTheZoneLayers) {
    const auto zrs = make("ZonaReglementareSuplimentara", rect(0, 0, 10, 10), std::nullopt);
    auto plain = service.classifyRefs({zrs}, "ZonaReglementareSuplimentara", "");
    ASSERT_TRUE(plain) << plain.error().message;
    EXPECT_EQ(plain->adopted.size(), 1u);

    const auto z = newZone(rect(20, 0, 30, 10));
    struct Case {
        std::string layer;
        std::string cod;
        std::string message;
    } refusals[] = {
        {"ZonaReglementareSuplimentara", "ZRS01",
         "only a zone on ZFExistenta or ZFPropusa can be named while it is classified (asked for "
         "'ZonaReglementareSuplimentara')"},
        {"ZFPropusa", " \t ", "zone code must not be empty"},
    };
    for (const auto& c : refusals) {
        auto r = service.classifyRefs({z}, c.layer, "", FeatureService::ZoneNaming{c.cod, std::nullopt});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, ErrorCode::Invalid);
        EXPECT_EQ(r.error().message, c.message);
    }

    auto named = service.classifyRefs({z}, "ZFPropusa", "", FeatureService::ZoneNaming{" ZF11\r\n", "Locuinte"});
    ASSERT_TRUE(named) << named.error().message;
    const auto r = read(z);
    EXPECT_EQ(text(r.attributes, "zone:roomNoStr"), "ZF11");
    EXPECT_EQ(text(r.attributes, "zone:roomName"), "Locuinte");
    EXPECT_EQ(userAttr(z, "Cod_ZF"), "ZF11");
    const auto fill = Zonare::UmplereOficiala("ZF11", "Locuinte");
    ASSERT_TRUE(fill);
    EXPECT_EQ(category(z), fill->nume);
}

TEST_F(FeatureClassify, everySkipReasonIsCountedAndTheRestAdopted) {
    loadTemplate();
    const auto already = zone("ZFPropusa", Core::Uuid::random(), "ZF01");
    const auto line = make("CaiComunicatie", Geometry::fromLine({{0, 0}, {5, 0}}), std::nullopt);
    const auto w = wall();
    const auto old = Core::Uuid::random();
    const auto parcel = make("parcele", rect(40, 0, 50, 10), identity("parcele", old), {}, true);
    const auto fresh = newZone(rect(60, 0, 70, 10));
    select({already, line, w, parcel, fresh});

    auto outcome = service.classifySelection("ZFExistenta", "Zona", std::nullopt);
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_EQ(outcome->classified, 2u);
    EXPECT_EQ(outcome->skipped, 3u);
    EXPECT_EQ(outcome->skippedAlreadyQv, 1u);
    EXPECT_EQ(outcome->skippedGeometry, 1u);
    EXPECT_EQ(outcome->skippedUnreadable, 1u);
    EXPECT_EQ(outcome->skippedNonAdoptable, 0u);
    EXPECT_EQ(outcome->namedUuid, "");

    EXPECT_EQ(userAttr(parcel, "qv:adoptatDin"), old.toString());
    EXPECT_EQ(read(parcel).layer, "ZFExistenta");
    EXPECT_EQ(text(read(fresh).attributes, "zone:roomName"), "Zona");
    EXPECT_FALSE(read(line).userData);
    EXPECT_EQ(undoNames().back(), "Preluare selectie ca zone Quorvia");
}

TEST_F(FeatureClassify, elementsTheStoreRefusesAreNonAdoptable) {
    loadTemplate();
    const auto contextLine = make("drumuri", Geometry::fromLine({{0, 0}, {5, 0}}), std::nullopt, {}, true);
    AcBridge::ElementSpec spec;
    spec.schemaLayer = "ReglementariUrbanisticePunct";
    spec.geometry = Geometry::fromPoint({1, 1});
    spec.text = "nota";
    spec.noIdentity = true;
    AcGuid label;
    ASSERT_TRUE(acHost.runUndoable("text", [&]() -> Core::Status {
        auto r = elements.create(spec);
        if (!r) return std::unexpected(r.error());
        label = *r;
        return {};
    }));

    auto lines = service.classifyRefs({contextLine}, "CaiComunicatie", "");
    ASSERT_TRUE(lines) << lines.error().message;
    ASSERT_EQ(lines->skipped.size(), 1u);
    EXPECT_EQ(lines->skipped.front().reason, "non-adoptable element");
    auto points = service.classifyRefs({label}, "ReglementariUrbanisticePunct", "");
    ASSERT_TRUE(points) << points.error().message;
    ASSERT_EQ(points->skipped.size(), 1u);
    EXPECT_EQ(points->skipped.front().reason, "non-adoptable element");
    EXPECT_TRUE(reported.empty());
}

TEST_F(FeatureClassify, planOutlineTakesTheLocalityItHas) {
    loadTemplate();
    service.setLocalityFallback([] { return LocalitateCitita{"Cluj", "", "54975", "", false}; });
    const auto outline = make("PlanSpatial", rect(0, 0, 100, 100), std::nullopt);
    ASSERT_TRUE(service.classifyRefs({outline}, "PlanSpatial", ""));
    EXPECT_EQ(userAttr(outline, "Judet"), "Cluj");
    EXPECT_EQ(userAttr(outline, "SIRUTA"), "54975");
    EXPECT_EQ(userAttr(outline, "UAT"), "<none>");
}

TEST_F(FeatureClassify, namedUuidOnlyForOneNamedFeatureAndEnglishStepName) {
    Limba::Seteaza(Limba::kEngleza);
    const auto one = newZone();
    select({one});
    auto single = service.classifySelection("ZFPropusa", "", FeatureService::ZoneNaming{"ZF03", std::nullopt});
    ASSERT_TRUE(single);
    ASSERT_TRUE(read(one).userData);
    EXPECT_EQ(single->namedUuid, read(one).userData->featureUuid.toString());
    EXPECT_EQ(undoNames().back(), "Quorvia zones from the selection");

    select({newZone(rect(20, 0, 30, 10)), newZone(rect(40, 0, 50, 10))});
    auto two = service.classifySelection("ZFPropusa", "", FeatureService::ZoneNaming{"ZF03", std::nullopt});
    ASSERT_TRUE(two);
    EXPECT_EQ(two->classified, 2u);
    EXPECT_EQ(two->namedUuid, "");

    ASSERT_TRUE(host.selection().clear() == Host::kOk);
    auto none = service.classifySelection("ZFPropusa", "", std::nullopt);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->classified + none->skipped, 0u);
}

TEST_F(FeatureClassify, theApplicationsSchemaLoaderAnswersNotFoundUntilPacksResolve) {
    Core::Model::ProjectPins pins;
    auto unpinned = FeatureService::SchemaDinPini([&]() -> Core::Result<Core::Model::ProjectPins> { return pins; })();
    ASSERT_FALSE(unpinned);
    EXPECT_EQ(unpinned.error().code, ErrorCode::NotFound);
    EXPECT_EQ(unpinned.error().message, "no rule-pack pinned for this project");
    pins.rulepackId = "ro.puz.2024";
    auto pinned = FeatureService::SchemaDinPini([&]() -> Core::Result<Core::Model::ProjectPins> { return pins; })();
    ASSERT_FALSE(pinned);
    EXPECT_EQ(pinned.error().code, ErrorCode::NotFound);
    auto unreadable = FeatureService::SchemaDinPini([]() -> Core::Result<Core::Model::ProjectPins> {
        return Core::fail(ErrorCode::TeamworkOffline, "pins unreadable");
    })();
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().code, ErrorCode::TeamworkOffline);
}

TEST_F(FeatureClassify, refusedReservationChangesNothing) {
    const auto z = newZone();
    heldByColleague(z);
    const auto dump = host.project().dump();
    auto r = service.classifyRefs({z}, "ZFPropusa", "");
    ASSERT_FALSE(r);
    EXPECT_EQ(host.project().dump(), dump);
    EXPECT_FALSE(read(z).userData);
    EXPECT_TRUE(reported.empty());
}

}  // namespace
}  // namespace QV::Addon::Svc::FeatureTest
