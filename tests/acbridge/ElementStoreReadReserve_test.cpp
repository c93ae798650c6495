#include <gtest/gtest.h>

#include "acbridge/ElementStoreReadFixture.hpp"

namespace QV::AcBridge::TestRead {
namespace {

using Core::ErrorCode;
using Host::ElementType;

// A shared project with a colleague, and three elements nobody holds yet.
class ElementStoreReserveTest : public StoreReadFixture {
protected:
    void SetUp() override {
        StoreReadFixture::SetUp();
        own = ownLayer("ZFPropusa");
        for (int i = 0; i < 3; ++i) zones.push_back(make(ElementType::Zone, own));
        auto& tw = host.teamwork();
        tw.addMember(2, "Ana Pop");
        tw.setShared(true);
        tw.setServerReachable(true);
        std::vector<Host::Guid> all;
        for (const auto& z : zones) all.push_back(hg(z));
        tw.holdElements(all, 0);
    }

    std::int16_t owner(const AcGuid& g) { return host.teamwork().ownerOf(hg(g)); }
    void colleagueHolds(const AcGuid& g) {
        const Host::Guid h = hg(g);
        host.teamwork().holdElements(std::span(&h, 1), 2);
    }

    std::vector<AcGuid> zones;
    std::int32_t own = 0;
};

TEST_F(ElementStoreReserveTest, reserveForEditIsAllOrNothing) {
    colleagueHolds(zones[1]);
    auto r = store.reserveForEdit(zones);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().code, ErrorCode::TeamworkLocked);
    EXPECT_EQ(r.error().message, "element reserved by someone else (Teamwork)");
    EXPECT_EQ(r.error().where, "ElementStoreImpl::reserveForEdit");
    EXPECT_EQ(r.error().subiect, "Ana Pop");
    // The two that were free are handed back.
    EXPECT_EQ(owner(zones[0]), 0);
    EXPECT_EQ(owner(zones[1]), 2);
    EXPECT_EQ(owner(zones[2]), 0);

    host.teamwork().holdElements(std::vector<Host::Guid>{hg(zones[1])}, 0);
    ASSERT_TRUE(store.reserveForEdit(zones).has_value());
    for (const auto& z : zones) EXPECT_EQ(owner(z), 1);
}

TEST_F(ElementStoreReserveTest, nothingToAskNeedsNoServer) {
    struct Case {
        const char* name;
        bool shared, reachable, ownFirst;
        std::vector<AcGuid> request;
        std::optional<ErrorCode> code;
    } cases[] = {
        {"empty list", true, false, false, {}, std::nullopt},
        {"solo project", false, false, false, {zones[0]}, std::nullopt},
        {"all already mine", true, false, true, {zones[0]}, std::nullopt},
        {"offline", true, false, false, {zones[1]}, ErrorCode::TeamworkOffline},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& tw = host.teamwork();
        tw.setShared(true);
        tw.setServerReachable(true);
        if (c.ownFirst) {
            ASSERT_TRUE(store.reserveForEdit(c.request).has_value());
        }
        tw.setShared(c.shared);
        tw.setServerReachable(c.reachable);
        host.test().clearCalls();
        auto r = store.reserveForEdit(c.request);
        ASSERT_EQ(r.has_value(), !c.code.has_value());
        if (c.code) {
            EXPECT_EQ(r.error().code, *c.code);
            EXPECT_EQ(r.error().message, "reserving elements needs the Teamwork server");
        }
        EXPECT_EQ(host.test().count("teamwork.reserveElements"), 0u);
    }
}

TEST_F(ElementStoreReserveTest, reserveEachReportsPerElement) {
    ASSERT_TRUE(store.reserveForEdit({zones[0]}).has_value());
    colleagueHolds(zones[2]);
    const auto extra = make(ElementType::Zone, own);  // created here: already mine
    auto r = store.reserveEach({zones[0], zones[1], zones[2], extra});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->reserved, std::vector<AcGuid>{zones[1]});
    ASSERT_EQ(r->held.size(), 1u);
    EXPECT_EQ(r->held[0].guid, zones[2]);
    EXPECT_EQ(r->held[0].holder, "Ana Pop");
    EXPECT_FALSE(r->offline);
    EXPECT_EQ(owner(zones[2]), 2);  // nothing handed back or taken

    host.teamwork().setServerReachable(false);
    auto off = store.reserveEach(zones);
    ASSERT_TRUE(off.has_value());
    EXPECT_TRUE(off->offline);
    EXPECT_TRUE(off->reserved.empty() && off->held.empty());

    host.teamwork().setShared(false);
    auto solo = store.reserveEach(zones);
    ASSERT_TRUE(solo.has_value());
    EXPECT_FALSE(solo->offline);
    EXPECT_TRUE(solo->reserved.empty() && solo->held.empty());
}

