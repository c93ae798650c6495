#include <gtest/gtest.h>

#include <algorithm>

#include "acbridge/ElementStoreReadFixture.hpp"
#include "acbridge/common/ElementStoreRead.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::AcBridge::TestRead {
namespace {

using Core::ErrorCode;
using Host::ElementType;

class ElementStoreReadTest : public StoreReadFixture {
protected:
    Core::UserData identity(std::string layerId = "ZFPropusa") {
        Core::UserData u;
        u.udVersion = 3;
        std::array<std::uint8_t, 16> b{};
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::uint8_t(0xA0 + i);
        u.featureUuid = Core::Uuid::fromBytes(b);
        u.schemaLayerId = std::move(layerId);
        u.generation = 42;
        u.contentHash.fill(0x5A);
        u.lastValidatedRulepackId = "pack-7";
        u.attributes.set("Cod_ZF", std::string("ZF10"));
        u.attributes.set("zone:roomNoStr", std::string("Z-stored"));
        return u;
    }
};

TEST_F(ElementStoreReadTest, listsFollowTheLayerFamilies) {
    const auto own = ownLayer("ZFPropusa");
    const auto ctx = contextLayer("parcele");
    const auto zoneOwn = make(ElementType::Zone, own);
    const auto lineOwn = make(ElementType::Line, own);
    const auto polyOwn = make(ElementType::PolyLine, own);
    const auto zoneCtx = make(ElementType::Zone, ctx);
    const auto hatchCtx = make(ElementType::Hatch, ctx);
    const auto textCtx = make(ElementType::Text, ctx);
    make(ElementType::Zone, 1);  // a planner's zone on an ordinary layer
    make(ElementType::Wall, own);

    // Type after type, in the order of each operation's type list.
    EXPECT_EQ(store.ownElements(), (std::vector<AcGuid>{zoneOwn, polyOwn, lineOwn}));
    EXPECT_EQ(store.ownShapes(), (std::vector<AcGuid>{zoneOwn, polyOwn, lineOwn}));
    EXPECT_EQ(store.contextElements(), (std::vector<AcGuid>{hatchCtx, zoneCtx, textCtx}));
}

TEST_F(ElementStoreReadTest, withoutAnyAddOnLayerNoElementIsLookedAt) {
    make(ElementType::Zone, 1);
    make(ElementType::Line, 1);
    host.test().clearCalls();
    EXPECT_TRUE(store.ownElements().empty());
    EXPECT_TRUE(store.ownShapes().empty());
    auto zones = store.zoneleSiCategoriile();
    ASSERT_TRUE(zones.has_value());
    EXPECT_TRUE(zones->empty());
    EXPECT_EQ(host.test().count("elements.get"), 0u);
}

// Deleted layers leave gaps in the numbering: a layer numbered above the layer count still counts.
TEST_F(ElementStoreReadTest, layersNumberedAboveTheCountAreFound) {
    std::vector<std::int32_t> spare;
    for (int i = 0; i < 4; ++i) spare.push_back(layer("spare " + std::to_string(i)));
    const auto own = ownLayer("ZFPropusa");
    const auto zone = make(ElementType::Zone, own);
    for (auto index : spare) ASSERT_EQ(Host::kOk, step([&] { return host.attributes().remove(Host::AttributeType::Layer, index); }));
    ASSERT_GT(own, *host.attributes().count(Host::AttributeType::Layer));
    EXPECT_EQ(store.ownElements(), std::vector<AcGuid>{zone});
    auto zones = store.zoneleSiCategoriile();
    ASSERT_TRUE(zones.has_value());
    ASSERT_EQ(zones->size(), 1u);
}

TEST_F(ElementStoreReadTest, aTypeTheHostCannotListIsSkipped) {
    const auto own = ownLayer("A");
    make(ElementType::Zone, own);
    const auto line = make(ElementType::Line, own);
    host.test().failNth("elements.list", 1, Host::kErrGeneral);  // the zones
    EXPECT_EQ(ElementeDePeStraturi(host, kPrefixStratPropriu, std::array{ElementType::Zone, ElementType::Line}),
              std::vector<AcGuid>{line});
}

TEST_F(ElementStoreReadTest, readGivesGeometryLayerAndContextFlags) {
    const auto own = ownLayer("ZFPropusa");
    const auto ctx = contextLayer("parcele");
    struct Case {
        const char* name;
        ElementType type;
        std::int32_t layer;
        Core::Geom::Kind kind;
        std::string layerName;
        bool context, contextZone;
    } cases[] = {
        {"own zone", ElementType::Zone, own, Core::Geom::Kind::Polygon, "ZFPropusa", false, false},
        {"context zone", ElementType::Zone, ctx, Core::Geom::Kind::Polygon, "parcele", true, true},
        // A fill is only ever read as imported context, whatever its layer.
        {"fill on an own layer", ElementType::Hatch, own, Core::Geom::Kind::Polygon, "ZFPropusa", true, false},
        {"context polyline", ElementType::PolyLine, ctx, Core::Geom::Kind::LineString, "parcele", true, false},
        {"own line", ElementType::Line, own, Core::Geom::Kind::LineString, "ZFPropusa", false, false},
        {"object", ElementType::Object, own, Core::Geom::Kind::Point, "ZFPropusa", false, false},
        {"text on an ordinary layer", ElementType::Text, 1, Core::Geom::Kind::Point,
         host.attributes().get(Host::AttributeType::Layer, 1)->name, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto guid = make(c.type, c.layer);
        auto r = store.read(guid);
        ASSERT_TRUE(r.has_value()) << r.error().message;
        EXPECT_EQ(r->guid, guid);
        EXPECT_EQ(r->geometry.kind(), c.kind);
        EXPECT_FALSE(r->geometry.isEmpty());
        EXPECT_EQ(r->layer, c.layerName);
        EXPECT_EQ(r->context, c.context);
        EXPECT_EQ(r->contextZone, c.contextZone);
        EXPECT_FALSE(r->userData.has_value());
    }
}

TEST_F(ElementStoreReadTest, readOfAZoneKeepsItsHoleAndLiveTexts) {
    const auto own = ownLayer("ZFPropusa");
    const auto zone = make(ElementType::Zone, own, [](Host::Element& e) {
        auto& z = std::get<Host::ZoneData>(e.body);
        z.outline = Host::Outline::fromRings({rect(0, 0, 10, 10), rect(2, 2, 4, 4, false)});
        z.number = "ZF10";
        z.name = "Zon\xC4\x83 comer\xC8\x9B";
    });
    auto r = store.read(zone);
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->geometry.parts().size(), 1u);
    EXPECT_EQ(r->geometry.parts().front().size(), 2u);
    EXPECT_EQ(r->geometry.parts().front()[1].size(), 5u);
    EXPECT_EQ(*r->attributes.find("zone:roomNoStr"), Core::Model::AttributeValue(std::string("ZF10")));
    EXPECT_EQ(*r->attributes.find("zone:roomName"), Core::Model::AttributeValue(std::string("Zon\xC4\x83 comer\xC8\x9B")));
}

TEST_F(ElementStoreReadTest, storedAttributesWinOverLiveValues) {
    const auto own = ownLayer("ZFPropusa");
    const auto zone = make(ElementType::Zone, own, [](Host::Element& e) { std::get<Host::ZoneData>(e.body).number = "live"; });
    ASSERT_TRUE(inStep([&] { return store.setUserData(zone, identity()); }).has_value());
    auto r = store.read(zone);
    ASSERT_TRUE(r.has_value()) << r.error().message;
    EXPECT_EQ(*r->attributes.find("zone:roomNoStr"), Core::Model::AttributeValue(std::string("Z-stored")));
    EXPECT_EQ(*r->attributes.find("Cod_ZF"), Core::Model::AttributeValue(std::string("ZF10")));
    ASSERT_TRUE(r->userData.has_value());
    EXPECT_EQ(*r->userData, identity());
}

TEST_F(ElementStoreReadTest, readRefusals) {
    const auto own = ownLayer("ZFPropusa");
    const auto wall = make(ElementType::Wall, own);
    const auto zone = make(ElementType::Zone, own);
    const auto garbled = make(ElementType::Zone, own);
    ASSERT_EQ(Host::kOk, step([&] {
                  Host::UserData bad;
                  bad.bytes = {0xFF, 0x00, 0x13};
                  return host.elements().setUserData(hg(garbled), bad);
              }));
    AcGuid gone = make(ElementType::Line, own);
    ASSERT_TRUE(inStep([&] { return store.remove({gone}); }).has_value());

    struct Case {
        const char* name;
        AcGuid guid;
        std::function<void()> fault;
        ErrorCode code;
        std::string where;
    } cases[] = {
        {"wall", wall, {}, ErrorCode::Invalid, "ElementStoreImpl::read"},
        {"deleted element", gone, {}, ErrorCode::NotFound, "ElementStoreImpl::read/Get"},
        {"a read the host refuses", zone, [&] { host.test().failNth("elements.get", 1, Host::kErrNotReserved); },
         ErrorCode::TeamworkLocked, "ElementStoreImpl::read/Get"},
        {"undecodable identity", garbled, {}, ErrorCode::Parse, ""},
        {"user data read fails", zone, [&] { host.test().failNth("elements.userData", 1, Host::kErrGeneral); },
         ErrorCode::HostApi, "ElementStoreImpl::userData/Get"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault) c.fault();
        auto r = store.read(c.guid);
        host.test().clearFaults();
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().code, c.code);
        if (!c.where.empty()) {
            EXPECT_EQ(r.error().where, c.where);
        }
    }
    auto wallError = store.read(wall);
    EXPECT_EQ(wallError.error().message, "element is not a Quorvia Zone/Line/Polyline/Object/Text/context Fill");
}

