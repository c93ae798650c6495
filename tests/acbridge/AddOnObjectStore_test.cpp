#include "acbridge/common/detail/AddOnObjectStoreImpl.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/Host.hpp"

namespace QV::AcBridge::detail {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

class AddOnObjectStoreTest : public ::testing::Test {
protected:
    Host::Host host;
    AddOnObjectStoreImpl store{host};

    void share() {
        host.teamwork().setShared(true);
        host.teamwork().setServerReachable(true);
        host.teamwork().addMember(2, "Ioana Pop");
    }
    Host::Guid plain(std::string_view name, std::string_view content) {
        return *host.addOnObjects().create(name, bytes(content));
    }
    // A unique object as it arrives from another member: present, contents not received yet.
    Host::Guid uniqueFromServer(std::string_view name) { return *host.addOnObjects().createUnique(name); }
    Bytes contentOf(const Host::Guid& id) { return host.addOnObjects().get(id)->content; }
    Host::Guid uniqueId(std::string_view name) { return *host.addOnObjects().findUnique(name); }
};

TEST_F(AddOnObjectStoreTest, missingAndEmptyObjectsAnswerTheirOwnErrors) {
    plain("Quorvia.Empty", "");
    host.teamwork().setShared(false);
    uniqueFromServer("Quorvia.EmptyUnique");
    struct Case {
        const char* what;
        Core::Result<Bytes> got;
        Core::ErrorCode code;
        const char* message;
        const char* where;
    } cases[] = {
        {"plain missing", store.read("Quorvia.None"), Core::ErrorCode::NotFound, "no such AddOnObject",
         "AddOnObjectStoreImpl::read"},
        {"plain empty", store.read("Quorvia.Empty"), Core::ErrorCode::NotFound, "AddOnObject exists but is EMPTY",
         "AddOnObjectStoreImpl::read/Empty"},
        {"unique missing", store.readUnique("Quorvia.None"), Core::ErrorCode::NotFound,
         "no such Unique AddOnObject", "AddOnObjectStoreImpl::readUnique"},
        // Not NotFound: a caller must not take it for missing and write fresh contents.
        {"unique empty", store.readUnique("Quorvia.EmptyUnique"), Core::ErrorCode::State,
         "Unique AddOnObject exists but is EMPTY (Teamwork: content not sent/received, or a write refused right "
         "after create)",
         "AddOnObjectStoreImpl::readUnique/Empty"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.got.has_value()) << c.what;
        EXPECT_EQ(c.code, c.got.error().code) << c.what;
        EXPECT_EQ(c.message, c.got.error().message) << c.what;
        EXPECT_EQ(c.where, c.got.error().where) << c.what;
        EXPECT_FALSE(c.got.error().nativeCode.has_value()) << c.what;
    }
}

TEST_F(AddOnObjectStoreTest, writeThenReadAndOverwriteKeepsOneObject) {
    ASSERT_TRUE(store.write("Quorvia.Journal", bytes("one")));
    ASSERT_TRUE(store.write("Quorvia.Journal", bytes("two")));
    EXPECT_EQ(bytes("two"), *store.read("Quorvia.Journal"));
    EXPECT_EQ(1u, host.addOnObjects().list()->size());
    ASSERT_TRUE(store.writeUnique("Quorvia.Project", bytes("pins")));
    EXPECT_EQ(bytes("pins"), *store.readUnique("Quorvia.Project"));
    // Plain and unique objects of one name are distinct.
    EXPECT_FALSE(store.read("Quorvia.Project"));
}

TEST_F(AddOnObjectStoreTest, removeDeletesPlainAndAcceptsMissing) {
    ASSERT_TRUE(store.write("Quorvia.A", bytes("x")));
    EXPECT_TRUE(store.remove("Quorvia.A"));
    EXPECT_EQ(Core::ErrorCode::NotFound, store.read("Quorvia.A").error().code);
    EXPECT_TRUE(store.remove("Quorvia.A"));
}

TEST_F(AddOnObjectStoreTest, hostFailuresCarryContextAndNativeCode) {
    ASSERT_TRUE(store.write("Quorvia.A", bytes("x")));
    struct Case {
        const char* op;
        std::function<Core::Error()> call;
        const char* where;
    } cases[] = {
        {"addOnObjects.find", [&] { return store.read("Quorvia.A").error(); }, "AddOnObjectStoreImpl::read/Find"},
        {"addOnObjects.get", [&] { return store.read("Quorvia.A").error(); }, "AddOnObjectStoreImpl::read/Content"},
        {"addOnObjects.setContent", [&] { return store.write("Quorvia.A", bytes("y")).error(); },
         "AddOnObjectStoreImpl::write/Store"},
        {"addOnObjects.create", [&] { return store.write("Quorvia.B", bytes("y")).error(); },
         "AddOnObjectStoreImpl::write/Store"},
        {"addOnObjects.remove", [&] { return store.remove("Quorvia.A").error(); },
         "AddOnObjectStoreImpl::remove/Delete"},
        {"addOnObjects.list", [&] { return store.listByPrefix("").error(); },
         "AddOnObjectStoreImpl::listByPrefix/List"},
        {"addOnObjects.createUnique", [&] { return store.writeUnique("Quorvia.U", bytes("y")).error(); },
         "AddOnObjectStoreImpl::writeUnique/Create"},
    };
    for (const auto& c : cases) {
        host.test().failNth(c.op, 1, Host::kErrGeneral);
        const Core::Error e = c.call();
        host.test().clearFaults();
        EXPECT_EQ(c.where, e.where) << c.op;
        EXPECT_EQ(Host::kErrGeneral, e.nativeCode.value_or(0)) << c.op;
    }
}

TEST_F(AddOnObjectStoreTest, listByPrefixKeepsNonEmptyNamesOfThePrefixInHostOrder) {
    plain("Quorvia.RLU.2", "b");
    plain("Quorvia.RLUD.1", "c");
    plain("Quorvia.RLU.1", "a");
    plain("Quorvia.RLU.empty", "");
    plain("Quorvia.Other", "d");
    auto rlu = store.listByPrefix("Quorvia.RLU.");
    ASSERT_TRUE(rlu);
    ASSERT_EQ(2u, rlu->size());
    EXPECT_EQ("Quorvia.RLU.2", (*rlu)[0].name);
    EXPECT_EQ(bytes("b"), (*rlu)[0].contents);
    EXPECT_EQ("Quorvia.RLU.1", (*rlu)[1].name);
    EXPECT_EQ(4u, store.listByPrefix("")->size());
}

TEST_F(AddOnObjectStoreTest, writeUniqueInSoloProjectReservesAndSendsNothing) {
    host.test().clearCalls();
    ASSERT_TRUE(store.writeUnique("Quorvia.Project", bytes("p")));
    EXPECT_EQ(0u, host.test().count("addOnObjects.reserve"));
    EXPECT_EQ(0u, host.test().count("addOnObjects.release"));
    EXPECT_EQ(0u, host.teamwork().sendCount());
}

TEST_F(AddOnObjectStoreTest, writeUniqueInTeamworkReservesSendsAndReleases) {
    share();
    ASSERT_TRUE(store.writeUnique("Quorvia.Project", bytes("p")));
    const auto id = uniqueId("Quorvia.Project");
    EXPECT_EQ(bytes("p"), contentOf(id));
    EXPECT_EQ(1u, host.teamwork().sendCount());
    EXPECT_EQ(0, *host.addOnObjects().owner(id));
}

TEST_F(AddOnObjectStoreTest, writeUniqueKeepsAReservationTheCallerAlreadyHeld) {
    share();
    ASSERT_TRUE(store.writeUnique("Quorvia.Project", bytes("p")));
    const std::string names[] = {"Quorvia.Project"};
    ASSERT_TRUE(store.reserve(names));
    ASSERT_TRUE(store.writeUnique("Quorvia.Project", bytes("q")));
    EXPECT_EQ(host.teamwork().currentUser(), *host.addOnObjects().owner(uniqueId("Quorvia.Project")));
    ASSERT_TRUE(store.release(names));
    EXPECT_EQ(0, *host.addOnObjects().owner(uniqueId("Quorvia.Project")));
}

TEST_F(AddOnObjectStoreTest, writeUniqueHeldByAnotherMemberNamesTheHolder) {
    share();
    ASSERT_TRUE(store.writeUnique("Quorvia.Project", bytes("theirs")));
    const auto id = uniqueId("Quorvia.Project");
    host.teamwork().holdObject(id, 2);
    auto r = store.writeUnique("Quorvia.Project", bytes("mine"));
    ASSERT_FALSE(r);
    EXPECT_EQ(Core::ErrorCode::TeamworkLocked, r.error().code);
    EXPECT_EQ("AddOnObject reserved by someone else (Teamwork)", r.error().message);
    EXPECT_EQ("AddOnObjectStoreImpl::writeUnique/Reserve", r.error().where);
    EXPECT_EQ("Ioana Pop", r.error().subiect);
    EXPECT_FALSE(r.error().nativeCode.has_value());
    EXPECT_EQ(bytes("theirs"), contentOf(id));
}

TEST_F(AddOnObjectStoreTest, failedWriteUniqueDeletesTheObjectItCreated) {
    share();
    struct Case {
        const char* op;
        const char* where;
    } cases[] = {
        {"addOnObjects.reserve", "AddOnObjectStoreImpl::writeUnique/Reserve"},
        {"addOnObjects.setContent", "AddOnObjectStoreImpl::writeUnique/Modify"},
    };
    for (const auto& c : cases) {
        host.test().failNth(c.op, 1, Host::kErrTeamworkOffline);
        auto r = store.writeUnique("Quorvia.New", bytes("x"));
        host.test().clearFaults();
        ASSERT_FALSE(r) << c.op;
        EXPECT_EQ(c.where, r.error().where) << c.op;
        EXPECT_TRUE(uniqueId("Quorvia.New").isNil()) << c.op;
    }
}

// The Teamwork data-loss fault: an object whose contents have not been received must not be
// overwritten by fresh contents.
TEST_F(AddOnObjectStoreTest, emptyUniqueObjectInTeamworkIsNeverOverwritten) {
    share();
    const auto id = uniqueFromServer("Quorvia.Project");
    auto read = store.readUnique("Quorvia.Project");
    ASSERT_FALSE(read);
    EXPECT_NE(Core::ErrorCode::NotFound, read.error().code);
    host.test().clearCalls();
    auto w = store.writeUnique("Quorvia.Project", bytes("fresh pins"));
    ASSERT_FALSE(w);
    EXPECT_EQ(Core::ErrorCode::State, w.error().code);
    EXPECT_EQ("AddOnObjectStoreImpl::writeUnique/Empty", w.error().where);
    EXPECT_TRUE(contentOf(id).empty());
    EXPECT_EQ(0u, host.test().count("addOnObjects.setContent"));
    EXPECT_EQ(id, uniqueId("Quorvia.Project"));
}

TEST_F(AddOnObjectStoreTest, emptyUniqueObjectOutsideTeamworkMayBeWritten) {
    uniqueFromServer("Quorvia.Project");
    ASSERT_TRUE(store.writeUnique("Quorvia.Project", bytes("p")));
    EXPECT_EQ(bytes("p"), *store.readUnique("Quorvia.Project"));
}

TEST_F(AddOnObjectStoreTest, reserveAndReleaseByName) {
    const std::string none[] = {"Quorvia.X", "Quorvia.Y"};
    EXPECT_TRUE(store.reserve(none));  // solo project
    share();
    EXPECT_TRUE(store.reserve(none));  // nothing found
    EXPECT_TRUE(store.release(none));
    ASSERT_TRUE(store.write("Quorvia.Plain", bytes("a")));
    ASSERT_TRUE(store.writeUnique("Quorvia.U1", bytes("b")));
    ASSERT_TRUE(store.writeUnique("Quorvia.U2", bytes("c")));
    host.teamwork().holdObject(uniqueId("Quorvia.U2"), 2);

    const std::string mine[] = {"Quorvia.Missing", "Quorvia.U1", "Quorvia.Plain"};
    ASSERT_TRUE(store.reserve(mine));
    EXPECT_EQ(host.teamwork().currentUser(), *host.addOnObjects().owner(uniqueId("Quorvia.U1")));
    const auto sends = host.teamwork().sendCount();
    ASSERT_TRUE(store.release(mine));
    EXPECT_EQ(sends + 1, host.teamwork().sendCount());
    EXPECT_EQ(0, *host.addOnObjects().owner(uniqueId("Quorvia.U1")));

    const std::string contested[] = {"Quorvia.U1", "Quorvia.U2"};
    auto r = store.reserve(contested);
    ASSERT_FALSE(r);
    EXPECT_EQ(Core::ErrorCode::TeamworkLocked, r.error().code);
    EXPECT_EQ("AddOnObjectStoreImpl::reserve", r.error().where);
    EXPECT_EQ("Ioana Pop", r.error().subiect);

    host.teamwork().setServerReachable(false);
    auto offline = store.reserve(mine);
    ASSERT_FALSE(offline);
    EXPECT_EQ(Host::kErrTeamworkOffline, offline.error().nativeCode.value_or(0));
    EXPECT_EQ("AddOnObjectStoreImpl::reserve", offline.error().where);
}

}  // namespace
}  // namespace QV::AcBridge::detail