TEST_F(ElementStoreReserveTest, releaseSendsFirstWhenItCan) {
    ASSERT_TRUE(store.reserveForEdit(zones).has_value());
    const auto sends = host.teamwork().sendCount();
    host.teamwork().setServerReachable(false);
    ASSERT_TRUE(store.releaseReserved({zones[0]}).has_value());
    EXPECT_EQ(owner(zones[0]), 0);
    EXPECT_EQ(host.teamwork().sendCount(), sends);

    host.teamwork().setServerReachable(true);
    ASSERT_TRUE(store.releaseReserved({zones[1], zones[2]}).has_value());
    EXPECT_EQ(owner(zones[1]), 0);
    EXPECT_EQ(host.teamwork().sendCount(), sends + 1);

    host.test().failNth("teamwork.releaseElements", 1, Host::kErrGeneral);
    auto r = store.releaseReserved({zones[0]});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().where, "ElementStoreImpl::releaseReserved");
}

// Moving every 3D element.
class ElementStoreElevateTest : public StoreReadFixture {
protected:
    double level(const AcGuid& g) { return host.elements().get(hg(g))->level; }
};

TEST_F(ElementStoreElevateTest, movesThe3DKindsAndClearsTheSelection) {
    const auto wall = make(ElementType::Wall, 1);
    const auto slab = make(ElementType::Slab, 1);
    const auto zone = make(ElementType::Zone, 1);
    ASSERT_EQ(Host::kOk, host.selection().add(std::vector<Host::Guid>{hg(zone)}));
    ASSERT_TRUE(inStep([&] { return store.elevateAll(2.5); }).has_value());
    EXPECT_DOUBLE_EQ(level(wall), 2.5);
    EXPECT_DOUBLE_EQ(level(slab), 2.5);
    EXPECT_DOUBLE_EQ(level(zone), 0);
    EXPECT_FALSE(host.selection().get().has_value());
}

TEST_F(ElementStoreElevateTest, withoutAny3DElementTheSelectionIsLeftAlone) {
    const auto zone = make(ElementType::Zone, 1);
    ASSERT_EQ(Host::kOk, host.selection().add(std::vector<Host::Guid>{hg(zone)}));
    host.test().clearCalls();
    ASSERT_TRUE(inStep([&] { return store.elevateAll(1); }).has_value());
    EXPECT_EQ(host.test().count("selection.clear"), 0u);
    EXPECT_EQ(host.selection().get().value(), std::vector<Host::Guid>{hg(zone)});
}

// In a shared project the move reserves what it moves; a colleague's element or an unreachable
// server refuses it before anything moves or the selection is touched.
TEST_F(ElementStoreElevateTest, sharedProjectReservesFirstAndRefusesCleanly) {
    const auto wall = make(ElementType::Wall, 1);
    const auto slab = make(ElementType::Slab, 1);
    const auto zone = make(ElementType::Zone, 1);
    auto& tw = host.teamwork();
    tw.addMember(2, "Ana Pop");
    tw.setShared(true);
    tw.setServerReachable(true);
    tw.holdElements(std::vector<Host::Guid>{hg(wall)}, 0);
    tw.holdElements(std::vector<Host::Guid>{hg(slab)}, 2);
    ASSERT_EQ(Host::kOk, host.selection().add(std::vector<Host::Guid>{hg(zone)}));

    struct Case {
        const char* name;
        bool reachable;
        ErrorCode code;
    } cases[] = {{"held by a colleague", true, ErrorCode::TeamworkLocked},
                 {"server offline", false, ErrorCode::TeamworkOffline}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tw.setServerReachable(c.reachable);
        host.test().clearCalls();
        auto r = inStep([&] { return store.elevateAll(3); });
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().code, c.code);
        EXPECT_DOUBLE_EQ(level(wall), 0);
        EXPECT_DOUBLE_EQ(level(slab), 0);
        EXPECT_EQ(tw.ownerOf(hg(wall)), 0);  // nothing kept reserved
        EXPECT_EQ(host.test().count("selection.clear"), 0u);
        EXPECT_EQ(host.selection().get().value(), std::vector<Host::Guid>{hg(zone)});
    }

    tw.setServerReachable(true);
    tw.holdElements(std::vector<Host::Guid>{hg(slab)}, 0);
    ASSERT_TRUE(inStep([&] { return store.elevateAll(3); }).has_value());
    EXPECT_DOUBLE_EQ(level(wall), 3);
    EXPECT_DOUBLE_EQ(level(slab), 3);
    EXPECT_EQ(tw.ownerOf(hg(wall)), 1);
}

TEST_F(ElementStoreElevateTest, hostRefusalsNameTheirStep) {
    make(ElementType::Wall, 1);
    struct Case {
        const char* op;
        const char* where;
        bool selectionCleared;
    } cases[] = {{"selection.add", "ElementStoreImpl::elevateAll/Select", false},
                 {"selection.get", "ElementStoreImpl::elevateAll/Get", true},
                 {"elements.elevate", "ElementStoreImpl::elevateAll/Edit", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        host.test().clearCalls();
        host.test().failNth(c.op, 1, Host::kErrGeneral);
        auto r = inStep([&] { return store.elevateAll(1); });
        host.test().clearFaults();
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().code, ErrorCode::HostApi);
        EXPECT_EQ(r.error().where, c.where);
        // One clear before selecting, and one more after a failure past the selecting step.
        EXPECT_EQ(host.test().count("selection.clear"), c.selectionCleared ? 2u : 1u);
    }
}

}  // namespace
}  // namespace QV::AcBridge::TestRead
