#include "acbridge/common/Teamwork.hpp"

#include <gtest/gtest.h>

#include <string>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "api/Host.hpp"

using namespace QV;
using AcBridge::IAcHost;
using AcBridge::detail::AcHostImpl;
using Core::ErrorCode;
using Lockable = IAcHost::Lockable;

namespace {

constexpr Lockable kAllSets[] = {Lockable::LayerSettingsDialog, Lockable::ZoneCategories, Lockable::GeoLocation,
                                 Lockable::GraphicOverrides};

class TeamworkReservationTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.teamwork().addMember(2, "Ana Pop");
        host.test().clearCalls();
    }
    void share(bool reachable) {
        host.teamwork().setShared(true);
        host.teamwork().setServerReachable(reachable);
        host.test().clearCalls();
    }
    std::size_t calls(const char* op) { return host.test().count(op); }
    // Host calls that reserve, release or send: none may happen in a solo project.
    std::size_t changingCalls() {
        return calls("teamwork.reserveSet") + calls("teamwork.releaseSet") + calls("teamwork.sendChanges");
    }

    Host::Host host;
    AcHostImpl impl{host};
};

TEST_F(TeamworkReservationTest, setNamesAreTheHostsOwn) {
    EXPECT_EQ("LayerSettingsDialog", AcBridge::LockableSetName(0));
    EXPECT_EQ("ZoneCategories", AcBridge::LockableSetName(1));
    EXPECT_EQ("GeoLocation", AcBridge::LockableSetName(2));
    EXPECT_EQ("GraphicOverrides", AcBridge::LockableSetName(3));
    EXPECT_EQ("", AcBridge::LockableSetName(4));
    EXPECT_EQ("", AcBridge::LockableSetName(255));
}

TEST_F(TeamworkReservationTest, teamworkStateAsksTheServerOnlyInASharedProject) {
    struct Case {
        bool shared, reachable;
        IAcHost::StareTeamwork expected;
        std::size_t reachabilityQueries;
    };
    const Case cases[] = {
        {false, false, {false, false}, 0},
        {false, true, {false, false}, 0},  // a server alone does not make the project shared
        {true, false, {true, false}, 1},
        {true, true, {true, true}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.shared) + "/" + std::to_string(c.reachable));
        host.teamwork().setShared(c.shared);
        host.teamwork().setServerReachable(c.reachable);
        host.test().clearCalls();
        EXPECT_EQ(c.expected, impl.teamworkState());
        EXPECT_EQ(c.reachabilityQueries, calls("teamwork.isServerReachable"));
    }
}

TEST_F(TeamworkReservationTest, soloProjectSucceedsWithoutReservingReleasingOrSending) {
    host.teamwork().setServerReachable(true);
    host.test().clearCalls();
    for (const Lockable set : kAllSets) {
        EXPECT_TRUE(impl.reserveLockable(set).has_value());
        EXPECT_TRUE(impl.releaseLockable(set).has_value());
    }
    EXPECT_EQ(0, AcBridge::TeamworkSend(host));
    EXPECT_EQ(0u, changingCalls());
    EXPECT_EQ(0u, calls("teamwork.lockableSet"));
    EXPECT_EQ(0u, host.teamwork().sendCount());
}

TEST_F(TeamworkReservationTest, sharedProjectReservesSendsAndReleasesEverySet) {
    share(true);
    for (const Lockable set : kAllSets) {
        const std::string name(AcBridge::LockableSetName(static_cast<std::uint8_t>(set)));
        SCOPED_TRACE(name);
        host.test().clearCalls();
        ASSERT_TRUE(impl.reserveLockable(set).has_value());
        EXPECT_TRUE(host.teamwork().holdsSet(name));
        EXPECT_EQ(1u, calls("teamwork.reserveSet"));

        const std::size_t sentBefore = host.teamwork().sendCount();
        ASSERT_TRUE(impl.releaseLockable(set).has_value());
        EXPECT_FALSE(host.teamwork().holdsSet(name));
        EXPECT_EQ(sentBefore + 1, host.teamwork().sendCount());
        // The changes reach the server before the set is given back.
        const auto log = host.test().calls();
        std::size_t sendAt = log.size(), releaseAt = log.size();
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (log[i].op == "teamwork.sendChanges") sendAt = i;
            if (log[i].op == "teamwork.releaseSet") releaseAt = i;
        }
        ASSERT_LT(releaseAt, log.size());
        EXPECT_LT(sendAt, releaseAt);
    }
}

TEST_F(TeamworkReservationTest, aSetAlreadyHeldIsNotRequestedAgain) {
    share(true);
    ASSERT_TRUE(impl.reserveLockable(Lockable::ZoneCategories).has_value());
    host.test().clearCalls();
    EXPECT_TRUE(impl.reserveLockable(Lockable::ZoneCategories).has_value());
    EXPECT_EQ(1u, calls("teamwork.status"));
    EXPECT_EQ(0u, calls("teamwork.reserveSet"));
}

