// A process killed in the middle of a store sync write must leave a file that holds the whole
// write or none of it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "store/StoreTestUtil.hpp"

namespace QV::Store {
namespace {

using namespace TestUtil;

const std::string kGuid = "0a1b2c3d-0000-4000-8000-0000000000c1";

enum class Death { KilledMidWrite, ExitedMidWrite, KilledAfterCommit };

// Called by a temporary trigger on qv_link, that is after the old feature was orphaned and the
// new one written, before the link row and the COMMIT.
void dieNow(sqlite3_context* ctx, int, sqlite3_value**) {
    const int how = *static_cast<int*>(sqlite3_user_data(ctx));
    if (how == 0) ::raise(SIGKILL);
    ::_exit(3);
}

// The child's whole life: open, arm the trap, write, die. Never returns.
[[noreturn]] void childWrites(const std::filesystem::path& folder, Death death) {
    static int how = 0;
    how = death == Death::ExitedMidWrite ? 1 : 0;
    WorkingStore store;
    if (!store.openDir(folder)) ::_exit(10);
    if (death != Death::KilledAfterCommit) {
        sqlite3* db = store.connection()->native();
        if (sqlite3_create_function(db, "die_now", 0, SQLITE_UTF8, &how, dieNow, nullptr, nullptr) != SQLITE_OK)
            ::_exit(11);
        if (!store.connection()->exec("CREATE TEMP TRIGGER trap BEFORE UPDATE ON qv_link BEGIN SELECT die_now(); END"))
            ::_exit(12);
    }
    if (!store.upsertFromSync(zone(2, 1, "L9"), kGuid, 2)) ::_exit(13);
    ::raise(SIGKILL);  // committed; the connection is never closed
    ::_exit(14);
}

TEST(StoreCrashSafety, aKilledSyncWriteIsAllOrNothing) {
    struct Case {
        const char* name;
        Death death;
        bool committed;
    } cases[] = {
        {"SIGKILL inside the transaction", Death::KilledMidWrite, false},
        {"_exit inside the transaction", Death::ExitedMidWrite, false},
        {"SIGKILL after COMMIT", Death::KilledAfterCommit, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QV::Test::TempDir dir;
        std::int64_t cursorBefore = 0;
        {
            WorkingStore store;
            ASSERT_TRUE(store.openDir(dir.path()));
            ASSERT_TRUE(store.upsertFromSync(zone(1, 1), kGuid, 1));
            cursorBefore = cursorOf(store);
        }

        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) childWrites(dir.path(), c.death);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (c.death == Death::ExitedMidWrite) {
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_EQ(WEXITSTATUS(status), 3) << "the child did not reach the trap";
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
            ASSERT_EQ(WTERMSIG(status), SIGKILL);
        }

        WorkingStore store;
        ASSERT_TRUE(store.openDir(dir.path()));
        SqliteDb& db = *store.connection();
        EXPECT_EQ(textOf(db, "PRAGMA integrity_check"), "ok");
        EXPECT_TRUE(textsOf(db, "PRAGMA foreign_key_check").empty());
        const std::string linked = textOf(db, "SELECT feature_uuid FROM qv_link WHERE ac_guid=?1", kGuid).value_or("");
        if (c.committed) {
            EXPECT_EQ(stateOf(db, uuidOf(1)), "orphaned");
            EXPECT_EQ(stateOf(db, uuidOf(2)), "active");
            EXPECT_EQ(linked, uuidOf(2).toString());
            EXPECT_GT(cursorOf(store), cursorBefore);
        } else {
            EXPECT_EQ(stateOf(db, uuidOf(1)), "active");
            EXPECT_EQ(stateOf(db, uuidOf(2)), std::nullopt);
            EXPECT_EQ(linked, uuidOf(1).toString());
            EXPECT_EQ(cursorOf(store), cursorBefore);
        }
    }
}

}  // namespace
}  // namespace QV::Store
