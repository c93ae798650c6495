// Reading a feature and writing its attributes, against the stand-in host.

#include <gtest/gtest.h>

#include "acbridge/common/AcGuid.hpp"
#include "addon/features/FeatureServiceFixture.hpp"
#include "core/Limba.hpp"
#include "zoning/PotrivireSimbologie.hpp"

namespace QV::Addon::Svc::FeatureTest {
namespace {

using Core::ErrorCode;

class FeatureAttributes : public FeatureServiceTest {};

TEST_F(FeatureAttributes, readOnlyColumnsAreRefusedWholeAndNamed) {
    const auto traditional = Core::Uuid::random();
    zone("ZFPropusa", traditional, "L1a");
    const auto official = Core::Uuid::random();
    zone("ZFPropusa", official, "ZF05", rect(20, 0, 30, 10));
    const auto line = Core::Uuid::random();
    make("CaiComunicatie", Geometry::fromLine({{0, 0}, {10, 0}}), identity("CaiComunicatie", line));
    struct Case {
        Core::Uuid feature;
        AttributeMap values;
        std::string message;
    } cases[] = {
        {traditional, attrs({{"Denumire", "x"}, {"Cod_ZF", "ZF01"}}),
         "column 'Cod_ZF' is the zone identity (read-only in the attribute editor)"},
        {traditional, attrs({{"Tip_ZF", "x"}, {"Cod_ZF", "ZF01"}}),
         "column 'Cod_ZF' is the zone identity (read-only in the attribute editor)"},
        {official, attrs({{"Tip_ZF", "x"}}), "column 'Tip_ZF' is derived from the zone code (read-only in the attribute editor)"},
        {official, attrs({{"Arie_ZF", 12.5}}), "column 'Arie_ZF' is measured from the plan (read-only in the attribute editor)"},
        {line, attrs({{"Lungime", 3.0}}), "column 'Lungime' is measured from the plan (read-only in the attribute editor)"},
        {traditional, attrs({{"Tip_SZF", "x"}, {"Cod_SZF", "y"}}),
         "column 'Cod_SZF' is rebuilt from the on-plan number 'L1a' on every sync (read-only while the code is traditional)"},
        {traditional, attrs({{"Tip_SZF", "x"}}),
         "column 'Tip_SZF' is rebuilt from the on-plan number 'L1a' on every sync (read-only while the code is traditional)"},
    };
    const auto steps = host.undo().history().size();
    for (const auto& c : cases) {
        auto r = service.setAttributes(c.feature, c.values);
        ASSERT_FALSE(r) << c.message;
        EXPECT_EQ(r.error().code, ErrorCode::Invalid);
        EXPECT_EQ(r.error().message, c.message);
        EXPECT_EQ(r.error().where, "FeatureService::setAttributes");
    }
    EXPECT_EQ(host.undo().history().size(), steps);
    EXPECT_TRUE(reported.empty());

    EXPECT_TRUE(service.setAttributes(official, attrs({{"Cod_SZF", "S1"}})));
}

TEST_F(FeatureAttributes, sirutaTakesOnlyALocalityCodeAndSaysWhyInTheInterfaceLanguage) {
    const auto plan = Core::Uuid::random();
    const auto g = make("PlanSpatial", rect(0, 0, 10, 10), identity("PlanSpatial", plan));
    struct Case {
        Core::Model::AttributeValue value;
        bool accepted;
    } cases[] = {
        {std::string("179132"), true},  {std::string(" 40198\n"), true}, {std::int64_t{54975}, true},
        {std::string("1"), true},       {std::string(""), true},          {std::monostate{}, true},
        {std::string("abc"), false},    {std::string("12a4"), false},     {std::string("1234567"), false},
        {std::string("-12"), false},    {std::string("12 34"), false},    {std::string("   "), false},
        {std::int64_t{-5}, false},      {std::int64_t{1234567}, false},   {17.5, false},
        {true, false},
    };
    for (const auto& c : cases) {
        AttributeMap values;
        values.set("SIRUTA", c.value);
        const auto steps = host.undo().history().size();
        auto r = service.setAttributes(plan, values);
        EXPECT_EQ(r.has_value(), c.accepted) << "case " << (&c - cases);
        if (c.accepted) continue;
        EXPECT_EQ(host.undo().history().size(), steps) << "a refused SIRUTA changes nothing";
        EXPECT_EQ(r.error().code, ErrorCode::Invalid);
        EXPECT_EQ(r.error().where, "FeatureService::setAttributes");
    }
    ASSERT_TRUE(service.setAttributes(plan, attrs({{"SIRUTA", "179132"}})));

    Limba::Seteaza(Limba::kRomana);
    auto ro = service.setAttributes(plan, attrs({{"SIRUTA", "abc"}}));
    ASSERT_FALSE(ro);
    EXPECT_EQ(ro.error().message,
              "SIRUTA „abc” nu este un cod SIRUTA: scrieți codul localității, 1–6 cifre (de exemplu 179132)");
    Limba::Seteaza(Limba::kEngleza);
    auto en = service.setAttributes(plan, attrs({{"SIRUTA", "abc"}}));
    Limba::Seteaza(Limba::kRomana);
    ASSERT_FALSE(en);
    EXPECT_EQ(en.error().message,
              "SIRUTA 'abc' is not a SIRUTA code: write the locality's code, 1 to 6 digits (for example 179132)");
    EXPECT_EQ(userAttr(g, "SIRUTA"), "179132") << "the refused value left the code as it was";
}

TEST_F(FeatureAttributes, valuesGoToEveryPartSecondaryColumnsAlsoAsProperties) {
    const auto f = Core::Uuid::random();
    const auto a = zone("ZFPropusa", f, "ZF05");
    const auto b = zone("ZFPropusa", f, "ZF05", rect(20, 0, 30, 10));
    ASSERT_TRUE(service.setAttributes(f, attrs({{"Denumire", "Parc"}, {"HILUCS_N1", "3_Tertiary"}})));
    for (const auto& g : {a, b}) {
        EXPECT_EQ(userAttr(g, "Denumire"), "Parc");
        EXPECT_EQ(userAttr(g, "HILUCS_N1"), "3_Tertiary");
        EXPECT_EQ(property(g, "HILUCS_N1"), "3_Tertiary");
        EXPECT_EQ(property(g, "Denumire"), "<none>");
    }
    EXPECT_EQ(undoNames().back(), "qv.undo.setAttributes");
    EXPECT_EQ(reported, (std::vector<std::pair<AcGuid, ElementEventCause>>{
                            {a, ElementEventCause::PropertyValueChanged}, {b, ElementEventCause::PropertyValueChanged}}));
}

TEST_F(FeatureAttributes, batchMergesEditsPerFeatureAndFailsWhole) {
    const auto f = Core::Uuid::random();
    const auto a = zone("ZFPropusa", f, "ZF05");
    auto plan = service.prepareAttributes({{f, attrs({{"Denumire", "A"}, {"Nume", "n"}})}, {f, attrs({{"Denumire", "B"}})}});
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->elements, std::vector<AcGuid>{a});
    EXPECT_EQ(text(plan->userData.front().attributes, "Denumire"), "B");
    EXPECT_EQ(text(plan->userData.front().attributes, "Nume"), "n");

