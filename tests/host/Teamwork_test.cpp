#include "api/Teamwork.hpp"

#include "HostFixture.hpp"

namespace QV::Host {
namespace {

using TestHelpers::codeOf;
using TestHelpers::HostTest;

class TeamworkTest : public HostTest {
protected:
    void SetUp() override {
        host.teamwork().addMember(2, "Ana Pop");
        host.teamwork().addMember(3, "Ion Ionescu");
    }
    void share() {
        host.teamwork().setShared(true);
        host.teamwork().setServerReachable(true);
    }
};

TEST_F(TeamworkTest, soloProjectNeedsNoReservation) {
    EXPECT_FALSE(host.teamwork().isShared());
    EXPECT_FALSE(host.teamwork().isServerReachable());
    const Guid set = host.teamwork().lockableSet("ZoneCategories");
    EXPECT_FALSE(set.isNil());
    EXPECT_EQ(kOk, host.teamwork().reserveSet(set, nullptr));
    EXPECT_EQ(kErrRefused, host.teamwork().sendChanges(""));
    EXPECT_EQ(0u, host.teamwork().sendCount());
    EXPECT_TRUE(host.teamwork().lockableSet("NoSuchSet").isNil());
}

TEST_F(TeamworkTest, theProjectNameIsTheSharedProjects) {
    host.teamwork().setProjectName("PUZ Tractorul");
    EXPECT_EQ("", host.teamwork().projectName());   // a solo project has no Teamwork name
    share();
    EXPECT_EQ("PUZ Tractorul", host.teamwork().projectName());
    host.teamwork().setShared(false);
    EXPECT_EQ("", host.teamwork().projectName());
}

TEST_F(TeamworkTest, lockableSetStatusAndReservation) {
    share();
    const Guid layers = host.teamwork().lockableSet("LayerSettingsDialog");
    std::vector<std::int16_t> holders;
    EXPECT_EQ(LockStatus::Free, host.teamwork().status(layers, &holders));
    EXPECT_EQ(kOk, host.teamwork().reserveSet(layers, &holders));
    EXPECT_EQ(LockStatus::Editable, host.teamwork().status(layers, nullptr));
    EXPECT_EQ(kOk, host.teamwork().releaseSet(layers));

    host.teamwork().holdSet("ZoneCategories", {2, 3});
    const Guid zc = host.teamwork().lockableSet("ZoneCategories");
    EXPECT_EQ(LockStatus::HeldByOthers, host.teamwork().status(zc, &holders));
    EXPECT_EQ((std::vector<std::int16_t>{2, 3}), holders);
    EXPECT_EQ(kErrHeldByOther, host.teamwork().reserveSet(zc, &holders));
    EXPECT_EQ("Ana Pop", *host.teamwork().userName(2));
    EXPECT_EQ(kErrBadIndex, host.teamwork().userName(9).error());

    host.teamwork().setReserveRight("Surfaces", false);
    const Guid surfaces = host.teamwork().lockableSet("Surfaces");
    EXPECT_FALSE(host.teamwork().hasReserveRight(surfaces));
    EXPECT_EQ(kErrNoAccessRight, host.teamwork().reserveSet(surfaces, nullptr));

    host.teamwork().setSetAvailable("FillTypes", false);
    EXPECT_EQ(LockStatus::NotAvailable, host.teamwork().status(host.teamwork().lockableSet("FillTypes"), nullptr));
}

TEST_F(TeamworkTest, offlineRefusesReservationsAndSends) {
    share();
    host.teamwork().setServerReachable(false);
    EXPECT_TRUE(host.teamwork().isShared());
    EXPECT_FALSE(host.teamwork().isServerReachable());
    EXPECT_EQ(kErrTeamworkOffline, host.teamwork().reserveSet(host.teamwork().lockableSet("GeoLocation"), nullptr));
    EXPECT_EQ(kErrTeamworkOffline, host.teamwork().sendChanges(""));
    EXPECT_EQ(LockStatus::NotAvailable, host.teamwork().status(host.teamwork().lockableSet("GeoLocation"), nullptr));
}

TEST_F(TeamworkTest, elementsHeldByOthersCannotBeChanged) {
    const Guid mine = makeZone(0, 0), theirs = makeZone(20, 0), free = makeZone(40, 0);
    share();
    host.teamwork().holdElements(std::vector<Guid>{theirs}, 2);
    host.teamwork().holdElements(std::vector<Guid>{free}, 0);
    // mine was made before sharing: nobody owns it yet either.
    const Guid all[] = {mine, theirs, free};
    std::map<Guid, std::int16_t> conflicts;
    ASSERT_EQ(kOk, host.teamwork().reserveElements(all, &conflicts));
    EXPECT_EQ((std::map<Guid, std::int16_t>{{theirs, 2}}), conflicts);
    EXPECT_EQ(1, host.teamwork().ownerOf(mine));
    EXPECT_EQ(kOk, step([&] { return host.elements().setUserData(mine, UserData{1, 0x5757, 0, {1}}); }));
    EXPECT_EQ(kErrNotReserved, step([&] { return host.elements().setUserData(theirs, UserData{1, 0x5757, 0, {1}}); }));
    const Guid one[] = {theirs};
    EXPECT_EQ(kErrNotReserved, step([&] { return host.elements().remove(one); }));
    EXPECT_FALSE(host.elements().editable(theirs));
    // New elements belong to their maker.
    const Guid made = makeZone(60, 0);
    EXPECT_EQ(1, host.teamwork().ownerOf(made));
    ASSERT_EQ(kOk, host.teamwork().releaseElements(std::vector<Guid>{mine}));
    EXPECT_EQ(kErrNotReserved, step([&] { return host.elements().setUserData(mine, UserData{}); }));
    // Offline: nothing can be reserved, but releasing still works.
    host.teamwork().setServerReachable(false);
    EXPECT_EQ(kErrTeamworkOffline, host.teamwork().reserveElements(all, &conflicts));
    EXPECT_EQ(kOk, host.teamwork().releaseElements(std::vector<Guid>{made}));
}

TEST_F(TeamworkTest, attributeChangesNeedTheirSet) {
    share();
    Attribute layer;
    layer.type = AttributeType::Layer;
    layer.name = "QV · ZFPropusa";
    EXPECT_EQ(kErrNotReserved, step([&] { return host.attributes().create(layer); }));
    ASSERT_EQ(kOk, host.teamwork().reserveSet(host.teamwork().lockableSet("LayerSettingsDialog"), nullptr));
    EXPECT_EQ(kOk, step([&] { return host.attributes().create(layer); }));
    // Geo-location writes need "GeoLocation".
    auto geo = *host.project().geoLocation();
    geo.crsName = "EPSG:3844";
    EXPECT_EQ(kErrNotReserved, host.project().setGeoLocation(geo));
}

TEST_F(TeamworkTest, sendAndReceiveRaiseProjectEvents) {
    share();
    std::vector<std::uint32_t> events;
    host.notifications().catchProjectEvents(ProjectEvent::TeamworkSend | ProjectEvent::TeamworkReceive,
                                            [&](std::uint32_t b) {
                                                events.push_back(b);
                                                return kOk;
                                            });
    EXPECT_EQ(kOk, host.teamwork().sendChanges(""));
    EXPECT_EQ(kOk, host.teamwork().receiveChanges());
    host.loop().runPending();
    EXPECT_EQ(1u, host.teamwork().sendCount());
    EXPECT_EQ((std::vector<std::uint32_t>{ProjectEvent::TeamworkSend, ProjectEvent::TeamworkReceive}), events);
}

}  // namespace
}  // namespace QV::Host
