#include "acbridge/common/ElementStoreImpl.hpp"

#include <gtest/gtest.h>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/StraturiDeContext.hpp"
#include "acbridge/common/StraturiQv.hpp"
#include "api/Host.hpp"

using namespace QV;
using AcBridge::detail::AcHostImpl;
using AcBridge::detail::ElementStoreImpl;
using Core::ErrorCode;
namespace Ctx = AcBridge::StraturiDeContext;

namespace {

class ElementStoreTest : public ::testing::Test {
protected:
    void SetUp() override { Ctx::goleste(); }

    Host::Host host;
    AcHostImpl acHost{host};
    ElementStoreImpl store{host};

    // Runs `body` inside one undo step, as every caller of the store does.
    template <class F>
    auto step(F&& body) {
        decltype(body()) out = Core::fail(ErrorCode::State, "not run");
        auto r = acHost.runUndoable("test", [&]() -> Core::Status {
            out = body();
            return {};
        });
        EXPECT_TRUE(r.has_value());
        return out;
    }

    std::string layerName(std::int32_t index) {
        auto a = host.attributes().get(Host::AttributeType::Layer, index);
        return a ? a->name : std::string();
    }
};

TEST(StraturiQv, layerNamesAndPrefixes) {
    EXPECT_EQ(AcBridge::NumeStratPropriu("ZFPropusa"), "QV \xC2\xB7 ZFPropusa");
    EXPECT_EQ(AcBridge::NumeStratContext("parcele"), "QV context \xC2\xB7 parcele");
    struct Case {
        const char* name;
        const char* bare;
        bool context;
    } cases[] = {
        {"QV \xC2\xB7 ZFPropusa", "ZFPropusa", false},
        {"QV context \xC2\xB7 parcele", "parcele", true},
        {"QV \xC2\xB7 QV context \xC2\xB7 x", "QV context \xC2\xB7 x", false},
        {"qv \xC2\xB7 lower", "qv \xC2\xB7 lower", false},  // case-sensitive
        {"QV . plain dot", "QV . plain dot", false},
        {"Layer 1", "Layer 1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AcBridge::NumeStratFaraPrefix(c.name), c.bare) << c.name;
        EXPECT_EQ(AcBridge::EsteStratDeContext(c.name), c.context) << c.name;
    }
}

TEST(StraturiQv, layerCheckPrefersHiddenOverLocked) {
    struct Case {
        std::uint16_t flags;
        std::optional<ErrorCode> code;
    } cases[] = {{0, std::nullopt}, {1, ErrorCode::LayerHidden}, {2, ErrorCode::LayerLocked},
                 {3, ErrorCode::LayerHidden}, {4, std::nullopt}};
    for (const auto& c : cases) {
        auto e = AcBridge::VerificaStratul(c.flags, "QV \xC2\xB7 A", "create/layer");
        ASSERT_EQ(e.has_value(), c.code.has_value()) << c.flags;
        if (!e) continue;
        EXPECT_EQ(e->code, *c.code);
        EXPECT_EQ(e->where, "create/layer");
        EXPECT_EQ(e->subiect, "QV \xC2\xB7 A");
    }
}

TEST(StraturiQv, greyIsWithinTwelveLevels) {
    EXPECT_TRUE(AcBridge::EsteGri(0.5, 0.5, 0.5));
    EXPECT_TRUE(AcBridge::EsteGri(100 / 255.0, 112 / 255.0, 106 / 255.0));
    EXPECT_FALSE(AcBridge::EsteGri(100 / 255.0, 113 / 255.0, 106 / 255.0));
    EXPECT_FALSE(AcBridge::EsteGri(1, 0, 0));
}

TEST_F(ElementStoreTest, stratDupaNumeTakesAnExistingLayer) {
    auto first = step([&] { return AcBridge::StratDupaNume(host, "Planning", "test"); });
    auto second = step([&] { return AcBridge::StratDupaNume(host, "Planning", "test"); });
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    host.test().failNth("attributes.create", 1, Host::kErrNoAccessRight);
    auto refused = step([&] { return AcBridge::StratDupaNume(host, "Other", "specLayer/exact"); });
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, ErrorCode::TeamworkForbidden);
    EXPECT_EQ(refused.error().where, "specLayer/exact");
}

TEST_F(ElementStoreTest, ownLayerCacheIsRevalidatedAfterRenameOrDeletion) {
    auto first = step([&] { return store.EnsureQvLayer("ZFPropusa"); });
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(layerName(*first), "QV \xC2\xB7 ZFPropusa");

    // A hit creates nothing.
    host.test().clearCalls();
    auto hit = step([&] { return store.EnsureQvLayer("ZFPropusa"); });
    EXPECT_EQ(hit, first);
    EXPECT_EQ(host.test().count("attributes.create"), 0u);

    // The user renames the layer: the store makes its own again.
    auto renamed = *host.attributes().get(Host::AttributeType::Layer, *first);
    renamed.name = "Mine now";
    ASSERT_EQ(Host::kOk, host.undo().run("rename", [&] { return host.attributes().modify(renamed); }));
    auto again = step([&] { return store.EnsureQvLayer("ZFPropusa"); });
    ASSERT_TRUE(again.has_value());
    EXPECT_NE(*again, *first);
    EXPECT_EQ(layerName(*again), "QV \xC2\xB7 ZFPropusa");

    // The user deletes it: made again too.
    ASSERT_EQ(Host::kOk,
              host.undo().run("delete", [&] { return host.attributes().remove(Host::AttributeType::Layer, *again); }));
    auto third = step([&] { return store.EnsureQvLayer("ZFPropusa"); });
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(layerName(*third), "QV \xC2\xB7 ZFPropusa");
}

TEST_F(ElementStoreTest, contextRegistryMarksContextAndUnmarksOwnLayers) {
    auto ctx = step([&] { return store.resolveContextLayer("parcele"); });
    ASSERT_TRUE(ctx.has_value());
    EXPECT_EQ(layerName(*ctx), "QV context \xC2\xB7 parcele");
    EXPECT_TRUE(Ctx::esteMarcat(*ctx));

    // A cache hit marks again (the hub may have emptied the set on project open).
    Ctx::goleste();
    ASSERT_TRUE(step([&] { return store.resolveContextLayer("parcele"); }).has_value());
    EXPECT_TRUE(Ctx::esteMarcat(*ctx));

    // An own layer whose index was marked is unmarked on a cache miss; a hit leaves the set alone.
    auto own = step([&] { return store.EnsureQvLayer("ZFExistenta"); });
    ASSERT_TRUE(own.has_value());
    EXPECT_FALSE(Ctx::esteMarcat(*own));
    Ctx::marcheaza(*own);
    ASSERT_TRUE(step([&] { return store.EnsureQvLayer("ZFExistenta"); }).has_value());
    EXPECT_TRUE(Ctx::esteMarcat(*own));
    ElementStoreImpl fresh{host};
    ASSERT_TRUE(step([&] { return fresh.EnsureQvLayer("ZFExistenta"); }).has_value());
    EXPECT_FALSE(Ctx::esteMarcat(*own));
}

TEST_F(ElementStoreTest, layerCreationFailureIsMapped) {
    host.test().failNth("attributes.create", 1, Host::kErrGeneral);
    auto r = step([&] { return store.EnsureQvLayer("X"); });
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().code, ErrorCode::HostApi);
    EXPECT_EQ(r.error().where, "EnsureQvLayer");
    EXPECT_EQ(r.error().nativeCode, Host::kErrGeneral);
}

