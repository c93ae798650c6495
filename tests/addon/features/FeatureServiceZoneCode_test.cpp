// Zone codes, the official-code override and the official fills, against the stand-in host.

#include <gtest/gtest.h>

#include "addon/features/FeatureServiceFixture.hpp"
#include "zoning/CoduriZone.hpp"
#include "zoning/PotrivireSimbologie.hpp"

namespace QV::Addon::Svc::FeatureTest {
namespace {

using Core::ErrorCode;

class FeatureZoneCode : public FeatureServiceTest {};

TEST_F(FeatureZoneCode, blankCodeIsRefusedBeforeAnyHostCall) {
    const auto f = Core::Uuid::random();
    zone("ZFPropusa", f, "L1");
    host.test().clearCalls();
    auto r = service.setZoneCode(f, " \t\r\n ");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, ErrorCode::Invalid);
    EXPECT_EQ(r.error().message, "zone code must not be empty");
    EXPECT_EQ(r.error().where, "FeatureService::setZoneCode");
    EXPECT_TRUE(host.test().calls().empty());
}

TEST_F(FeatureZoneCode, setsNumberCodeAndOfficialFillOnEveryPartInOneStep) {
    const auto f = Core::Uuid::random();
    const auto a = zone("ZFPropusa", f, "L1");
    const auto b = zone("ZFPropusa", f, "L1", rect(20, 0, 30, 10));
    const auto other = zone("ZFPropusa", Core::Uuid::random(), "L2", rect(40, 0, 50, 10));
    const auto fill = Zonare::UmplereOficiala("ZF05");
    ASSERT_TRUE(fill);
    const auto stepsBefore = undoNames().size();

    ASSERT_TRUE(service.setZoneCode(f, "  ZF05\r\n"));

    for (const auto& g : {a, b}) {
        const auto r = read(g);
        EXPECT_EQ(text(r.attributes, "zone:roomNoStr"), "ZF05");
        EXPECT_EQ(userAttr(g, "Cod_ZF"), "ZF05");
        EXPECT_EQ(category(g), fill->nume);
    }
    EXPECT_EQ(text(read(other).attributes, "zone:roomNoStr"), "L2");
    ASSERT_EQ(undoNames().size(), stepsBefore + 1);
    EXPECT_EQ(undoNames().back(), "qv.undo.setZoneCode");
    EXPECT_EQ(reported, (std::vector<std::pair<AcGuid, ElementEventCause>>{
                            {a, ElementEventCause::PropertyValueChanged}, {b, ElementEventCause::PropertyValueChanged}}));
}

TEST_F(FeatureZoneCode, zoneNameIsSetOnlyWhenGiven) {
    const auto f = Core::Uuid::random();
    const auto z = make("ZFPropusa", rect(0, 0, 5, 5), identity("ZFPropusa", f),
                        attrs({{"zone:roomNoStr", "L1"}, {"zone:roomName", "Locuinte"}}));
    ASSERT_TRUE(service.setZoneCode(f, "L2"));
    EXPECT_EQ(text(read(z).attributes, "zone:roomName"), "Locuinte");
    ASSERT_TRUE(service.setZoneCode(f, "L2", ""));
    EXPECT_EQ(text(read(z).attributes, "zone:roomName"), "");
}

TEST_F(FeatureZoneCode, errorsLeaveTheModelAlone) {
    const auto plan = Core::Uuid::random();
    make("PlanSpatial", rect(0, 0, 100, 100), identity("PlanSpatial", plan));
    const auto missing = Core::Uuid::random();
    const auto held = Core::Uuid::random();
    const auto heldZone = zone("ZFPropusa", held, "L1");
    heldByColleague(heldZone);
    struct Case {
        Core::Uuid feature;
        ErrorCode code;
        std::string message;
    } cases[] = {
        {plan, ErrorCode::Invalid, "layer 'PlanSpatial' has no roomNoStr-backed zone code"},
        {missing, ErrorCode::NotFound, "no classified element carries featureUuid " + missing.toString()},
        {held, ErrorCode::TeamworkLocked, ""},
    };
    const auto steps = undoNames();
    const auto dump = host.project().dump();
    for (const auto& c : cases) {
        auto r = service.setZoneCode(c.feature, "ZF05");
        ASSERT_FALSE(r) << c.message;
        EXPECT_EQ(r.error().code, c.code) << r.error().message;
        if (!c.message.empty()) {
            EXPECT_EQ(r.error().message, c.message);
        }
    }
    EXPECT_EQ(undoNames(), steps);
    EXPECT_EQ(host.project().dump(), dump);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(text(read(heldZone).attributes, "zone:roomNoStr"), "L1");
}

TEST_F(FeatureZoneCode, supplementaryZoneGetsItsCodeColumnButNoZoneColour) {
    const auto f = Core::Uuid::random();
    const auto z = zone("ZonaReglementareSuplimentara", f, "ZRS01");
    const auto before = category(z);
    ASSERT_TRUE(service.setZoneCode(f, "ZRS02"));
    EXPECT_EQ(text(read(z).attributes, "zone:roomNoStr"), "ZRS02");
    EXPECT_EQ(userAttr(z, "Cod_ZRS"), "ZRS02");
    EXPECT_EQ(userAttr(z, "Data_aprob"), "<none>");
    // The layer's own symbology for the new code, not an official zone fill.
    const auto fill = Simbologie::UmplereDinStrat("ZonaReglementareSuplimentara", attrs({{"Cod_ZRS", "ZRS02"}}));
    EXPECT_EQ(category(z), fill ? fill->nume : before);
}

TEST_F(FeatureZoneCode, traditionalCodeWithoutOfficialReadingChangesOnlyTheNumber) {
    const auto f = Core::Uuid::random();
    const auto z = zone("ZFPropusa", f, "L1");
    const auto before = category(z);
    ASSERT_TRUE(service.setZoneCode(f, "QQ7"));
    EXPECT_EQ(text(read(z).attributes, "zone:roomNoStr"), "QQ7");
    EXPECT_EQ(category(z), before);
    EXPECT_EQ(userAttr(z, "HILUCS_N1"), "<none>");
}

// The dependent attributes the working store implies, by store content.
TEST_F(FeatureZoneCode, derivedAttributesFollowSiblingsThenThePlan) {
    struct Row {
        std::string layer;
        AttributeMap attributes;
    };
    struct Case {
        std::string name;
        std::string layer;
        std::string code;
        std::vector<Row> rows;
        AttributeMap expected;
    } cases[] = {
        {"siblings agree",
         "ZFPropusa",
         "ZF05",
         {{"ZFPropusa", attrs({{"Data_aprob", "2024-05-01"}})}, {"ZFPropusa", attrs({{"Data_aprob", "2024-05-01"}})}},
         attrs({{"Data_aprob", "2024-05-01"}})},
        {"siblings differ, plan ignored",
         "ZFPropusa",
         "ZF05",
         {{"ZFPropusa", attrs({{"Data_aprob", "2024-05-01"}})},
          {"ZFPropusa", attrs({{"Data_aprob", "2024-06-01"}})},
          {"PlanSpatial", attrs({{"Data_aprob", "2023-01-01"}})}},
         {}},
        {"no sibling value, plan used",
         "ZFPropusa",
         "ZF05",
         {{"ZFPropusa", attrs({{"Cod_ZF", "ZF05"}})}, {"PlanSpatial", attrs({{"Data_aprob", "2023-01-01"}})}},
         attrs({{"Data_aprob", "2023-01-01"}})},
        {"month out of range", "ZFPropusa", "ZF05", {{"ZFPropusa", attrs({{"Data_exp", "2024-13-01"}})}}, {}},
        {"not a real day", "ZFPropusa", "ZF05", {{"ZFPropusa", attrs({{"Data_exp", "2024-02-31"}})}}, {}},
        {"existing zones take no approval date",
         "ZFExistenta",
         "ZF05",
         {{"PlanSpatial", attrs({{"Data_aprob", "2023-01-01"}, {"Data_exp", "2030-01-01"}})}},
         attrs({{"Data_exp", "2030-01-01"}})},
        {"land-use class from zones of the same official code",
         "ZFPropusa",
         "ZF05",
         {{"ZFExistenta", attrs({{"Cod_ZF", "ZF05"}, {"HILUCS_N1", "4_OtherUses"}})},
          {"ZFPropusa", attrs({{"Cod_ZF", "ZF06"}, {"HILUCS_N1", "2_Secondary"}})}},
         attrs({{"HILUCS_N1", "4_OtherUses"}})},
        {"supplementary layer derives nothing",
         "ZonaReglementareSuplimentara",
         "ZRS01",
         {{"ZonaReglementareSuplimentara", attrs({{"Data_aprob", "2024-05-01"}})}},
         {}},
    };
    for (const auto& c : cases) {
        store.close();
        std::filesystem::remove_all(dir.path());
        openStore();
        for (const auto& row : c.rows) storeRow(Core::Uuid::random(), row.layer, row.attributes);
        EXPECT_EQ(service.deriveZoneAttributes(c.layer, c.code, {}, Core::Uuid::random()), c.expected) << c.name;
    }
    store.close();
    EXPECT_TRUE(service.deriveZoneAttributes("ZFPropusa", "ZF05", {}, std::nullopt).empty()) << "no store";
}

TEST_F(FeatureZoneCode, derivedAttributesAreWrittenAsPropertiesAndIntoTheIdentity) {
    const auto f = Core::Uuid::random();
    const auto z = zone("ZFPropusa", f, "L1");
    storeRow(Core::Uuid::random(), "PlanSpatial", attrs({{"Data_aprob", "2023-01-01"}}));
    storeRow(f, "ZFPropusa", attrs({{"Cod_ZF", "ZF11"}}));
    ASSERT_TRUE(service.setZoneCode(f, "ZF05"));
    EXPECT_EQ(property(z, "Data_aprob"), "2023-01-01");
    EXPECT_EQ(userAttr(z, "Data_aprob"), "2023-01-01");
}

TEST_F(FeatureZoneCode, refusedPropertyWriteKeepsTheCodeButNotTheDerivedValues) {
    const auto f = Core::Uuid::random();
    const auto z = zone("ZFPropusa", f, "L1");
    storeRow(Core::Uuid::random(), "PlanSpatial", attrs({{"Data_aprob", "2023-01-01"}}));
    host.test().failAlways("properties.setValue", Host::kErrGeneral);
    auto r = service.setZoneCode(f, "ZF05");
    host.test().clearFaults();
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(text(read(z).attributes, "zone:roomNoStr"), "ZF05");
    EXPECT_EQ(userAttr(z, "Cod_ZF"), "ZF05");
    EXPECT_EQ(userAttr(z, "Data_aprob"), "<none>");
    EXPECT_EQ(reported.size(), 1u);
}

TEST_F(FeatureZoneCode, overrideIsSetAndRemovedOnlyForTraditionalNumbers) {
    const auto traditional = Core::Uuid::random();
    const auto tz = zone("ZFPropusa", traditional, "L1a");
    const auto unknown = Core::Uuid::random();
    const auto uz = zone("ZFPropusa", unknown, "QQ7", rect(20, 0, 30, 10), attrs({{"Cod_ZF", "ZF01"}}));
    const auto official = Core::Uuid::random();
    zone("ZFPropusa", official, "ZF05", rect(40, 0, 50, 10));
    const auto zrs = Core::Uuid::random();
    zone("ZonaReglementareSuplimentara", zrs, "X1", rect(60, 0, 70, 10));

    struct Refusal {
        Core::Uuid feature;
        std::string code;
        std::string message;
    } refusals[] = {
        {traditional, "L2", "override-ul trebuie sa fie un cod oficial ZF (ex. ZF11); gol = sterge override-ul"},
        {official, "ZF11", "numarul zonei e deja oficial — schimba numarul, nu override-ul"},
        {zrs, "ZF11", "layer 'ZonaReglementareSuplimentara' has no Cod_ZF to override"},
    };
    for (const auto& c : refusals) {
        auto r = service.setZoneCodeOverride(c.feature, c.code);
        ASSERT_FALSE(r) << c.message;
        EXPECT_EQ(r.error().code, ErrorCode::Invalid);
        EXPECT_EQ(r.error().message, c.message);
        EXPECT_EQ(r.error().where, "FeatureService::setZoneCodeOverride");
    }
    EXPECT_TRUE(reported.empty());

    ASSERT_TRUE(service.setZoneCodeOverride(traditional, " ZF03 "));
    EXPECT_EQ(userAttr(tz, "zone:codZfOverride"), "ZF03");
    EXPECT_EQ(userAttr(tz, "Cod_ZF"), "ZF03");
    EXPECT_EQ(text(read(tz).attributes, "zone:roomNoStr"), "L1a");
    EXPECT_EQ(undoNames().back(), "qv.undo.setZoneCodeOverride");

    ASSERT_TRUE(service.setZoneCodeOverride(traditional, ""));
    EXPECT_EQ(userAttr(tz, "zone:codZfOverride"), "<none>");
    EXPECT_EQ(userAttr(tz, "Cod_ZF"), Zonare::CodZfDinCodUtr("L1a")->cod);

    ASSERT_TRUE(service.setZoneCodeOverride(unknown, "\t"));
    EXPECT_EQ(userAttr(uz, "Cod_ZF"), "<none>");
    EXPECT_EQ(reported.size(), 3u);
}

TEST_F(FeatureZoneCode, overrideReservesItsElements) {
    const auto f = Core::Uuid::random();
    const auto z = zone("ZFPropusa", f, "L1a");
    heldByColleague(z);
    const auto dump = host.project().dump();
    auto r = service.setZoneCodeOverride(f, "ZF03");
    ASSERT_FALSE(r);
    EXPECT_EQ(host.project().dump(), dump);
    EXPECT_EQ(r.error().code, ErrorCode::TeamworkLocked);
    EXPECT_EQ(userAttr(z, "zone:codZfOverride"), "<none>");
    EXPECT_TRUE(reported.empty());
}

TEST_F(FeatureZoneCode, officialFillsAreListedAndAppliedOnce) {
    const auto fill = Zonare::UmplereOficiala("ZF05");
    ASSERT_TRUE(fill);
    const auto plain = zone("ZFPropusa", Core::Uuid::random(), "ZF05");
    ASSERT_TRUE(acHost.runUndoable("setup", [&] {
        AcBridge::ElementChange c;
        c.zoneCategory = AcBridge::ZoneCategorySpec{"Categoria mea", {1, 2, 3}};
        return elements.change(plain, c);
    }));
    const auto variant = zone("ZFExistenta", Core::Uuid::random(), "ZF05", rect(20, 0, 30, 10));
    ASSERT_TRUE(acHost.runUndoable("setup", [&] {
        AcBridge::ElementChange c;
        c.zoneCategory = AcBridge::ZoneCategorySpec{fill->nume + " varianta", {1, 2, 3}};
        return elements.change(variant, c);
    }));
    zone("ZonaReglementareSuplimentara", Core::Uuid::random(), "ZF05", rect(40, 0, 50, 10));

    auto old = service.zonesWithOldColours();
    ASSERT_TRUE(old);
    EXPECT_EQ(*old, std::vector<AcGuid>{plain});

    auto changed = service.puneCuloriOficialeZonelor();
    ASSERT_TRUE(changed);
    EXPECT_EQ(*changed, 1u);
    EXPECT_EQ(category(plain), fill->nume);
    EXPECT_EQ(undoNames().back(), "qv.undo.culoriOficiale");
    EXPECT_TRUE(reported.empty());

    const auto steps = host.undo().history().size();
    changed = service.puneCuloriOficialeZonelor();
    ASSERT_TRUE(changed);
    EXPECT_EQ(*changed, 0u);
    EXPECT_EQ(host.undo().history().size(), steps);
}

}  // namespace
}  // namespace QV::Addon::Svc::FeatureTest
