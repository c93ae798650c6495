// The flush: store rows, journal rows, change records, copies and what is kept when a write fails.

#include <gtest/gtest.h>

#include <fstream>

#include "SyncFixture.hpp"
#include "core/Dosare.hpp"
#include "store/SqliteDb.hpp"

namespace QV::Addon::Svc::SyncTest {
namespace {

using Cause = AcBridge::ElementEventCause;

class SyncFlush : public SyncFixture {
protected:
    std::int32_t zf = 0;
    void SetUp() override {
        SyncFixture::SetUp();
        zf = ownLayer("ZFPropusa");
    }
    std::string rowOf(const std::string& feature, const std::string& column) {
        return storeText("SELECT " + column + " FROM qv_features WHERE feature_uuid='" + feature + "'");
    }
    std::vector<std::string> kinds() {
        std::vector<std::string> out;
        for (const auto& r : journalRows()) out.push_back(r.kind + "/" + r.cause + "/" + std::to_string(r.gen));
        return out;
    }
    Host::Code changeOutline(const AcBridge::AcGuid& g, std::vector<Host::Coord> outline) {
        return step([&] {
            auto e = host.elements().get(hg(g));
            if (!e) return e.error();
            std::get<Host::ZoneData>(e->body).outline = Host::Outline::fromRings({std::move(outline)});
            return host.elements().change(*e);
        });
    }
    // Python with cbor2 and shapely on the payload the journal holds.
    std::string python(const std::string& script, const std::vector<std::uint8_t>& blob) {
        const auto file = data.path() / "blob.cbor";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(blob.data()), blob.size());
        const std::string py = ::QV::Test::systemPython();
        EXPECT_FALSE(py.empty()) << "python3 is a set-up fault";
        std::string out;
        const std::string cmd = py + " -c '" + script + "' " + file.string();
        EXPECT_EQ(0, ::QV::Test::runCommand(cmd, &out)) << cmd << "\n" << out;
        return out;
    }
};

TEST_F(SyncFlush, aZoneIsInsertedUpdatedLeftAloneAndOrphanedWithOneJournalRowEach) {
    const Core::Uuid feature = Core::Uuid::random();
    const auto g = zone(zf, rect(0, 0, 10, 10), feature);

    own(g, Cause::Created);
    const std::size_t steps = host.undo().history().size();
    settle();
    EXPECT_EQ(steps, host.undo().history().size()) << "no copy: the flush opens no undo step";
    EXPECT_EQ(feature.toString(), featureOf(g));
    EXPECT_EQ("1", rowOf(feature.toString(), "qv_gen"));
    EXPECT_EQ(1, flushedCalls);
    auto rows = journalRows();
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ("create", rows[0].kind);
    EXPECT_EQ("Adopt", rows[0].cause);
    EXPECT_TRUE(rows[0].old_blob.empty());
    EXPECT_FALSE(rows[0].new_blob.empty());
    EXPECT_EQ(20u, rows[0].ts.size());
    EXPECT_EQ('Z', rows[0].ts.back());
    using K = ValidationService::ChangeKind;
    EXPECT_EQ((ValidationService::ChangeSet{{"ZFPropusa", {feature}}}), validation.drainChanges());

    ASSERT_EQ(Host::kOk, changeOutline(g, rect(0, 0, 20, 10)));
    own(g, Cause::Changed);
    settle();
    EXPECT_EQ("2", rowOf(feature.toString(), "qv_gen"));

    own(g, Cause::Changed);  // nothing changed in the element
    settle();
    EXPECT_EQ("2", rowOf(feature.toString(), "qv_gen"));

    ASSERT_EQ(Host::kOk, step([&] {
                  const Host::Guid del[] = {hg(g)};
                  return host.elements().remove(del);
              }));
    own(g, Cause::Deleted);
    settle();
    EXPECT_EQ("orphaned", rowOf(feature.toString(), "state"));
    EXPECT_EQ((std::vector<std::string>{"create/Adopt/1", "geometry/Dirty/2", "orphan/Orphan/2"}), kinds());
    EXPECT_EQ(3, flushedCalls) << "the unchanged flush wrote no row";
    const auto s = sync->stats();
    EXPECT_EQ(1u, s.rowsInserted);
    EXPECT_EQ(1u, s.rowsUpdated);
    EXPECT_EQ(1u, s.entriesUnchanged);
    EXPECT_EQ(1u, s.rowsOrphanedGone);
    EXPECT_EQ(3u, s.journalRowsRecorded);
    (void)K::Created;

    // What the journal holds is what the row was: cbor2 reads it and shapely measures its area.
    const auto orphan = journalRows()[2];
    const std::string out = python(
        "import sys, cbor2, shapely.wkb\n"
        "d = cbor2.loads(open(sys.argv[1], \"rb\").read())\n"
        "print(sorted(d.keys()))\n"
        "print(d[\"layer\"], d[\"v\"], list(d[\"meta\"].keys()), d[\"meta\"][\"cause\"], d[\"meta\"][\"gen\"], len(d[\"meta\"][\"contentHash\"]))\n"
        "print(round(shapely.wkb.loads(bytes(d[\"geom\"])).area, 6))\n",
        orphan.old_blob);
    EXPECT_EQ("['attrs', 'calc', 'geom', 'layer', 'meta', 'v']\n"
              "ZFPropusa 1 ['cause', 'contentHash', 'gen'] Orphan 2 32\n"
              "200.0\n",
              out);
}

TEST_F(SyncFlush, theJournalAndTheStoreAreIntactForSqlite3) {
    const auto g = zone(zf, rect(0, 0, 10, 10), Core::Uuid::random());
    own(g, Cause::Created);
    settle();
    const auto folder = projectFolder();
    journal.close();
    store.close();
    for (const char* file : {"work.gpkg", "journal.sqlite"}) {
        std::string out;
        const std::string cmd = "sqlite3 '" + (folder / file).string() + "' 'PRAGMA integrity_check;'";
        ASSERT_EQ(0, ::QV::Test::runCommand(cmd, &out)) << cmd;
        EXPECT_EQ("ok\n", out) << file;
    }
    std::string version;
    ASSERT_EQ(0, ::QV::Test::runCommand("sqlite3 '" + (folder / "journal.sqlite").string() +
                                            "' 'PRAGMA user_version; SELECT count(*) FROM qv_history;'",
                                        &version));
    EXPECT_EQ("1\n1\n", version);
}

TEST_F(SyncFlush, aCopyGetsAnIdentityOfItsOwnInOneNamedStepInEitherLanguage) {
    const std::pair<int, std::string> languages[] = {{Limba::kEngleza, "Quorvia identity update"},
                                                      {Limba::kRomana, "Actualizare identitate Quorvia"}};
    ASSERT_TRUE(sync->startObservers(*services.observers).has_value());
    for (const auto& [language, stepName] : languages) {
        Limba::Seteaza(language);
        const Core::Uuid feature = Core::Uuid::random();
        const auto original = zone(zf, rect(0, 0, 10, 10), feature);
        own(original, Cause::Created);
        settle();
        Host::Guid copyGuid;
        ASSERT_EQ(Host::kOk, step([&] {
                      auto c = host.elements().copy(hg(original), {30, 0});
                      if (!c) return c.error();
                      copyGuid = *c;
                      return Host::kOk;
                  }));
        const auto copy = ac(copyGuid);
        settle();
        ASSERT_TRUE(identity(copy).has_value());
        EXPECT_NE(feature, identity(copy)->featureUuid) << stepName;
        EXPECT_EQ(feature, identity(original)->featureUuid);
        EXPECT_EQ(feature.toString(), featureOf(original)) << "the original keeps its row";
        EXPECT_EQ(identity(copy)->featureUuid.toString(), featureOf(copy));
        EXPECT_EQ(stepName, host.undo().undoNames().back());
    }
    EXPECT_EQ(2u, sync->stats().copiesGivenIdentity);
}

TEST_F(SyncFlush, aCopyReportedAsCreatedIsStillACopyButTheAttachScanKeepsMultiPartFeatures) {
    ASSERT_TRUE(sync->startObservers(*services.observers).has_value());
    const Core::Uuid feature = Core::Uuid::random();
    const auto original = zone(zf, rect(0, 0, 10, 10), feature);
    own(original, Cause::Created);
    settle();

    // A new element carrying the live original's user data, reported as created.
    const auto twin = zone(zf, rect(30, 0, 40, 10), feature);
    settle();
    ASSERT_TRUE(identity(twin).has_value());
    EXPECT_NE(feature, identity(twin)->featureUuid);
    EXPECT_EQ(feature.toString(), featureOf(original));
    EXPECT_EQ("active", rowOf(feature.toString(), "state"));
    EXPECT_EQ(identity(twin)->featureUuid.toString(), featureOf(twin));
    EXPECT_EQ(1u, sync->stats().copiesGivenIdentity);

    // Two parts of one feature found by the attach scan stay one feature.
    const Core::Uuid multi = Core::Uuid::random();
    sync->stopObservers();
    const auto partA = zone(zf, rect(0, 50, 10, 60), multi);
    const auto partB = zone(zf, rect(20, 50, 30, 60), multi);
    pump();  // their creation notices reach no coordinator
    ASSERT_TRUE(sync->startObservers(*services.observers).has_value());
    auto scanned = sync->attachScan();
    ASSERT_TRUE(scanned.has_value());
    EXPECT_EQ(4u, *scanned);
    settle();
    EXPECT_EQ(multi, identity(partA)->featureUuid);
    EXPECT_EQ(multi, identity(partB)->featureUuid);
    EXPECT_EQ(multi.toString(), featureOf(partA));
    EXPECT_EQ(multi.toString(), featureOf(partB));
    EXPECT_EQ(1u, sync->stats().copiesGivenIdentity);
}

TEST_F(SyncFlush, anElementWhoseRowFailsWaitsForTheNextFlushWhileTheOthersAreWritten) {
    const Core::Uuid good = Core::Uuid::random();
    const Core::Uuid bad = Core::Uuid::random();
    const auto a = zone(zf, rect(0, 0, 10, 10), good);
    const auto b = zone(zf, rect(20, 0, 30, 10), bad);
    ASSERT_TRUE(sync->openStores());
    ASSERT_TRUE(store.connection()
                    ->exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON qv_features WHEN NEW.feature_uuid='" +
                           bad.toString() + "' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .has_value());
    own(a, Cause::Created);
    own(b, Cause::Created);
    settle();
    EXPECT_EQ(good.toString(), featureOf(a));
    EXPECT_EQ("", featureOf(b));
    auto s = sync->stats();
    EXPECT_EQ(1u, s.rowsInserted) << "a failed write is not counted";
    EXPECT_GE(s.storeWriteErrors, 1u);
    EXPECT_EQ((std::vector<std::string>{"create/Adopt/1"}), kinds()) << "the journal covers committed rows only";

    ASSERT_TRUE(store.connection()->exec("DROP TRIGGER refuse").has_value());
    settle();
    EXPECT_EQ("", featureOf(b)) << "no retry loop: it waits for the next flush";
    own(a, Cause::Changed);
    settle();
    EXPECT_EQ(bad.toString(), featureOf(b));
    EXPECT_EQ(2u, sync->stats().rowsInserted);
}

TEST_F(SyncFlush, aFailedCommitKeepsTheWholeBatchForTheNextFlushAndJournalsNothing) {
    const auto a = zone(zf, rect(0, 0, 10, 10), Core::Uuid::random());
    const auto b = zone(zf, rect(20, 0, 30, 10), Core::Uuid::random());
    ASSERT_TRUE(sync->openStores());
    // A broken reference checked only at COMMIT: the commit fails after every element's savepoint
    // was released.
    ASSERT_TRUE(store.connection()
                    ->exec("PRAGMA defer_foreign_keys=ON;"
                           "CREATE TEMP TRIGGER dangling AFTER INSERT ON qv_link BEGIN"
                           " INSERT INTO qv_link(ac_guid, feature_uuid, ud_generation, last_flush_gen)"
                           " VALUES('dangling-' || NEW.ac_guid, 'no-such-feature', 0, 0); END")
                    .has_value());
    own(a, Cause::Created);
    own(b, Cause::Created);
    settle();
    EXPECT_EQ("", featureOf(a));
    EXPECT_EQ("", featureOf(b));
    EXPECT_EQ(0u, sync->stats().rowsInserted);
    EXPECT_TRUE(journalRows().empty());
    EXPECT_EQ(0, flushedCalls);

    ASSERT_TRUE(store.connection()->exec("DROP TRIGGER dangling").has_value());
    sync->setForceFlush();
    ASSERT_TRUE(sync->flushNow().has_value());
    EXPECT_NE("", featureOf(a));
    EXPECT_NE("", featureOf(b));
    EXPECT_EQ(2u, journalRows().size());
}

TEST_F(SyncFlush, aCopyWhoseIdentityCannotBeGivenWaitsForTheNextFlush) {
    const std::pair<const char*, const char*> faults[] = {{"the identity step is refused", "undo.run"},
                                                         {"the copy's identity cannot be written", "elements.setUserData"}};
    ASSERT_TRUE(sync->startObservers(*services.observers).has_value());
    double x = 0;
    for (const auto& [what, op] : faults) {
        SCOPED_TRACE(what);
        const Core::Uuid feature = Core::Uuid::random();
        const auto original = zone(zf, rect(x, 0, x + 10, 10), feature);
        own(original, Cause::Created);
        settle();
        Host::Guid copyGuid;
        ASSERT_EQ(Host::kOk, step([&] {
                      auto c = host.elements().copy(hg(original), {0, 30});
                      copyGuid = *c;
                      return Host::kOk;
                  }));
        x += 50;
        host.test().failNth(op, 1, Host::kErrRefused);
        settle();
        host.test().clearFaults();
        const auto copy = ac(copyGuid);
        EXPECT_EQ(feature, identity(copy)->featureUuid);
        EXPECT_EQ("", featureOf(copy));
        EXPECT_EQ(feature.toString(), featureOf(original)) << "the original's row is untouched";

        own(original, Cause::Changed);
        settle();
        EXPECT_NE(feature, identity(copy)->featureUuid);
        EXPECT_EQ(identity(copy)->featureUuid.toString(), featureOf(copy));
        EXPECT_EQ(feature.toString(), featureOf(original));
    }
}

// A journal that cannot take the rows loses none: they were committed with the store rows, in
// the store, and move to the journal once it can take them, exactly once.
TEST_F(SyncFlush, aFailingJournalKeepsTheRowsInTheStoreUntilTheJournalTakesThemOnce) {
    const auto a = zone(zf, rect(0, 0, 10, 10), Core::Uuid::random());
    const auto b = zone(zf, rect(20, 0, 30, 10), Core::Uuid::random());
    ASSERT_TRUE(sync->openStores());
    const auto projectGuid = sync->cachedPins();
    ASSERT_TRUE(projectGuid.has_value());
    journalService.close();
    own(a, Cause::Created);
    own(b, Cause::Created);
    settle();
    EXPECT_EQ(2u, sync->stats().rowsInserted);
    EXPECT_EQ(1u, sync->stats().journalFailures);
    const std::string log = ::QV::Test::readText(Dosare::FisierulDeLog());
    EXPECT_NE(std::string::npos, log.find("WARN SyncCoordinator::flushNow durable journal not open"));
    EXPECT_EQ("2", storeText("SELECT count(*) FROM qv_journal_outbox"));

    // A journal whose file refuses the write keeps nothing either.
    ASSERT_TRUE(journalService.ensureOpen(*projectGuid).has_value());
    ASSERT_TRUE(journal.connection()
                    ->exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON qv_history BEGIN SELECT RAISE(ABORT, 'disk'); END")
                    .has_value());
    ASSERT_EQ(Host::kOk, changeOutline(a, rect(0, 0, 15, 10)));
    own(a, Cause::Changed);
    settle();
    EXPECT_EQ(2u, sync->stats().journalFailures);
    EXPECT_TRUE(journalRows().empty());
    EXPECT_EQ("3", storeText("SELECT count(*) FROM qv_journal_outbox"));

    // The stores opened again (a new session): the rows go, in the order they were committed.
    ASSERT_TRUE(journal.connection()->exec("DROP TRIGGER refuse").has_value());
    sync->onProjectEvent(AcBridge::ProjectEvent::Closed);
    ASSERT_TRUE(sync->openStores());
    EXPECT_EQ((std::vector<std::string>{"create/Adopt/1", "create/Adopt/1", "geometry/Dirty/2"}), kinds());
    EXPECT_EQ("0", storeText("SELECT count(*) FROM qv_journal_outbox"));
    EXPECT_EQ(3u, sync->stats().journalRowsRecorded);
    sync->deliverJournalOutbox();
    EXPECT_EQ(3u, journalRows().size()) << "delivered once";
}

// The journal and the change records carry the generation the store wrote: a feature that comes
// back after it was orphaned continues above its old generation, never at 1 again.
TEST_F(SyncFlush, aFeatureThatComesBackIsJournalledAtTheGenerationTheStoreWrote) {
    const Core::Uuid feature = Core::Uuid::random();
    const auto g = zone(zf, rect(0, 0, 10, 10), feature);
    own(g, Cause::Created);
    settle();
    ASSERT_EQ(Host::kOk, step([&] {
                  const Host::Guid del[] = {hg(g)};
                  return host.elements().remove(del);
              }));
    own(g, Cause::Deleted);
    settle();
    ASSERT_EQ("orphaned", rowOf(feature.toString(), "state"));
    ASSERT_EQ(Host::kOk, host.undo().undo());
    hostEvent(g, Cause::UndoneOrRedone);
    settle();
    EXPECT_EQ("active", rowOf(feature.toString(), "state"));
    EXPECT_EQ("2", rowOf(feature.toString(), "qv_gen"));
    EXPECT_EQ((std::vector<std::string>{"create/Adopt/1", "orphan/Orphan/1", "create/Dirty/2"}), kinds());
    const std::string out = python(
        "import sys, cbor2\n"
        "print(cbor2.loads(open(sys.argv[1], \"rb\").read())[\"meta\"][\"gen\"])\n",
        journalRows()[2].new_blob);
    EXPECT_EQ("2\n", out);
    EXPECT_EQ(1, modelChangedCalls);
}

TEST_F(SyncFlush, aReclassificationAndALostIdentityAreJournalledForWhatTheyAre) {
    const Core::Uuid feature = Core::Uuid::random();
    const auto g = zone(zf, rect(0, 0, 10, 10), feature);
    own(g, Cause::Created);
    settle();
    validation.setNeedFullRun(false);

    // Onto another template layer: a classification change, which asks for a full revalidation.
    const auto other = ownLayer("ZFExistenta");
    ASSERT_EQ(Host::kOk, step([&] {
                  auto e = host.elements().get(hg(g));
                  e->layer = other;
                  return host.elements().change(*e);
              }));
    own(g, Cause::Reclassified);
    settle();
    EXPECT_TRUE(validation.needFullRun());
    EXPECT_EQ("2", rowOf(feature.toString(), "qv_gen"));

    // The element stays but its identity goes: its feature is orphaned.
    ASSERT_EQ(Host::kOk, step([&] { return host.elements().removeUserData(hg(g)); }));
    own(g, Cause::Changed);
    settle();
    EXPECT_EQ("orphaned", rowOf(feature.toString(), "state"));
    EXPECT_EQ("", featureOf(g));
    EXPECT_EQ((std::vector<std::string>{"create/Adopt/1", "classification/Reclassify/2", "orphan/Dirty/2"}), kinds());
    EXPECT_EQ(1u, sync->stats().rowsOrphanedIdentityLost);
}

// Only the host's "no such element" means an element is gone. A read the host refuses for any
// other reason keeps the row and its link; the entry is read again at the next flush.
TEST_F(SyncFlush, aRefusedReadKeepsTheRowAndTheNextFlushReadsAgain) {
    const std::pair<const char*, Host::Code> refusals[] = {
        {"a busy host", Host::kErrGeneral},
        {"a refusal", Host::kErrRefused},
        {"an element reserved by a colleague", Host::kErrNotReserved},
        {"a locked layer", Host::kErrLayerLocked},
    };
    double x = 0;
    for (const auto& [what, code] : refusals) {
        SCOPED_TRACE(what);
        const Core::Uuid feature = Core::Uuid::random();
        const auto g = zone(zf, rect(x, 0, x + 10, 10), feature);
        own(g, Cause::Created);
        settle();
        ASSERT_EQ(feature.toString(), featureOf(g));
        const auto before = journalRows().size();

        ASSERT_EQ(Host::kOk, changeOutline(g, rect(x, 0, x + 20, 10)));
        host.test().failNth("elements.get", 1, code);
        own(g, Cause::Changed);
        settle();
        host.test().clearFaults();
        EXPECT_EQ("active", rowOf(feature.toString(), "state"));
        EXPECT_EQ(feature.toString(), featureOf(g)) << "the link stays";
        EXPECT_EQ("1", rowOf(feature.toString(), "qv_gen"));
        EXPECT_EQ(before, journalRows().size()) << "nothing journalled for a refused read";

        sync->setForceFlush();
        ASSERT_TRUE(sync->flushNow().has_value());
        EXPECT_EQ("2", rowOf(feature.toString(), "qv_gen")) << "the kept entry is read again";
        EXPECT_EQ("geometry", journalRows().back().kind);
        x += 50;
    }
    EXPECT_EQ(0u, sync->stats().rowsOrphanedGone);

    // The host's "no such element" for a change notice: the element is gone, its row orphaned.
    const Core::Uuid feature = Core::Uuid::random();
    const auto g = zone(zf, rect(x, 0, x + 10, 10), feature);
    own(g, Cause::Created);
    settle();
    ASSERT_EQ(Host::kOk, step([&] {
                  const Host::Guid del[] = {hg(g)};
                  return host.elements().remove(del);
              }));
    own(g, Cause::Changed);
    settle();
    EXPECT_EQ("orphaned", rowOf(feature.toString(), "state"));
    EXPECT_EQ(1u, sync->stats().rowsOrphanedGone);
}

TEST_F(SyncFlush, contextElementsNeverReachTheStore) {
    const auto contextLayer = layer(AcBridge::NumeStratContext("parcele"));
    const auto g = zone(contextLayer, rect(0, 0, 10, 10), Core::Uuid::random());
    own(g, Cause::Changed);
    settle();
    EXPECT_EQ("", featureOf(g));
    EXPECT_EQ(0u, sync->stats().rowsInserted);
    EXPECT_EQ(0u, sync->stats().readErrors);
}

}  // namespace
}  // namespace QV::Addon::Svc::SyncTest
