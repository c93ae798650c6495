#include "addon/features/JournalService.hpp"

#include <gtest/gtest.h>

#include "acbridge/common/detail/AddOnObjectStoreImpl.hpp"
#include "api/Host.hpp"
#include "store/Journal.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Svc {
namespace {

Store::JournalRow row(const std::string& uuid, std::int64_t gen) {
    Store::JournalRow r;
    r.uuid = uuid;
    r.gen = gen;
    r.kind = "create";
    r.new_blob = {0xA0};
    r.author = R"({"display":"t","tw":null,"machine":""})";
    r.ts = "2026-01-02T03:04:05Z";
    r.cause = "Adopt";
    return r;
}

class JournalServiceTest : public ::testing::Test {
protected:
    ::QV::Test::TempDir data;
    ::QV::Test::ScopedEnv root{"QV_DATA_ROOT", data.path().string()};
    Host::Host host;
    AcBridge::detail::AddOnObjectStoreImpl objects{host};
    Store::Journal journal;
    JournalService service{journal, objects};
    const Core::Uuid project = *Core::Uuid::parse("0a1b2c3d-0000-4000-8000-000000000001");
    const std::string feature = "0a1b2c3d-0000-4000-8000-0000000000f1";

    std::size_t journalObjectWrites() {
        std::size_t n = 0;
        for (const auto& c : host.test().calls())
            if (c.op.starts_with("addOnObjects.") && c.detail.find("Quorvia.Journal") != std::string::npos &&
                (c.op.find("setContent") != std::string::npos || c.op.find("createUnique") != std::string::npos))
                ++n;
        return n;
    }
};

TEST_F(JournalServiceTest, everyOperationRefusesAClosedJournalNamingItself) {
    struct Case {
        const char* where;
        std::function<Core::Status()> call;
        const char* ending;
    };
    const std::vector<Store::JournalRow> rows{row(feature, 1)};
    const Case cases[] = {
        {"JournalService::record", [&] { return service.record(rows[0]); }, "before record"},
        {"JournalService::recordBatch", [&] { return service.recordBatch(rows); }, "before recordBatch"},
        {"JournalService::checkpointOnPreSave", [&] { return service.checkpointOnPreSave(); }, "before checkpoint"},
        {"JournalService::restoreFromCheckpoint", [&] { return service.restoreFromCheckpoint(); }, "before restore"},
    };
    for (const auto& c : cases) {
        auto r = c.call();
        ASSERT_FALSE(r.has_value()) << c.where;
        EXPECT_EQ(2, r.error().codeNumber()) << c.where;
        EXPECT_EQ(c.where, r.error().where);
        EXPECT_EQ(std::string("durable journal not open \xE2\x80\x94 call ensureOpen(projectGuid) ") + c.ending,
                  r.error().message);
    }
    EXPECT_FALSE(service.isOpen());
    EXPECT_FALSE(std::filesystem::exists(data.path() / "Quorvia" / "projects"));
}

TEST_F(JournalServiceTest, opensOnceInTheProjectFolderAndBindsTheProject) {
    ASSERT_TRUE(service.ensureOpen(project).has_value());
    auto* first = journal.connection()->native();
    ASSERT_TRUE(service.ensureOpen(project).has_value());
    EXPECT_EQ(first, journal.connection()->native());
    EXPECT_EQ(data.path() / "Quorvia" / "projects" / project.toString() / "journal.sqlite", journal.path());
    EXPECT_EQ(project.toString(), *journal.meta("project_guid"));
    service.close();
    EXPECT_FALSE(service.isOpen());
    service.close();  // closing twice is harmless
}

TEST_F(JournalServiceTest, checkpointWritesOnlyWhatIsNewAndRestoresOnAnEmptyDataRoot) {
    ASSERT_TRUE(service.ensureOpen(project).has_value());
    ASSERT_TRUE(service.record(row(feature, 1)).has_value());
    const std::vector<Store::JournalRow> batch{row(feature, 2), row(feature, 3)};
    ASSERT_TRUE(service.recordBatch(batch).has_value());

    ASSERT_TRUE(service.checkpointOnPreSave().has_value());
    const std::size_t writes = journalObjectWrites();
    EXPECT_GE(writes, 1u);
    ASSERT_TRUE(objects.readUnique("Quorvia.Journal").has_value());

    const auto written = objects.readUnique("Quorvia.Journal");
    host.test().clearCalls();
    ASSERT_TRUE(service.checkpointOnPreSave().has_value());
    EXPECT_EQ(0u, journalObjectWrites()) << "nothing new: the object is not touched";
    EXPECT_EQ(*written, *objects.readUnique("Quorvia.Journal"));

    // The same project on a fresh data root: the checkpoint brings the rows back.
    service.close();
    ::QV::Test::TempDir other;
    ::QV::Test::ScopedEnv otherRoot{"QV_DATA_ROOT", other.path().string()};
    ASSERT_TRUE(service.ensureOpen(project).has_value());
    ASSERT_TRUE(service.restoreFromCheckpoint().has_value());
    auto rows = service.readByUuid(*Core::Uuid::parse(feature), {0, 0});
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(3u, rows->size());
    EXPECT_EQ(1, (*rows)[0].gen);
    EXPECT_EQ(3, (*rows)[2].gen);
}

TEST_F(JournalServiceTest, restoreWithoutACheckpointSucceeds) {
    ASSERT_TRUE(service.ensureOpen(project).has_value());
    EXPECT_TRUE(service.restoreFromCheckpoint().has_value());
}

TEST_F(JournalServiceTest, aCheckpointHeldByAColleagueStaysUnconfirmedAndIsWrittenLater) {
    ASSERT_TRUE(service.ensureOpen(project).has_value());
    ASSERT_TRUE(service.record(row(feature, 1)).has_value());
    ASSERT_TRUE(service.checkpointOnPreSave().has_value());
    const auto before = *objects.readUnique("Quorvia.Journal");

    host.teamwork().setShared(true);
    host.teamwork().setServerReachable(true);
    host.teamwork().addMember(2, "Ioana Pop");
    const auto id = host.addOnObjects().findUnique("Quorvia.Journal");
    ASSERT_TRUE(id.has_value());
    host.teamwork().holdObject(*id, 2);

    ASSERT_TRUE(service.record(row(feature, 2)).has_value());
    auto refused = service.checkpointOnPreSave();
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(before, *objects.readUnique("Quorvia.Journal"));

    host.teamwork().holdObject(*id, 0);
    ASSERT_TRUE(service.checkpointOnPreSave().has_value()) << Core::describe(refused.error());
    EXPECT_NE(before, *objects.readUnique("Quorvia.Journal"));
}

}  // namespace
}  // namespace QV::Addon::Svc
