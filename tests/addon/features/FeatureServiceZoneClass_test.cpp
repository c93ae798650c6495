// Zones moved between existing and proposed and copied into the proposal, against the stand-in.

#include <gtest/gtest.h>

#include "addon/features/FeatureServiceFixture.hpp"

namespace QV::Addon::Svc::FeatureTest {
namespace {

using Core::ErrorCode;

class FeatureZoneClass : public FeatureServiceTest {};

TEST_F(FeatureZoneClass, moveChangesTheLayerOfEveryPart) {
    Limba::Seteaza(Limba::kEngleza);
    const auto f = Core::Uuid::random();
    const auto a = zone("ZFExistenta", f, "ZF05");
    const auto b = zone("ZFExistenta", f, "ZF05", rect(20, 0, 30, 10), attrs({{"Denumire", "Parc"}}));
    auto moved = service.moveZoneClass(f, "ZFPropusa");
    ASSERT_TRUE(moved) << moved.error().message;
    EXPECT_EQ(moved->from, "ZFExistenta");
    EXPECT_EQ(moved->to, "ZFPropusa");
    EXPECT_EQ(moved->columnsGained, std::vector<std::string>{"Data_aprob"});
    EXPECT_TRUE(moved->columnsDropped.empty());
    EXPECT_EQ(moved->parts, 2u);
    for (const auto& g : {a, b}) {
        const auto r = read(g);
        EXPECT_EQ(r.layer, "ZFPropusa");
        ASSERT_TRUE(r.userData);
        EXPECT_EQ(r.userData->featureUuid, f);
    }
    EXPECT_EQ(userAttr(b, "Denumire"), "Parc");
    EXPECT_EQ(undoNames().back(), "Quorvia zone class change");
    EXPECT_EQ(reported, (std::vector<std::pair<AcGuid, ElementEventCause>>{{a, ElementEventCause::Reclassified},
                                                                           {b, ElementEventCause::Reclassified}}));

    auto back = service.moveZoneClass(f, "ZFExistenta");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->columnsGained.empty());
    EXPECT_EQ(back->columnsDropped, std::vector<std::string>{"Data_aprob"});
}

TEST_F(FeatureZoneClass, refusalsComeBeforeAnyChange) {
    const auto proposed = Core::Uuid::random();
    const auto p = zone("ZFPropusa", proposed, "ZF05");
    const auto plan = Core::Uuid::random();
    make("PlanSpatial", rect(0, 0, 100, 100), identity("PlanSpatial", plan));
    const auto held = Core::Uuid::random();
    const auto h = zone("ZFExistenta", held, "ZF05", rect(20, 0, 30, 10));
    heldByColleague(h);
    struct Case {
        Core::Uuid feature;
        std::string target;
        ErrorCode code;
        std::string message;
    } cases[] = {
        {proposed, "ZFPropusa", ErrorCode::Invalid, "the zone is already on 'ZFPropusa'"},
        {proposed, "zfexistenta", ErrorCode::Invalid, "'ZFPropusa' can only move to 'ZFExistenta', not 'zfexistenta'"},
        {proposed, "ZonaReglementareSuplimentara", ErrorCode::Invalid,
         "'ZFPropusa' can only move to 'ZFExistenta', not 'ZonaReglementareSuplimentara'"},
        {plan, "ZFPropusa", ErrorCode::Invalid,
         "only a zone on ZFPropusa or ZFExistenta can change class (this one is on 'PlanSpatial')"},
        {held, "ZFPropusa", ErrorCode::TeamworkLocked, ""},
    };
    const auto steps = host.undo().history().size();
    const auto dump = host.project().dump();
    for (const auto& c : cases) {
        auto r = service.moveZoneClass(c.feature, c.target);
        ASSERT_FALSE(r) << c.message;
        EXPECT_EQ(r.error().code, c.code) << r.error().message;
        if (!c.message.empty()) {
            EXPECT_EQ(r.error().message, c.message);
            EXPECT_EQ(r.error().where, "FeatureService::moveZoneClass");
        }
    }
    EXPECT_EQ(host.undo().history().size(), steps);
    EXPECT_EQ(host.project().dump(), dump);
    EXPECT_EQ(read(p).layer, "ZFPropusa");
    EXPECT_EQ(read(h).layer, "ZFExistenta");
    EXPECT_TRUE(reported.empty());
}

TEST_F(FeatureZoneClass, copyCarriesTheValuesBothLayersShare) {
    const auto f = Core::Uuid::random();
    const auto a = zone("ZFExistenta", f, "ZF05", rect(0, 0, 10, 10),
                        attrs({{"Cod_ZF", "ZF05"}, {"Tip_ZF", "Tehnic"}, {"Arie_ZF", "100"}, {"Data_exp", "2030-01-01"},
                               {"Cod_SZF", ""}, {"Data_aprob", "2020-01-01"}}));
    const auto b = zone("ZFExistenta", f, "ZF05", rect(20, 0, 30, 10));
    auto copied = service.duplicateZoneToClass(f, "ZFPropusa");
    ASSERT_TRUE(copied) << copied.error().message;
    EXPECT_NE(copied->featureUuid, f);
    EXPECT_EQ(copied->from, "ZFExistenta");
    EXPECT_EQ(copied->to, "ZFPropusa");
    EXPECT_EQ(copied->parts, 2u);
    EXPECT_EQ(copied->columnsCarried, (std::vector<std::string>{"Cod_ZF", "Data_aprob", "Data_exp"}));
    EXPECT_EQ(copied->columnsToFill, (std::vector<std::string>{"Cod_SZF", "Tip_SZF", "HILUCS_N1"}));

    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(attachScans, 1);
    for (const auto& [g, cause] : reported) {
        EXPECT_EQ(cause, ElementEventCause::PropertyValueChanged);
        const auto r = read(g);
        EXPECT_EQ(r.layer, "ZFPropusa");
        ASSERT_TRUE(r.userData);
        EXPECT_EQ(r.userData->featureUuid, copied->featureUuid);
        EXPECT_EQ(text(r.userData->attributes, "Tip_ZF"), "<none>");
        EXPECT_EQ(property(g, "Data_exp"), "2030-01-01");
        EXPECT_EQ(property(g, "Cod_ZF"), "<none>");
    }
    EXPECT_EQ(read(a).userData->featureUuid, f);
    EXPECT_EQ(read(b).layer, "ZFExistenta");
    EXPECT_EQ(undoNames().back(), "Duplicare zona in propunere Quorvia");
}

TEST_F(FeatureZoneClass, copyRefusals) {
    const auto existing = Core::Uuid::random();
    zone("ZFExistenta", existing, "ZF05");
    const auto proposed = Core::Uuid::random();
    zone("ZFPropusa", proposed, "ZF05", rect(20, 0, 30, 10));
    const auto missing = Core::Uuid::random();
    struct Case {
        Core::Uuid feature;
        std::string target;
        ErrorCode code;
        std::string message;
    } cases[] = {
        {existing, "ZFExistenta", ErrorCode::Invalid, "an existing zone can only be copied into 'ZFPropusa', not 'ZFExistenta'"},
        {proposed, "ZFPropusa", ErrorCode::Invalid,
         "only a zone on ZFExistenta can be copied into a proposal (this one is on 'ZFPropusa')"},
        {missing, "ZFPropusa", ErrorCode::NotFound, "no classified element carries featureUuid " + missing.toString()},
    };
    for (const auto& c : cases) {
        auto r = service.duplicateZoneToClass(c.feature, c.target);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, c.code);
        EXPECT_EQ(r.error().message, c.message);
        EXPECT_EQ(r.error().where, "FeatureService::duplicateZoneToClass");
    }
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(attachScans, 0);
}

}  // namespace
}  // namespace QV::Addon::Svc::FeatureTest