TEST_F(ElementStoreTest, zoneCategoryIsClonedOnceAndExistingOnesKeepTheirColour) {
    auto categories = host.attributes().list(Host::AttributeType::ZoneCategory);
    ASSERT_TRUE(categories.has_value());
    ASSERT_FALSE(categories->empty()) << "the stand-in project starts with zone categories to clone";
    const auto donor = categories->front();

    const std::string name = "QV 1022 \xC2\xB7 ZF10";
    auto made = step([&] { return store.EnsureZoneCategoryByName(name, AcBridge::Rgb{255, 0, 51}); });
    ASSERT_TRUE(made.has_value()) << made.error().message;
    auto created = host.attributes().get(Host::AttributeType::ZoneCategory, *made);
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->name, name);
    const auto& data = std::get<Host::ZoneCategoryData>(created->body);
    EXPECT_EQ(data.code, name);
    EXPECT_DOUBLE_EQ(data.colour.r, 1.0);
    EXPECT_DOUBLE_EQ(data.colour.b, 51 / 255.0);
    EXPECT_EQ(data.stamp, std::get<Host::ZoneCategoryData>(donor.body).stamp);

    auto again = step([&] { return store.EnsureZoneCategoryByName(name, AcBridge::Rgb{0, 0, 255}); });
    EXPECT_EQ(again, made);
    const auto keptAttribute = host.attributes().get(Host::AttributeType::ZoneCategory, *made);
    ASSERT_TRUE(keptAttribute.has_value());
    EXPECT_DOUBLE_EQ(std::get<Host::ZoneCategoryData>(keptAttribute->body).colour.r, 1.0);
}

