#include "api/AddOnObjects.hpp"

#include "HostFixture.hpp"
#include "support/TestSupport.hpp"

namespace QV::Host {
namespace {

using TestHelpers::HostTest;

using Bytes = std::vector<std::uint8_t>;

class AddOnObjectsTest : public HostTest {};

TEST_F(AddOnObjectsTest, plainObjectsByName) {
    EXPECT_TRUE(host.addOnObjects().find("Quorvia.Journal")->isNil());
    auto id = host.addOnObjects().create("Quorvia.Journal", Bytes{1, 2});
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(*id, *host.addOnObjects().find("Quorvia.Journal"));
    EXPECT_TRUE(host.addOnObjects().findUnique("Quorvia.Journal")->isNil());
    EXPECT_EQ(kErrNameUsed, host.addOnObjects().create("Quorvia.Journal", Bytes{}).error());
    EXPECT_EQ(kOk, host.addOnObjects().setContent(*id, Bytes{3}));
    EXPECT_EQ(Bytes{3}, host.addOnObjects().get(*id)->content);
    EXPECT_EQ(kOk, host.addOnObjects().remove(*id));
    EXPECT_EQ(kErrNoSuchObject, host.addOnObjects().get(*id).error());
}

TEST_F(AddOnObjectsTest, anEmptyUniqueObjectIsNotAMissingOne) {
    auto id = host.addOnObjects().createUnique("Quorvia.Project");
    ASSERT_TRUE(id.has_value());
    auto found = host.addOnObjects().findUnique("Quorvia.Project");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*id, *found);
    EXPECT_TRUE(host.addOnObjects().get(*id)->content.empty());
    EXPECT_TRUE(host.addOnObjects().findUnique("Quorvia.Other")->isNil());
    EXPECT_EQ(kErrNameUsed, host.addOnObjects().createUnique("Quorvia.Project").error());
}

TEST_F(AddOnObjectsTest, uniqueObjectsNeedAReservationWhenShared) {
    const Guid id = *host.addOnObjects().createUnique("Quorvia.Project");
    const Guid plain = *host.addOnObjects().create("Quorvia.Plain", Bytes{});
    host.teamwork().setShared(true);
    host.teamwork().addMember(2, "Ana Pop");
    EXPECT_EQ(kErrNotReserved, host.addOnObjects().setContent(id, Bytes{1}));
    EXPECT_EQ(kOk, host.addOnObjects().setContent(plain, Bytes{1}));  // plain objects are private

    host.teamwork().holdObject(id, 2);
    std::map<Guid, std::int16_t> conflicts;
    const Guid ids[] = {id};
    ASSERT_EQ(kOk, host.addOnObjects().reserve(ids, &conflicts));
    EXPECT_EQ((std::map<Guid, std::int16_t>{{id, 2}}), conflicts);
    EXPECT_EQ(2, *host.addOnObjects().owner(id));

    host.teamwork().holdObject(id, 0);
    ASSERT_EQ(kOk, host.addOnObjects().reserve(ids, &conflicts));
    EXPECT_TRUE(conflicts.empty());
    EXPECT_EQ(kOk, host.addOnObjects().setContent(id, Bytes{7}));
    EXPECT_EQ(kOk, host.addOnObjects().release(ids));
    EXPECT_EQ(0, *host.addOnObjects().owner(id));

    host.teamwork().setServerReachable(false);
    EXPECT_EQ(kErrTeamworkOffline, host.addOnObjects().reserve(ids, &conflicts));
}

TEST_F(AddOnObjectsTest, injectedWriteFailureChangesNothing) {
    const Guid id = *host.addOnObjects().create("Quorvia.Deliverable.Attachments", Bytes{1});
    host.test().failNth("addOnObjects.setContent", 2, kErrMemory);
    EXPECT_EQ(kOk, host.addOnObjects().setContent(id, Bytes{2}));
    EXPECT_EQ(kErrMemory, host.addOnObjects().setContent(id, Bytes{3}));
    EXPECT_EQ(Bytes{2}, host.addOnObjects().get(id)->content);
    EXPECT_EQ(kOk, host.addOnObjects().setContent(id, Bytes{4}));
}

// What the add-on keeps in its objects is part of the project: a change is unsaved until the next
// save, also when no undo step holds it; writing the same bytes again changes nothing.
TEST_F(AddOnObjectsTest, aChangeIsUnsavedUntilTheProjectIsSaved) {
    ::QV::Test::TempDir dir;
    ASSERT_EQ(kOk, host.project().saveAs(dir / "p.qvp"));
    Guid id;
    const std::function<Code()> changes[] = {
        [&] {
            auto made = host.addOnObjects().createUnique("Quorvia.Project");
            if (!made) return made.error();
            id = *made;
            return kOk;
        },
        [&] { return host.addOnObjects().setContent(id, Bytes{1, 2}); },
        [&] {
            auto made = host.addOnObjects().create("Quorvia.Journal", Bytes{3});
            return made ? kOk : made.error();
        },
        [&] { return host.addOnObjects().remove(*host.addOnObjects().find("Quorvia.Journal")); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(host.project().modified());
        ASSERT_EQ(kOk, changes[i]());
        EXPECT_TRUE(host.project().modified());
        ASSERT_EQ(kOk, host.project().save());
    }
    EXPECT_EQ(kOk, host.addOnObjects().setContent(id, Bytes{1, 2}));
    EXPECT_FALSE(host.project().modified());
    // Inside a step the step is the change, undone with it.
    ASSERT_EQ(kOk, step([&] { return host.addOnObjects().setContent(id, Bytes{9}); }));
    EXPECT_TRUE(host.project().modified());
    ASSERT_EQ(kOk, host.undo().undo());
    EXPECT_EQ((Bytes{1, 2}), host.addOnObjects().get(id)->content);
}

}  // namespace
}  // namespace QV::Host