TEST_F(ElementStoreReadTest, userDataRoundTripAndMissingIdentity) {
    const auto own = ownLayer("A");
    const auto zone = make(ElementType::Zone, own);
    auto none = store.userData(zone);
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error().code, ErrorCode::NotFound);
    EXPECT_EQ(none.error().message, "element carries no Quorvia identity");
    EXPECT_EQ(none.error().where, "ElementStoreImpl::userData");

    ASSERT_TRUE(inStep([&] { return store.setUserData(zone, identity()); }).has_value());
    const auto stored = host.elements().userData(hg(zone));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->version, 3);
    EXPECT_EQ(stored->platform, 0x5757);
    EXPECT_EQ(stored->flags, 0u);
    auto back = store.userData(zone);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, identity());

    ASSERT_EQ(Host::kOk, step([&] { return host.elements().setUserData(hg(zone), Host::UserData{}); }));
    auto empty = store.userData(zone);
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error().code, ErrorCode::NotFound);
    EXPECT_EQ(empty.error().message, "empty UserData handle");
}

// Attribute text that is not UTF-8 cannot be encoded: the failure comes back as an error (so a
// create can take its element back) and nothing is stored.
TEST_F(ElementStoreReadTest, setUserDataFailuresAreErrorsNotThrows) {
    const auto own = ownLayer("A");
    const auto zone = make(ElementType::Zone, own);
    auto bad = identity();
    bad.attributes.set("Denumire", std::string("\xC3\x28"));
    Core::Status r;
    EXPECT_NO_THROW(r = inStep([&] { return store.setUserData(zone, bad); }));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().code, ErrorCode::Invalid);
    EXPECT_EQ(r.error().where, "ElementStoreImpl::setUserData");
    EXPECT_FALSE(host.elements().userData(hg(zone)).has_value());

    const auto locked = layer("QV \xC2\xB7 locked");
    const auto onLocked = make(ElementType::Zone, locked);
    ASSERT_EQ(Host::kOk, step([&] {
                  auto a = *host.attributes().get(Host::AttributeType::Layer, locked);
                  a.flags = Host::kLayerLocked;
                  return host.attributes().modify(a);
              }));
    auto refused = inStep([&] { return store.setUserData(onLocked, identity()); });
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, ErrorCode::LayerLocked);
    EXPECT_EQ(refused.error().where, "ElementStoreImpl::setUserData/Set");
}