TEST_F(ElementStoreTest, zoneCategoryErrors) {
    host.test().failNth("attributes.list", 1, Host::kErrMemory);
    auto r = step([&] { return store.EnsureZoneCategoryByName("A", std::nullopt); });
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().where, "EnsureZoneCategoryByName/Enumerate");

    host.test().failNth("attributes.create", 1, Host::kErrGeneral);
    r = step([&] { return store.EnsureZoneCategoryByName("B", std::nullopt); });
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().where, "EnsureZoneCategoryByName/Create(clone)");
}

TEST_F(ElementStoreTest, projectWithoutZoneCategoriesRefusesEveryRequest) {
    auto categories = host.attributes().list(Host::AttributeType::ZoneCategory);
    ASSERT_TRUE(categories.has_value());
    const Host::Code code = host.undo().run("clear", [&] {
        for (const auto& c : *categories)
            if (Host::Code rc = host.attributes().remove(Host::AttributeType::ZoneCategory, c.index)) return rc;
        return Host::kOk;
    });
    ASSERT_EQ(code, Host::kOk) << "the stand-in lets every zone category go";
    auto r = step([&] { return store.EnsureZoneCategoryByName("A", std::nullopt); });
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().code, ErrorCode::HostApi);
    EXPECT_EQ(r.error().message, "project has no zone categories to derive from");
    EXPECT_EQ(r.error().where, "EnsureZoneCategoryByName");
}

TEST_F(ElementStoreTest, existingSurfaceAlwaysTakesTheRequestedColour) {
    auto made = step([&] { return store.EnsureSurfaceNamed({"QV teren", {255, 0, 0}}); });
    ASSERT_TRUE(made.has_value()) << made.error().message;
    auto again = step([&] { return store.EnsureSurfaceNamed({"QV teren", {0, 255, 0}}); });
    EXPECT_EQ(again, made);
    auto surface = host.attributes().get(Host::AttributeType::Surface, *made);
    ASSERT_TRUE(surface.has_value());
    const auto data = std::get<Host::SurfaceData>(surface->body);
    EXPECT_DOUBLE_EQ(data.colour.r, 0.0);
    EXPECT_DOUBLE_EQ(data.colour.g, 1.0);
    EXPECT_EQ(data.ambient, 80);
    EXPECT_EQ(data.diffuse, 60);

    host.test().failNth("attributes.create", 1, Host::kErrLayerLocked);
    auto refused = step([&] { return store.EnsureSurfaceNamed({"Other", {1, 2, 3}}); });
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().where, "EnsureSurfaceNamed");
}