TEST_F(TeamworkReservationTest, offlineReserveFailsWhileReleaseIsLeftToTheHost) {
    share(true);
    ASSERT_TRUE(impl.reserveLockable(Lockable::GeoLocation).has_value());
    host.teamwork().setServerReachable(false);
    host.test().clearCalls();

    const auto reserved = impl.reserveLockable(Lockable::LayerSettingsDialog);
    ASSERT_FALSE(reserved.has_value());
    EXPECT_EQ(ErrorCode::TeamworkOffline, reserved.error().code);
    EXPECT_EQ(19, reserved.error().codeNumber());
    EXPECT_EQ("Teamwork server unreachable", reserved.error().message);
    EXPECT_EQ("AcHostImpl::reserveLockable", reserved.error().where);
    EXPECT_FALSE(reserved.error().nativeCode.has_value());
    EXPECT_EQ(0u, calls("teamwork.reserveSet"));
    EXPECT_EQ(0u, calls("teamwork.lockableSet"));

    // Nothing is sent, and the host's answer to the release decides.
    EXPECT_TRUE(impl.releaseLockable(Lockable::GeoLocation).has_value());
    EXPECT_EQ(0u, calls("teamwork.sendChanges"));
    EXPECT_EQ(1u, calls("teamwork.releaseSet"));
    EXPECT_EQ(0, AcBridge::TeamworkSend(host));

    host.test().failAlways("teamwork.releaseSet", Host::kErrRefused);
    const auto released = impl.releaseLockable(Lockable::GeoLocation);
    ASSERT_FALSE(released.has_value());
    EXPECT_EQ(ErrorCode::HostApi, released.error().code);
    EXPECT_EQ(Host::kErrRefused, released.error().nativeCode);
    EXPECT_EQ("AcHostImpl::releaseLockable", released.error().where);
}

TEST_F(TeamworkReservationTest, hostRefusalsOfTheReservationGoThroughTheHostMapping) {
    struct Case {
        const char* label;
        void (*arrange)(Host::Host&);
        ErrorCode code;
        Host::Code native;
    };
    const Case cases[] = {
        {"held by another member", [](Host::Host& h) { h.teamwork().holdSet("GraphicOverrides", {2}); },
         ErrorCode::HostApi, Host::kErrHeldByOther},
        {"no access right", [](Host::Host& h) { h.teamwork().setReserveRight("GraphicOverrides", false); },
         ErrorCode::TeamworkForbidden, Host::kErrNoAccessRight},
        {"not reserved (injected)",
         [](Host::Host& h) { h.test().failAlways("teamwork.reserveSet", Host::kErrNotReserved); },
         ErrorCode::TeamworkLocked, Host::kErrNotReserved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Host::Host local;
        local.teamwork().addMember(2, "Ana Pop");
        local.teamwork().setShared(true);
        local.teamwork().setServerReachable(true);
        c.arrange(local);
        AcHostImpl bridge{local};
        const auto r = bridge.reserveLockable(Lockable::GraphicOverrides);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(c.code, r.error().code);
        EXPECT_EQ(c.native, r.error().nativeCode);
        EXPECT_EQ("AcHostImpl::reserveLockable", r.error().where);
        EXPECT_FALSE(local.teamwork().holdsSet("GraphicOverrides"));
    }
}

TEST_F(TeamworkReservationTest, aFailedSendDoesNotKeepTheSet) {
    share(true);
    ASSERT_TRUE(impl.reserveLockable(Lockable::LayerSettingsDialog).has_value());
    host.test().failAlways("teamwork.sendChanges", Host::kErrGeneral);
    EXPECT_EQ(Host::kErrGeneral, AcBridge::TeamworkSend(host));
    EXPECT_TRUE(impl.releaseLockable(Lockable::LayerSettingsDialog).has_value());
    EXPECT_FALSE(host.teamwork().holdsSet("LayerSettingsDialog"));
}

TEST_F(TeamworkReservationTest, sendAnswersTheHostsCodeWithAnEmptyComment) {
    share(true);
    EXPECT_EQ(0, AcBridge::TeamworkSend(host));
    EXPECT_EQ(1u, host.teamwork().sendCount());
    const auto log = host.test().calls();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("teamwork.sendChanges", log.back().op);
    EXPECT_EQ("", log.back().detail);
}

TEST_F(TeamworkReservationTest, aReleaseWithoutReservationIsPassedToTheHost) {
    share(true);
    host.teamwork().holdSet("ZoneCategories", {2});
    host.test().clearCalls();
    const auto r = impl.releaseLockable(Lockable::ZoneCategories);
    EXPECT_EQ(1u, calls("teamwork.releaseSet"));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(ErrorCode::TeamworkLocked, r.error().code);
    EXPECT_EQ(Host::kErrNotReserved, r.error().nativeCode);
}

}  // namespace