// Tools we did not write read the stored bytes as the record's fields.
TEST_F(ElementStoreReadTest, storedIdentityIsPlainCbor) {
    const std::string python = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython("cbor2"));
    const auto zone = make(ElementType::Zone, ownLayer("ZFPropusa"));
    ASSERT_TRUE(inStep([&] { return store.setUserData(zone, identity()); }).has_value());
    const auto stored = host.elements().userData(hg(zone));
    ASSERT_TRUE(stored.has_value());

    QV::Test::TempDir dir;
    const auto file = dir / "ud.cbor";
    QV::Test::writeFile(file, std::string(stored->bytes.begin(), stored->bytes.end()));
    const auto script = dir / "check.py";
    QV::Test::writeFile(script, R"py(
import cbor2, json, sys
p = cbor2.loads(open(sys.argv[1], 'rb').read())
a = json.loads(p['attributes'])
print(p['udVersion'], p['featureUuid'].hex(), p['schemaLayerId'], p['generation'], p['contentHash'].hex()[:8],
      p['lastValidatedRulepackId'], a['Cod_ZF'], a['zone:roomNoStr'], len(p))
)py");
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(python + " '" + script.string() + "' '" + file.string() + "'", &out), 0) << out;
    EXPECT_EQ(out, "3 a0a1a2a3a4a5a6a7a8a9aaabacadaeaf ZFPropusa 42 5a5a5a5a pack-7 ZF10 Z-stored 7\n");
}

