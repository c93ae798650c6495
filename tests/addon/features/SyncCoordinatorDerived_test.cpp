// Data derived after a flush: spatial membership on the worker pool, plan areas, type resolvers,
// the live roll-up and the world-coordinate refresh.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "SyncFixture.hpp"
#include "core/geos/GeosLibrary.hpp"

namespace QV::Addon::Svc::SyncTest {
namespace {

using Cause = AcBridge::ElementEventCause;

class SyncDerived : public SyncFixture {
protected:
    void SetUp() override {
        SyncFixture::SetUp();
        ASSERT_TRUE(Core::Geos::load().has_value()) << "GEOS is a set-up fault";
    }

    // Runs the loop until the spatial job and its rerun have come back.
    void waitForSpatial() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        pump();
        while (sync->spatialRunning() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            pump();
        }
        ASSERT_FALSE(sync->spatialRunning());
    }

    std::set<std::string> relations(const std::string& kind) {
        std::set<std::string> out;
        auto* db = store.connection();
        auto stmt = db->prepare("SELECT src_uuid || '>' || dst_uuid FROM qv_relations WHERE rel_kind = ?1");
        EXPECT_TRUE(stmt.has_value());
        EXPECT_TRUE(stmt->bindText(1, kind).has_value());
        while (true) {
            auto row = stmt->step();
            if (!row || !*row) break;
            out.insert(std::string(stmt->columnText(0)));
        }
        return out;
    }