TEST_F(ElementStoreTest, penForColourPrefersGreyPensForGreys) {
    Host::Attribute table;
    table.type = Host::AttributeType::PenTable;
    table.name = "QV test pens";
    Host::PenTableData pens;
    pens.pens = {{{0.9, 0.1, 0.1}, 0.18},     // 1 red
                 {{0.55, 0.45, 0.45}, 0.18},  // 2 reddish grey: nearest to 128 grey, not grey itself
                 {{0.3, 0.3, 0.3}, 0.18},     // 3 dark grey
                 {{1.0, 0.0, 0.0}, 0.18}};    // 4 pure red
    table.body = pens;
    ASSERT_EQ(Host::kOk, host.undo().run("pens", [&] { return host.attributes().create(table); }));
    auto settings = host.project().settings();
    settings.currentPenTable = table.index;
    ASSERT_EQ(Host::kOk, host.undo().run("settings", [&] { return host.project().setSettings(settings); }));

    struct Case {
        AcBridge::Rgb colour;
        std::int16_t pen;
    } cases[] = {{{128, 128, 128}, 3}, {{255, 0, 0}, 4}, {{230, 26, 26}, 1}, {{140, 115, 115}, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(store.penForColour(c.colour), c.pen) << int(c.colour.r) << "," << int(c.colour.g);

    // Answers are cached: no table read for a colour seen before.
    host.test().clearCalls();
    EXPECT_EQ(store.penForColour({128, 128, 128}), 3);
    EXPECT_EQ(host.test().count("attributes.get"), 0u);
}

TEST_F(ElementStoreTest, oneTimeLookUpsRevalidateAndRememberAbsence) {
    auto solid = store.solidFillIndex();
    ASSERT_TRUE(solid.has_value()) << "the stand-in project has a solid fill";
    const auto fill = host.attributes().get(Host::AttributeType::Fill, *solid);
    ASSERT_TRUE(fill.has_value());
    EXPECT_EQ(std::get<Host::FillData>(fill->body).kind, 2);
    EXPECT_EQ(store.solidFillIndex(), solid);

    // The cached fill changes kind: looked up again.
    auto changed = *fill;
    std::get<Host::FillData>(changed.body).kind = 0;
    ASSERT_EQ(Host::kOk, host.undo().run("kind", [&] { return host.attributes().modify(changed); }));
    const auto next = store.solidFillIndex();
    if (next) {
        EXPECT_NE(*next, *solid);
    }

    // A failed count means none, and none is remembered without another search.
    host.test().failNth("attributes.count", 1, Host::kErrGeneral);
    EXPECT_FALSE(store.dashedLineIndex().has_value());
    host.test().clearCalls();
    EXPECT_FALSE(store.dashedLineIndex().has_value());
    EXPECT_EQ(host.test().calls().size(), 0u);
}

TEST_F(ElementStoreTest, attributesByNameAndOfficialPrefix) {
    const auto lineType = static_cast<std::int16_t>(Host::AttributeType::Line);
    Host::Attribute official;
    official.type = Host::AttributeType::Line;
    official.name = "QV 1022 \xC2\xB7 linie:punctata";
    official.body = Host::defaultAttributeBody(Host::AttributeType::Line);
    Host::Attribute own = official;
    own.name = "QV 1022 linie fara punct";
    ASSERT_EQ(Host::kOk, host.undo().run("lines", [&] {
        if (Host::Code c = host.attributes().create(official)) return c;
        return host.attributes().create(own);
    }));
    EXPECT_EQ(AcBridge::AtributDupaNume(host, lineType, official.name), official.index);
    EXPECT_FALSE(AcBridge::AtributDupaNume(host, lineType, "qv 1022 \xC2\xB7 linie:punctata").has_value());
    EXPECT_TRUE(AcBridge::EsteAtributOficial(host, lineType, official.index));
    EXPECT_FALSE(AcBridge::EsteAtributOficial(host, lineType, own.index));
    EXPECT_FALSE(AcBridge::EsteAtributOficial(host, lineType, 9999));
}

TEST_F(ElementStoreTest, defaultZoneCategoryFallsBackToFirstExisting) {
    const auto first = AcBridge::CategoriaImplicitaAZonei(host);
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(Host::kOk, host.undo().run("delete", [&] {
        return host.attributes().remove(Host::AttributeType::ZoneCategory, *first);
    }));
    const auto next = AcBridge::CategoriaImplicitaAZonei(host);
    auto categories = host.attributes().list(Host::AttributeType::ZoneCategory);
    ASSERT_TRUE(categories.has_value());
    if (categories->empty()) {
        EXPECT_FALSE(next.has_value());
    } else {
        EXPECT_EQ(next, categories->front().index);
    }
}

TEST_F(ElementStoreTest, solidLineTypeIsFoundAgainAfterItChanges) {
    const auto solid = store.solidLineIndex();
    ASSERT_TRUE(solid.has_value()) << "the stand-in project has a solid line type";
    auto line = *host.attributes().get(Host::AttributeType::Line, *solid);
    std::get<Host::LineTypeData>(line.body).kind = 1;
    ASSERT_EQ(Host::kOk, host.undo().run("kind", [&] { return host.attributes().modify(line); }));
    const auto next = store.solidLineIndex();
    if (next) {
        EXPECT_NE(*next, *solid);
    }
}

}  // namespace