TEST_F(ElementStoreReadTest, removeExistsLinkAndGroup) {
    const auto own = ownLayer("A");
    const auto a = make(ElementType::Zone, own);
    const auto b = make(ElementType::Zone, own);
    const auto c = make(ElementType::Zone, own);

    host.test().clearCalls();
    EXPECT_TRUE(inStep([&] { return store.remove({}); }).has_value());
    EXPECT_EQ(host.test().count("elements.remove"), 1u);

    auto one = store.linkParts({a});
    ASSERT_FALSE(one.has_value());
    EXPECT_EQ(one.error().code, ErrorCode::Invalid);
    EXPECT_EQ(one.error().message, "linkParts needs at least two parts");
    ASSERT_EQ(Host::kOk, step([&] { return host.elements().link(hg(a), hg(b)); }));
    EXPECT_TRUE(inStep([&] { return store.linkParts({a, b, c}); }).has_value());  // a→b already there
    EXPECT_EQ(host.elements().linksFrom(hg(a)).value(), (std::vector<Host::Guid>{hg(b), hg(c)}));

    host.test().clearCalls();
    EXPECT_TRUE(inStep([&] { return store.groupElements({a}); }).has_value());
    EXPECT_EQ(host.test().count("groups.create"), 0u);
    EXPECT_TRUE(inStep([&] { return store.groupElements({a, b}); }).has_value());
    const auto group = host.selection().groupOf(hg(a));
    ASSERT_TRUE(group.has_value());
    EXPECT_FALSE(group->isNil());
    EXPECT_EQ(host.selection().groupOf(hg(b)).value(), *group);

    EXPECT_TRUE(store.exists(c));
    EXPECT_TRUE(inStep([&] { return store.remove({b, c}); }).has_value());
    EXPECT_FALSE(store.exists(c));
    EXPECT_TRUE(store.exists(a));
    auto again = inStep([&] { return store.remove({c}); });
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().where, "ElementStoreImpl::remove");
    EXPECT_EQ(again.error().nativeCode, Host::kErrNoSuchElement);
}