    AcBridge::AcGuid adopted(std::int32_t layerIndex, std::vector<Host::Coord> outline, Core::Uuid feature) {
        const auto g = zone(layerIndex, std::move(outline), feature);
        own(g, Cause::Created);
        return g;
    }
};

TEST_F(SyncDerived, membershipFollowsEveryFlushAndAgreesWithShapely) {
    const auto plan = ownLayer("PlanSpatial");
    const auto zf = ownLayer("ZFPropusa");
    const Core::Uuid outline = Core::Uuid::random();
    adopted(plan, rect(0, 0, 100, 100), outline);
    // Inside; across the edge by 5 cm (within the 0.1 m tolerance); across by 20 cm; outside.
    const Core::Uuid inside = Core::Uuid::random(), hair = Core::Uuid::random(), across = Core::Uuid::random(),
                     outside = Core::Uuid::random();
    adopted(zf, rect(10, 10, 20, 20), inside);
    adopted(zf, rect(90, 10, 100.05, 20), hair);
    const auto acrossGuid = adopted(zf, rect(90, 30, 100.2, 40), across);
    adopted(zf, rect(200, 0, 210, 10), outside);
    settle();
    waitForSpatial();
    const std::set<std::string> expected{inside.toString() + ">" + outline.toString(),
                                         hair.toString() + ">" + outline.toString()};
    EXPECT_EQ(expected, relations("within_plan"));

    // The same rule computed by shapely from the geometries the store holds.
    const std::string py = ::QV::Test::systemPython();
    ASSERT_FALSE(py.empty()) << "python3 is a set-up fault";
    const std::string script =
        "import sqlite3, struct, sys\n"
        "from shapely import wkb\n"
        "def geom(b):\n"
        "    flags = b[3]; env = {0: 0, 1: 32, 2: 48, 3: 48, 4: 64}[(flags >> 1) & 7]\n"
        "    return wkb.loads(bytes(b[8 + env:]))\n"
        "db = sqlite3.connect(sys.argv[1])\n"
        "rows = db.execute(\"SELECT f.feature_uuid, l.name, f.geom FROM qv_features f JOIN qv_schema_layers l"
        " ON l.layer_id = f.layer_id WHERE f.state = 'active'\").fetchall()\n"
        "plans = [(u, geom(g).buffer(0.1)) for u, n, g in rows if n == 'PlanSpatial']\n"
        "for u, n, g in sorted(rows):\n"
        "    if n == 'ZFPropusa':\n"
        "        for p, shape in plans:\n"
        "            if geom(g).within(shape): print(u + '>' + p)\n";
    std::string out;
    ::QV::Test::writeFile(data.path() / "within.py", script);
    ASSERT_EQ(0, ::QV::Test::runCommand(py + " '" + (data.path() / "within.py").string() + "' '" +
                                            store.databasePath().string() + "'",
                                        &out))
        << out;
    std::set<std::string> shapely;
    for (std::size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
        shapely.insert(out.substr(at, nl - at));
    EXPECT_EQ(shapely, relations("within_plan"));

    // A change that arrives while the job runs is not lost: it runs once more afterwards.
    ASSERT_EQ(Host::kOk, step([&] {
                  auto e = host.elements().get(hg(acrossGuid));
                  std::get<Host::ZoneData>(e->body).outline = Host::Outline::fromRings({rect(90, 30, 99, 40)});
                  return host.elements().change(*e);
              }));
    const auto g2 = adopted(zf, rect(30, 30, 40, 40), Core::Uuid::random());
    (void)g2;
    sync->setForceFlush();
    ASSERT_TRUE(sync->flushNow().has_value());
    EXPECT_TRUE(sync->spatialRunning());
    own(acrossGuid, Cause::Changed);
    sync->setForceFlush();
    ASSERT_TRUE(sync->flushNow().has_value()) << "the job is still out: this one asks for a rerun";
    waitForSpatial();
    EXPECT_EQ(4u, relations("within_plan").size());
    EXPECT_TRUE(relations("within_plan").contains(across.toString() + ">" + outline.toString()));
}

TEST_F(SyncDerived, aFailedSpatialReadKeepsTheStoredMembership) {
    const auto plan = ownLayer("PlanSpatial");
    const auto zf = ownLayer("ZFPropusa");
    adopted(plan, rect(0, 0, 100, 100), Core::Uuid::random());
    const auto z = adopted(zf, rect(10, 10, 20, 20), Core::Uuid::random());
    settle();
    waitForSpatial();
    const auto before = relations("within_plan");
    ASSERT_EQ(1u, before.size());
    const auto errors = sync->stats().storeWriteErrors;

    ASSERT_TRUE(store.connection()->exec("ALTER TABLE qv_schema_layers RENAME TO qv_schema_layers_away").has_value());
    sync->kickSpatialRecompute();
    waitForSpatial();
    ASSERT_TRUE(store.connection()->exec("ALTER TABLE qv_schema_layers_away RENAME TO qv_schema_layers").has_value());
    EXPECT_EQ(before, relations("within_plan"));
    EXPECT_EQ(errors + 1, sync->stats().storeWriteErrors);
    (void)z;
}

TEST_F(SyncDerived, destroyingTheCoordinatorWaitsForItsJob) {
    const auto plan = ownLayer("PlanSpatial");
    const auto zf = ownLayer("ZFPropusa");
    adopted(plan, rect(0, 0, 1000, 1000), Core::Uuid::random());
    for (int i = 0; i < 200; ++i)
        adopted(zf, rect(i * 4.0, 0, i * 4.0 + 3, 3), Core::Uuid::random());
    settle();
    sync->kickSpatialRecompute();
    sync.reset();  // waits for the job in flight; its result finds the coordinator gone
    pump();
    SUCCEED();
}

TEST_F(SyncDerived, planAreasGoIntoTheOutlinesCalculatedValues) {
    const auto plan = ownLayer("PlanSpatial");
    const auto limit = ownLayer("LimitaIntravilanPropusa");
    const Core::Uuid outline = Core::Uuid::random();
    const auto outlineGuid = adopted(plan, rect(0, 0, 200, 100), outline);
    settle();
    auto cache = sync->calculationCache();
    ASSERT_TRUE(cache.contains(key(outlineGuid)));
    EXPECT_FALSE(cache[key(outlineGuid)].contains("ArieINT")) << "no intravilan limit yet";
    EXPECT_FALSE(cache[key(outlineGuid)].contains("ArieADM")) << "no UAT anchor";

    adopted(limit, rect(0, 0, 100, 100), Core::Uuid::random());
    settle();
    cache = sync->calculationCache();
    EXPECT_DOUBLE_EQ(1.0, cache[key(outlineGuid)].at("ArieINT"));
    EXPECT_NE(std::string::npos, storeText("SELECT calc FROM qv_features WHERE feature_uuid='" + outline.toString() + "'")
                                     .find("\"ArieINT\":1"));
}

TEST_F(SyncDerived, theSubzoneResolverReadsTheDetailedRegulationRows) {
    EXPECT_FALSE(sync->subzoneTypeResolver()) << "no store: no resolver";
    ASSERT_TRUE(sync->openStores());
    Core::Model::AttributeMap attrs;
    attrs.set("Cod_SZF_ZRS_D", std::string("L1a"));
    attrs.set("Tip_SZF_ZRS_D", std::string("locuinte"));
    ASSERT_TRUE(store.upsertFeature(Core::Model::Feature(Core::Uuid::random(), "RegulamentLocalUrbanismDetaliat", {},
                                                         attrs, 1, {}))
                    .has_value());
    attrs.set("Tip_SZF_ZRS_D", std::string("second"));
    ASSERT_TRUE(store.upsertFeature(Core::Model::Feature(Core::Uuid::random(), "RegulamentLocalUrbanismDetaliat", {},
                                                         attrs, 1, {}))
                    .has_value());
    const auto resolve = sync->subzoneTypeResolver();
    ASSERT_TRUE(resolve);
    EXPECT_EQ("locuinte", resolve("L1a")) << "the first row wins";
    EXPECT_FALSE(resolve("l1a").has_value()) << "case-sensitive";
}

TEST_F(SyncDerived, theLiveRollUpSeesAnElementBeforeItsFlush) {
    const auto plan = ownLayer("PlanSpatial");
    zone(plan, rect(0, 0, 100, 100), Core::Uuid::random());
    EXPECT_DOUBLE_EQ(1.0, sync->liveCalculation().planHectares);
}

TEST_F(SyncDerived, theWorldCoordinateRefreshIsRefusedDuringAFlush) {
    const auto zf = ownLayer("ZFPropusa");
    const auto g = adopted(zf, rect(0, 0, 10, 10), Core::Uuid::random());
    std::optional<Core::Status> during;
    sync->setOnFlushed([&] { during = sync->refreshWorldCoordinates(); });
    settle();
    ASSERT_TRUE(during.has_value());
    ASSERT_FALSE(during->has_value());
    EXPECT_EQ(10, during->error().codeNumber());
    EXPECT_EQ("coordinate refresh requested during a sync flush", during->error().message);

    sync->setOnFlushed({});
    EXPECT_TRUE(sync->refreshWorldCoordinates().has_value());
    (void)g;
}

}  // namespace
}  // namespace QV::Addon::Svc::SyncTest
