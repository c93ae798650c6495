// A process that dies in the middle of a journal batch must leave a file that holds the whole
// batch or none of it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/JournalTestUtil.hpp"

namespace QV::Store {
namespace {

using namespace JournalTest;

enum class Death { KilledMidBatch, ExitedMidBatch, KilledAfterCommit };

constexpr int kBatch = 200;
constexpr int kTrapAt = 150;  // the row whose insert kills the child

void dieNow(sqlite3_context* ctx, int, sqlite3_value**) {
    const int how = *static_cast<int*>(sqlite3_user_data(ctx));
    if (how == 0) ::raise(SIGKILL);
    ::_exit(3);
}

[[noreturn]] void childWrites(const std::filesystem::path& file, Death death) {
    static int how = 0;
    how = death == Death::ExitedMidBatch ? 1 : 0;
    Journal journal;
    if (!journal.open(file)) ::_exit(10);
    if (death != Death::KilledAfterCommit) {
        sqlite3* db = journal.connection()->native();
        if (sqlite3_create_function(db, "die_now", 0, SQLITE_UTF8, &how, dieNow, nullptr, nullptr) != SQLITE_OK)
            ::_exit(11);
        if (!journal.connection()->exec("CREATE TEMP TRIGGER trap AFTER INSERT ON qv_history WHEN NEW.kind = 'trap' "
                                        "BEGIN SELECT die_now(); END"))
            ::_exit(12);
    }
    std::vector<JournalRow> rows;
    for (int i = 0; i < kBatch; ++i)
        rows.push_back(row(static_cast<std::uint8_t>(i % 7), i, i == kTrapAt ? "trap" : "geometry",
                           std::vector<std::uint8_t>(4000, static_cast<std::uint8_t>(i))));
    if (!journal.appendBatch(rows)) ::_exit(13);
    ::raise(SIGKILL);  // committed; the connection is never closed
    ::_exit(14);
}

TEST(JournalCrashSafety, aKilledBatchIsAllOrNothing) {
    struct Case {
        const char* name;
        Death death;
        bool committed;
    } cases[] = {
        {"SIGKILL inside the batch", Death::KilledMidBatch, false},
        {"_exit inside the batch", Death::ExitedMidBatch, false},
        {"SIGKILL after COMMIT", Death::KilledAfterCommit, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenJournal j;
        j.appendAll({row(1, 1), row(2, 1)});
        j.journal.close();

        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) childWrites(j.file, c.death);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (c.death == Death::ExitedMidBatch) {
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_EQ(WEXITSTATUS(status), 3) << "the child did not reach the trap";
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
            ASSERT_EQ(WTERMSIG(status), SIGKILL);
        }

        ASSERT_TRUE(j.journal.open(j.file));
        EXPECT_EQ(textsOf(j.db(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        EXPECT_EQ(historyCount(j.db()), c.committed ? 2 + kBatch : 2);
        // The journal goes on working: the next row follows whatever the file kept.
        auto seq = j.journal.append(row(3, 1));
        ASSERT_TRUE(seq);
        EXPECT_EQ(*seq, historyCount(j.db()));
    }
}

}  // namespace
}  // namespace QV::Store