TEST_F(ElementStoreReadTest, zonesWithTheirCategories) {
    const auto own = ownLayer("ZFPropusa");
    const auto ctx = contextLayer("parcele");
    Host::Attribute category;
    category.type = Host::AttributeType::ZoneCategory;
    category.name = "QV 1022 \xC2\xB7 Locuire";
    category.body = Host::defaultAttributeBody(Host::AttributeType::ZoneCategory);
    ASSERT_EQ(Host::kOk, step([&] { return host.attributes().create(category); }));
    const auto first = make(ElementType::Zone, own, [&](Host::Element& e) {
        auto& z = std::get<Host::ZoneData>(e.body);
        z.number = "ZF01";
        z.category = category.index;
    });
    make(ElementType::Zone, ctx);
    const auto orphan = make(ElementType::Zone, own, [&](Host::Element& e) {
        std::get<Host::ZoneData>(e.body).number = "ZF02";
        std::get<Host::ZoneData>(e.body).category = category.index;
    });
    // Its category is deleted afterwards.
    Host::Attribute gone = category;
    gone.name = "deleted later";
    ASSERT_EQ(Host::kOk, step([&] { return host.attributes().create(gone); }));
    ASSERT_EQ(Host::kOk, step([&] {
                  auto e = *host.elements().get(hg(orphan));
                  std::get<Host::ZoneData>(e.body).category = gone.index;
                  return host.elements().change(e);
              }));
    ASSERT_EQ(Host::kOk, step([&] { return host.attributes().remove(Host::AttributeType::ZoneCategory, gone.index); }));

    auto zones = store.zoneleSiCategoriile();
    ASSERT_TRUE(zones.has_value()) << zones.error().message;
    ASSERT_EQ(zones->size(), 2u);
    EXPECT_EQ((*zones)[0].guid, first);
    EXPECT_EQ((*zones)[0].strat, "ZFPropusa");
    EXPECT_EQ((*zones)[0].numar, "ZF01");
    EXPECT_EQ((*zones)[0].categorie, "QV 1022 \xC2\xB7 Locuire");
    EXPECT_EQ((*zones)[1].guid, orphan);
    EXPECT_EQ((*zones)[1].categorie, "");

    host.test().failNth("elements.list", 1, Host::kErrGeneral);
    auto failed = store.zoneleSiCategoriile();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().where, "ElementStoreImpl::zoneleSiCategoriile/GetElemList");
}

TEST_F(ElementStoreReadTest, shapeCandidatesAreVisibleAndOnTheCurrentStory) {
    const auto hidden = layer("to be hidden");
    const auto seen = make(ElementType::Wall, 1);
    const auto slab = make(ElementType::Slab, 1);
    const auto zone = make(ElementType::Zone, 1);
    make(ElementType::Object, 1);  // not a candidate type
    ASSERT_EQ(Host::kOk, step([&] {
                  auto stories = *host.project().stories();
                  Host::Story upper = stories.front();
                  upper.index = static_cast<std::int16_t>(stories.back().index + 1);
                  upper.name = "upper";
                  stories.push_back(upper);
                  return host.project().setStories(stories);
              }));
    const auto upper = host.project().stories()->back().index;
    make(ElementType::Line, 1, [&](Host::Element& e) { e.story = upper; });
    make(ElementType::Hatch, hidden);
    ASSERT_EQ(Host::kOk, step([&] {
                  auto a = *host.attributes().get(Host::AttributeType::Layer, hidden);
                  a.flags = Host::kLayerHidden;
                  return host.attributes().modify(a);
              }));
    EXPECT_EQ(store.shapeCandidates(), (std::vector<AcGuid>{seen, slab, zone}));
}

}  // namespace
}  // namespace QV::AcBridge::TestRead