    const auto missing = Core::Uuid::random();
    auto failed = service.prepareAttributes({{f, attrs({{"Denumire", "C"}})}, {missing, attrs({{"Denumire", "D"}})}});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, ErrorCode::NotFound);
    EXPECT_EQ(failed.error().message, "no classified element carries featureUuid " + missing.toString());
}

TEST_F(FeatureAttributes, failedPropertyWriteDiscardsTheStep) {
    const auto f = Core::Uuid::random();
    const auto a = zone("ZFPropusa", f, "ZF05");
    host.test().failAlways("properties.setValue", Host::kErrGeneral);
    auto r = service.setAttributes(f, attrs({{"HILUCS_N1", "x"}, {"Denumire", "y"}}));
    host.test().clearFaults();
    ASSERT_FALSE(r);
    EXPECT_EQ(userAttr(a, "Denumire"), "<none>");
    EXPECT_TRUE(reported.empty());
}

TEST_F(FeatureAttributes, aSubtypeThatSelectsAnotherRowRedrawsTheLine) {
    const auto f = Core::Uuid::random();
    const AttributeMap before = attrs({{"Subtip_CCom", "Drum comunal"}});
    const AttributeMap after = attrs({{"Subtip_CCom", "Autostradă"}});
    const auto road = make("CaiComunicatie", Geometry::fromLine({{0, 0}, {10, 0}}), identity("CaiComunicatie", f, before));
    const auto newPen = Simbologie::CreionLimitaIntravilan("CaiComunicatie", after);
    ASSERT_NE(newPen, Simbologie::CreionLimitaIntravilan("CaiComunicatie", before));
    ASSERT_GT(newPen, 0);

    auto plan = service.prepareAttributes({{f, after}});
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->changes.size(), 1u);
    ASSERT_TRUE(plan->changes.front());
    EXPECT_EQ(plan->changes.front()->pen, newPen);
    // Both rows draw a solid line: the line type is left alone.
    EXPECT_EQ(Simbologie::NumeLimitaIntravilan("CaiComunicatie", after), Simbologie::NumeLimitaIntravilan("CaiComunicatie", before));
    EXPECT_FALSE(plan->changes.front()->style);

    ASSERT_TRUE(service.setAttributes(f, after));
    const auto element = host.elements().get(toHost(road));
    ASSERT_TRUE(element);
    EXPECT_EQ(std::get<Host::PolylineData>(element->body).pen, newPen);
    EXPECT_EQ(userAttr(road, "Subtip_CCom"), "Autostradă");
}

TEST_F(FeatureAttributes, readFeatureSkipsStaleLinksAndContextElements) {
    const auto f = Core::Uuid::random();
    const auto other = zone("ZFPropusa", Core::Uuid::random(), "ZF01");
    const auto context = make("ZFPropusa", rect(50, 0, 60, 10), identity("ZFPropusa", f), {}, true);
    const auto own = zone("ZFPropusa", f, "ZF05", rect(20, 0, 30, 10), attrs({{"Denumire", "Parc"}}));
    openStore();
    Core::Model::Feature row(f, "ZFPropusa", rect(0, 0, 1, 1), {}, 1, {});
    ASSERT_TRUE(store.upsertFromSync(row, AcBridge::TextDinGuid(other), 1));
    ASSERT_TRUE(store.upsertFromSync(row, AcBridge::TextDinGuid(context), 1));

    auto r = service.readFeature(f);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->acGuid, own);
    EXPECT_EQ(r->layer, "ZFPropusa");
    EXPECT_EQ(r->generation, 1);
    EXPECT_EQ(text(r->attributes, "Denumire"), "Parc");
    EXPECT_EQ(text(r->attributes, "zone:roomNoStr"), "ZF05");

    const auto onlyContext = Core::Uuid::random();
    make("ZFPropusa", rect(70, 0, 80, 10), identity("ZFPropusa", onlyContext), {}, true);
    auto none = service.readFeature(onlyContext);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().code, ErrorCode::NotFound);
    EXPECT_EQ(none.error().where, "FeatureService::readFeature");
}

}  // namespace
}  // namespace QV::Addon::Svc::FeatureTest
