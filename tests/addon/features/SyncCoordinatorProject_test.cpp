// Project events, observers, the per-project stores and the journal's checkpoint.

#include <gtest/gtest.h>

#include "SyncFixture.hpp"
#include "core/Dosare.hpp"
#include "store/ProjectRecords.hpp"

namespace QV::Addon::Svc::SyncTest {
namespace {

using Cause = AcBridge::ElementEventCause;
using Event = AcBridge::ProjectEvent;

class SyncProject : public SyncFixture {
protected:
    std::int32_t zf = 0;
    void SetUp() override {
        SyncFixture::SetUp();
        zf = ownLayer("ZFPropusa");
    }
};

TEST_F(SyncProject, theAttachScanNeedsStartedObservers) {
    auto r = sync->attachScan();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(20, r.error().codeNumber());
    EXPECT_EQ("observers not started", r.error().message);
    EXPECT_EQ("SyncCoordinator::attachScan", r.error().where);

    ASSERT_TRUE(sync->startObservers(*services.observers).has_value());
    EXPECT_TRUE(sync->stats().observersStarted);
    sync->stopObservers();
    EXPECT_FALSE(sync->stats().observersStarted);
    EXPECT_FALSE(sync->attachScan().has_value());
}

TEST_F(SyncProject, closingAProjectDropsWhatWasPendingForIt) {
    const Core::Uuid feature = Core::Uuid::random();
    const auto g = zone(zf, rect(0, 0, 10, 10), feature);
    own(g, Cause::Created);
    settle();
    ASSERT_EQ(feature.toString(), featureOf(g));

    // An "Orphan" left by one project must not orphan the same GUID's row in the next one.
    hostEvent(g, Cause::Deleted);
    own(g, Cause::Changed);
    sync->onProjectEvent(Event::Closed);
    EXPECT_TRUE(sync->ownChangeList().empty());
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(journal.isOpen());
    settle();
    ASSERT_TRUE(sync->openStores());
    EXPECT_EQ("active", storeText("SELECT state FROM qv_features WHERE feature_uuid='" + feature.toString() + "'"));
    EXPECT_EQ(0u, sync->stats().rowsOrphanedGone);
    EXPECT_EQ(0u, sync->stats().requeueRuns);
}

TEST_F(SyncProject, unreadablePinsOpenNoStoreUntilTheyCanBeRead) {
    const std::uint8_t garbage[] = {0xFF, 0x00, 0x13};
    ASSERT_TRUE(services.addOnObjects->writeUnique(Core::Model::kProjectPinsObject, garbage).has_value());
    EXPECT_FALSE(sync->cachedPins().has_value());
    EXPECT_FALSE(sync->openStores());
    sync->restoreJournalOnOpen();
    EXPECT_FALSE(std::filesystem::exists(Dosare::Radacina() / "projects"));

    ASSERT_TRUE(project.savePins(Core::Model::ProjectPins{}).has_value());
    EXPECT_TRUE(sync->openStores()) << "the next call asks again";
    const auto guid = sync->cachedPins();
    ASSERT_TRUE(guid.has_value());
    EXPECT_EQ(Dosare::Proiect(*guid) / "work.gpkg", store.databasePath());
}

TEST_F(SyncProject, anOpenedProjectIsScannedRestoredAndFlushedInThatOrder) {
    ASSERT_TRUE(sync->startObservers(*services.observers).has_value());
    const auto g = zone(zf, rect(0, 0, 10, 10), Core::Uuid::random());
    settle();
    const auto guid = sync->cachedPins();
    ASSERT_TRUE(guid.has_value());
    ASSERT_EQ(1u, journalRows().size());

    // Before a save the journal goes into the project; a second pre-save with nothing new
    // leaves the object alone.
    sync->onProjectEvent(Event::AboutToSave);
    const auto checkpoint = services.addOnObjects->readUnique("Quorvia.Journal");
    ASSERT_TRUE(checkpoint.has_value());
    sync->onProjectEvent(Event::AboutToSave);
    EXPECT_EQ(*checkpoint, *services.addOnObjects->readUnique("Quorvia.Journal"));

    // The same project on an empty data root: open, then the scan, the restore and the flush.
    const auto before = journalRows();
    ::QV::Test::TempDir other;
    ::QV::Test::ScopedEnv otherRoot{"QV_DATA_ROOT", other.path().string()};
    sync->onProjectEvent(Event::Opened);
    EXPECT_GE(host.loop().pending(), 3u) << "scan, restore and observer posted";
    pump(3);
    ASSERT_TRUE(journal.isOpen()) << "restored before the first flush";
    EXPECT_EQ(before, journalRows());
    settle();
    const auto after = journalRows();
    ASSERT_EQ(2u, after.size()) << "the fresh store's row is journalled after the restored one";
    EXPECT_EQ(before[0], after[0]);
    EXPECT_EQ("create", after[1].kind);
    EXPECT_EQ((std::vector<Event>{Event::Opened}), observed);
    EXPECT_EQ(featureOf(g), identity(g)->featureUuid.toString());

    // A second start on the same data root adds nothing.
    sync->onProjectEvent(Event::Opened);
    settle();
    EXPECT_EQ(after, journalRows());
}

// A feature made of two elements keeps both parts: the store holds one multi-polygon of both,
// through a flush of each, a change of one part, a restart of the stores and a start on an empty
// data root from the journal's checkpoint and the attach scan; each flush journals the feature once.
TEST_F(SyncProject, aFeatureOfTwoElementsKeepsBothPartsThroughFlushRestartAndRestore) {
    ASSERT_TRUE(sync->startObservers(*services.observers).has_value());
    const Core::Uuid feature = Core::Uuid::random();
    const std::string uuid = feature.toString();
    const auto partA = zone(zf, rect(0, 0, 10, 10), feature);
    const auto partB = zone(zf, rect(20, 0, 30, 10), feature);
    settle();
    // What the store holds, read by shapely from the row's GeoPackage blob.
    const auto whole = [&] {
        const std::string hex = storeText("SELECT hex(geom) FROM qv_features WHERE feature_uuid='" + uuid + "'");
        std::string out;
        const std::string py = ::QV::Test::systemPython();
        EXPECT_FALSE(py.empty()) << "python3 is a set-up fault";
        EXPECT_EQ(0, ::QV::Test::runCommand(py + " -c 'import sys, shapely.wkb; g = shapely.wkb.loads(bytes.fromhex(sys.argv[1])[40:]);"
                                                 " print(g.geom_type, len(getattr(g, \"geoms\", [g])), round(g.area, 3))' " + hex,
                                             &out));
        return out;
    };
    const auto rowsOfFeature = [&] {
        std::vector<std::string> out;
        for (const auto& r : journalRows())
            if (r.uuid == uuid) out.push_back(r.kind + "/" + std::to_string(r.gen));
        return out;
    };
    EXPECT_EQ(uuid, featureOf(partA));
    EXPECT_EQ(uuid, featureOf(partB));
    EXPECT_EQ("MultiPolygon 2 200.0\n", whole());
    const std::string created = storeText("SELECT qv_gen FROM qv_features WHERE feature_uuid='" + uuid + "'");
    EXPECT_EQ((std::vector<std::string>{"create/" + created}), rowsOfFeature()) << "one row for the feature";

    // One part grows: the other stays.
    ASSERT_EQ(Host::kOk, step([&] {
                  auto e = host.elements().get(hg(partA));
                  std::get<Host::ZoneData>(e->body).outline = Host::Outline::fromRings({rect(0, 0, 15, 10)});
                  return host.elements().change(*e);
              }));
    settle();
    EXPECT_EQ("MultiPolygon 2 250.0\n", whole());
    EXPECT_EQ(2u, rowsOfFeature().size());
    EXPECT_EQ("geometry", journalRows().back().kind);
    own(partB, Cause::Changed);  // nothing changed in it
    settle();
    EXPECT_EQ(2u, rowsOfFeature().size()) << "an unchanged part writes nothing";

    // The stores closed and opened again; a flush of one part still knows the other.
    sync->onProjectEvent(Event::Closed);
    ASSERT_TRUE(sync->openStores());
    own(partB, Cause::Changed);
    settle();
    EXPECT_EQ("MultiPolygon 2 250.0\n", whole());
    EXPECT_EQ(2u, rowsOfFeature().size());

    // The project on an empty data root: the checkpoint restores the journal, the scan the store.
    sync->onProjectEvent(Event::AboutToSave);
    const auto before = journalRows();
    ::QV::Test::TempDir other;
    ::QV::Test::ScopedEnv otherRoot{"QV_DATA_ROOT", other.path().string()};
    sync->onProjectEvent(Event::Opened);
    settle();
    ASSERT_TRUE(store.isOpen());
    EXPECT_EQ("MultiPolygon 2 250.0\n", whole());
    const auto after = journalRows();
    ASSERT_EQ(before.size() + 1, after.size()) << "the restored rows, then one create of the feature";
    EXPECT_EQ("create", after.back().kind);
    EXPECT_EQ(uuid, after.back().uuid);

    // One part removed: the feature is the other one, a change of its own; the last one orphans it.
    ASSERT_EQ(Host::kOk, step([&] {
                  const Host::Guid del[] = {hg(partA)};
                  return host.elements().remove(del);
              }));
    settle();
    EXPECT_EQ("Polygon 1 100.0\n", whole());
    EXPECT_EQ("active", storeText("SELECT state FROM qv_features WHERE feature_uuid='" + uuid + "'"));
    EXPECT_EQ("geometry", journalRows().back().kind);
}

TEST_F(SyncProject, aPreSaveWithTheJournalClosedDoesNothingAndAFailingOneOnlyWarns) {
    sync->onProjectEvent(Event::AboutToSave);
    EXPECT_FALSE(services.addOnObjects->readUnique("Quorvia.Journal").has_value());

    const auto g = zone(zf, rect(0, 0, 10, 10), Core::Uuid::random());
    own(g, Cause::Created);
    settle();
    host.test().failAlways("addOnObjects.createUnique", Host::kErrRefused);
    sync->onProjectEvent(Event::AboutToSave);
    host.test().clearFaults();
    EXPECT_NE(std::string::npos,
              ::QV::Test::readText(Dosare::FisierulDeLog()).find("WARN SyncCoordinator::checkpointJournalOnPreSave"));
}

}  // namespace
}  // namespace QV::Addon::Svc::SyncTest
