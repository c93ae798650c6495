#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "store/FeatureRepo.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/StoreTestUtil.hpp"
#include "store/WorkerPool.hpp"

namespace QV::Store {
namespace {

using namespace TestUtil;

const std::string kGuidA = "0a1b2c3d-0000-4000-8000-00000000000a";
const std::string kGuidB = "0a1b2c3d-0000-4000-8000-00000000000b";
const std::string kGuidC = "0a1b2c3d-0000-4000-8000-00000000000c";

void exec(SqliteDb& db, const std::string& sql) {
    auto r = db.exec(sql);
    ASSERT_TRUE(r.has_value()) << r.error().message << " in " << sql;
}

// Every query of a snapshot, run for its error alone.
const std::vector<std::pair<const char*, std::function<Core::Status(const ReadSnapshot&)>>>& everyQuery() {
    static const std::vector<std::pair<const char*, std::function<Core::Status(const ReadSnapshot&)>>> q = {
        {"featureStates", [](const ReadSnapshot& s) -> Core::Status {
             auto r = s.featureStates();
             return r ? Core::Status() : std::unexpected(r.error());
         }},
        {"attributesOfLayer", [](const ReadSnapshot& s) -> Core::Status {
             auto r = s.attributesOfLayer("ZFPropusa");
             return r ? Core::Status() : std::unexpected(r.error());
         }},
        {"featuresOfLayer", [](const ReadSnapshot& s) -> Core::Status {
             auto r = s.featuresOfLayer("ZFPropusa");
             return r ? Core::Status() : std::unexpected(r.error());
         }},
        {"layerNames", [](const ReadSnapshot& s) -> Core::Status {
             auto r = s.layerNames();
             return r ? Core::Status() : std::unexpected(r.error());
         }},
        {"links", [](const ReadSnapshot& s) -> Core::Status {
             auto r = s.links();
             return r ? Core::Status() : std::unexpected(r.error());
         }},
        {"authoredFeatures", [](const ReadSnapshot& s) -> Core::Status {
             auto r = s.authoredFeatures("ZFPropusa");
             return r ? Core::Status() : std::unexpected(r.error());
         }},
        {"shrunkRows", [](const ReadSnapshot& s) -> Core::Status {
             auto r = s.shrunkRows("ZFPropusa");
             return r ? Core::Status() : std::unexpected(r.error());
         }},
        {"generationSum", [](const ReadSnapshot& s) -> Core::Status {
             auto r = s.generationSum();
             return r ? Core::Status() : std::unexpected(r.error());
         }},
        {"countInLayer", [](const ReadSnapshot& s) -> Core::Status {
             auto r = s.countInLayer("ZFPropusa");
             return r ? Core::Status() : std::unexpected(r.error());
         }},
    };
    return q;
}

void expectNotOpen(const ReadSnapshot& snap) {
    EXPECT_FALSE(snap.isOpen());
    for (const auto& [name, query] : everyQuery()) {
        auto r = query(snap);
        ASSERT_FALSE(r.has_value()) << name;
        EXPECT_EQ(r.error().code, Core::ErrorCode::State) << name;
        EXPECT_EQ(r.error().message, "snapshot not open") << name;
        EXPECT_EQ(r.error().where, "ReadSnapshot") << name;
    }
}

TEST(ReadSnapshot, isNotOpenOnANeverOpenedOrClosedStoreOrAMissingFile) {
    WorkingStore never;
    expectNotOpen(openSnapshot(never));

    OpenStore s;
    const auto file = s.file();
    s.store.close();
    expectNotOpen(openSnapshot(s.store));

    QV::Test::TempDir dir;
    expectNotOpen(ReadSnapshot::open(dir.path() / "absent.gpkg"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "absent.gpkg"));  // nothing is created
    expectNotOpen(ReadSnapshot::open({}));
}

TEST(ReadSnapshot, aMovedFromSnapshotIsNotOpenAndTheTargetKeepsWorking) {
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFeature(zone(1, 1)));
    ReadSnapshot a = openSnapshot(s.store);
    ASSERT_TRUE(a.isOpen());
    ReadSnapshot b(std::move(a));
    expectNotOpen(a);  // NOLINT(bugprone-use-after-move): the moved-from state is what is tested
    ASSERT_TRUE(b.isOpen());
    EXPECT_EQ(b.countInLayer("ZFPropusa").value(), 1);

    ReadSnapshot c = openSnapshot(s.store);
    c = std::move(b);  // the snapshot c held ends here
    EXPECT_EQ(c.countInLayer("ZFPropusa").value(), 1);
}

TEST(ReadSnapshot, doesNotSeeWritesMadeAfterItOpened) {
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFeature(zone(1, 1)));
    ReadSnapshot snap = openSnapshot(s.store);
    ASSERT_TRUE(snap.isOpen());

    // Written by the store's connection before the snapshot's first query.
    ASSERT_TRUE(s.store.upsertFeature(zone(2, 1)));
    ASSERT_TRUE(s.store.upsertFeature(zone(1, 5, "M1")));

    auto states = snap.featureStates();
    ASSERT_TRUE(states.has_value());
    ASSERT_EQ(states->size(), 1u);
    EXPECT_EQ((*states)[0].featureUuid, uuidOf(1).toString());
    EXPECT_EQ((*states)[0].generation, 1);
    auto attrs = snap.attributesOfLayer("ZFPropusa");
    ASSERT_TRUE(attrs.has_value());
    EXPECT_EQ((*attrs->at(0).attributes)["Cod_ZF"], "L1a");

    ReadSnapshot later = openSnapshot(s.store);
    EXPECT_EQ(later.countInLayer("ZFPropusa").value(), 2);
    EXPECT_GT(later.generationSum().value(), snap.generationSum().value());
}

// Made on the main thread, read by one worker task while the store goes on writing.
TEST(ReadSnapshot, aSnapshotHandedToAWorkerTaskKeepsItsMoment) {
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFeature(zone(1, 1)));
    auto snap = std::make_shared<ReadSnapshot>(openSnapshot(s.store));
    std::atomic<std::int64_t> seen{-1};
    std::atomic<bool> wrote{false};
    {
        Core::WorkerPool pool(1);
        pool.submit([snap, &seen, &wrote](Core::Threads::WorkerContext&) {
            while (!wrote.load()) std::this_thread::yield();
            auto rows = snap->featuresOfLayer("ZFPropusa");
            seen = rows ? static_cast<std::int64_t>(rows->size()) : -2;
        });
        snap.reset();  // the task holds the last share
        ASSERT_TRUE(s.store.upsertFeature(zone(2, 1)));
        wrote = true;
    }
    EXPECT_EQ(seen.load(), 1);
}

TEST(ReadSnapshot, endingDuringTheStoresWriteTransactionLeavesThatTransactionAlone) {
    OpenStore s;
    auto snap = std::make_unique<ReadSnapshot>(openSnapshot(s.store));
    ASSERT_TRUE(snap->isOpen());
    exec(s.db(), "BEGIN IMMEDIATE");
    ASSERT_TRUE(s.store.upsertFeature(zone(1, 1)));
    snap.reset();
    exec(s.db(), "COMMIT");
    EXPECT_EQ(openSnapshot(s.store).countInLayer("ZFPropusa").value(), 1);
}

TEST(ReadSnapshot, attributesAreAttrsWithCalcLaidOver) {
    struct Case {
        const char* attrs;
        const char* calc;
        const char* expected;
        const char* expectedAuthored;
    } cases[] = {
        {R"({"a":"x","b":2})", R"({"a":1})", R"({"a":1,"b":2})", R"({"a":"x","b":2})"},
        {R"({"a":"x"})", R"([1,2])", R"({"a":"x"})", R"({"a":"x"})"},
        {R"({"a":"x"})", "not json", R"({"a":"x"})", R"({"a":"x"})"},
        {R"([1,2])", R"({"c":3.5})", R"({"c":3.5})", "{}"},
        {R"({"a":1} trailing)", "{}", "{}", "{}"},
        {R"(/* c */ {"a":1})", "{}", "{}", "{}"},  // comments are not JSON here
        {"", "", "{}", "{}"},
        {R"({"n":null,"o":{"p":1}})", "{}", R"({"n":null,"o":{"p":1}})", R"({"n":null,"o":{"p":1}})"},
    };
    for (const auto& c : cases) {
        OpenStore s;
        ASSERT_TRUE(s.store.upsertFeature(zone(1, 1)));
        auto st = s.db().prepare("UPDATE qv_features SET attrs = ?1, calc = ?2");
        ASSERT_TRUE(st.has_value());
        ASSERT_TRUE(st->bindText(1, c.attrs));
        ASSERT_TRUE(st->bindText(2, c.calc));
        ASSERT_TRUE(st->step());
        ReadSnapshot snap = openSnapshot(s.store);
        auto a = snap.attributesOfLayer("ZFPropusa");
        auto f = snap.featuresOfLayer("ZFPropusa");
        auto au = snap.authoredFeatures("ZFPropusa");
        ASSERT_TRUE(a && f && au) << c.attrs;
        const auto expected = nlohmann::json::parse(c.expected);
        EXPECT_EQ(*a->at(0).attributes, expected) << c.attrs << " / " << c.calc;
        EXPECT_EQ(*f->at(0).attributes, expected) << c.attrs << " / " << c.calc;
        EXPECT_EQ(*au->at(0).attributes, nlohmann::json::parse(c.expectedAuthored)) << c.attrs;
    }
}

TEST(ReadSnapshot, aContentHashOfTheWrongSizeFailsTheWholeQuery) {
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFeature(zone(1, 1)));
    ASSERT_TRUE(s.store.upsertFeature(zone(2, 1)));
    exec(s.db(), "UPDATE qv_features SET content_hash = zeroblob(31) WHERE pk = 2");
    ReadSnapshot snap = openSnapshot(s.store);
    for (auto r : {snap.featureStates().error(), snap.authoredFeatures("ZFPropusa").error()}) {
        EXPECT_EQ(r.code, Core::ErrorCode::State);
        EXPECT_EQ(r.message, "stored content_hash has wrong size");
        EXPECT_EQ(r.where, "ReadSnapshot");
    }
    // A failed query leaves the snapshot usable.
    EXPECT_EQ(snap.countInLayer("ZFPropusa").value(), 2);
}

TEST(ReadSnapshot, geometryBlobsAndTheShrunkCache) {
    OpenStore s;
    for (std::uint8_t n = 1; n <= 4; ++n) ASSERT_TRUE(s.store.upsertFeature(zone(n, 1)));
    exec(s.db(), "UPDATE qv_features SET geom = x'' WHERE pk = 2");
    exec(s.db(), "UPDATE qv_features SET geom = NULL WHERE pk = 3");
    exec(s.db(), "UPDATE qv_features SET shrunkGen = 7, shrunkParamsHash = -9, shrunkGeom = x'' WHERE pk = 4");
    ReadSnapshot snap = openSnapshot(s.store);

    auto a = snap.attributesOfLayer("ZFPropusa").value();
    auto f = snap.featuresOfLayer("ZFPropusa").value();
    ASSERT_EQ(a.size(), 4u);
    ASSERT_EQ(f.size(), 4u);
    const bool attrsFlag[] = {true, true, false, true};   // a zero-length blob is not NULL
    const bool featureFlag[] = {true, false, false, true};  // but holds no geometry
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(a[i].hasGeometry, attrsFlag[i]) << i;
        EXPECT_TRUE(a[i].geometry.empty()) << i;  // never read there
        EXPECT_EQ(f[i].hasGeometry, featureFlag[i]) << i;
        EXPECT_EQ(f[i].geometry.empty(), !featureFlag[i]) << i;
    }
    EXPECT_EQ(f[0].geometry, FeatureRepo::gpkgBlob(zone(1, 1).geometry));

    auto shrunk = snap.shrunkRows("ZFPropusa").value();
    ASSERT_EQ(shrunk.size(), 3u);  // the NULL geometry is left out, the empty one is not
    EXPECT_EQ(shrunk[0].featureUuid, uuidOf(1).toString());
    EXPECT_FALSE(shrunk[0].shrunkGen || shrunk[0].shrunkParamsHash || shrunk[0].shrunkGeom);
    EXPECT_EQ(shrunk[1].featureUuid, uuidOf(2).toString());
    EXPECT_TRUE(shrunk[1].geometry.empty());
    EXPECT_EQ(shrunk[2].shrunkGen, 7);
    EXPECT_EQ(shrunk[2].shrunkParamsHash, -9);
    ASSERT_TRUE(shrunk[2].shrunkGeom.has_value());
    EXPECT_TRUE(shrunk[2].shrunkGeom->empty());
    EXPECT_EQ(shrunk[2].generation, 1);
}

TEST(ReadSnapshot, orphanedFeaturesAndTheirLinksAreNeverSeen) {
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFromSync(zone(1, 3), kGuidB, 4));
    ASSERT_TRUE(s.store.upsertFromSync(zone(2, 1), kGuidA, 9));
    ASSERT_TRUE(s.store.upsertFromSync(zone(3, 1), kGuidC, 2));
    ASSERT_TRUE(s.store.upsertFeature(zone(4, 2)));  // no link
    ASSERT_TRUE(s.store.markOrphaned(uuidOf(3)));
    ReadSnapshot snap = openSnapshot(s.store);

    auto states = snap.featureStates().value();
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0].featureUuid, uuidOf(1).toString());
    EXPECT_EQ(states[0].generation, 3);
    EXPECT_EQ(states[0].maxElementGeneration, 4);
    EXPECT_EQ(states[0].contentHash, zone(1, 3).contentHash);
    EXPECT_EQ(states[2].featureUuid, uuidOf(4).toString());
    EXPECT_EQ(states[2].maxElementGeneration, 0);

    auto links = snap.links().value();
    ASSERT_EQ(links.size(), 2u);  // ordered by feature UUID text
    EXPECT_EQ(links[0].acGuid, kGuidB);
    EXPECT_EQ(links[0].featureUuid, uuidOf(1).toString());
    EXPECT_EQ(links[0].udGeneration, 4);
    EXPECT_EQ(links[1].acGuid, kGuidA);

    EXPECT_EQ(snap.countInLayer("ZFPropusa").value(), 3);
    EXPECT_EQ(snap.featuresOfLayer("ZFPropusa").value().size(), 3u);
    EXPECT_EQ(snap.shrunkRows("ZFPropusa").value().size(), 3u);
}

TEST(ReadSnapshot, layerNamesMatchExactlyAndListOnlyLayersWithActiveFeatures) {
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFeature(zone(1, 1, "a", "ZFPropusa")));
    ASSERT_TRUE(s.store.upsertFeature(zone(2, 1, "a", "PlanSpatial")));
    ASSERT_TRUE(s.store.upsertFeature(zone(3, 1, "a", "CaiComunicatie")));
    ASSERT_TRUE(s.store.upsertFeature(zone(4, 1, "a", "CaiComunicatie")));
    ASSERT_TRUE(s.store.upsertFeature(zone(5, 1, "a", "Orfan")));
    ASSERT_TRUE(s.store.markOrphaned(uuidOf(5)));
    exec(s.db(), "INSERT INTO qv_schema_layers(name, plan_type, template_version, sort_order) VALUES('Gol', '', '', -1)");
    exec(s.db(), "UPDATE qv_schema_layers SET sort_order = 0");  // ties fall back to the name
    exec(s.db(), "UPDATE qv_schema_layers SET sort_order = 1 WHERE name = 'ZFPropusa'");
    ReadSnapshot snap = openSnapshot(s.store);

    EXPECT_EQ(snap.layerNames().value(), (std::vector<std::string>{"CaiComunicatie", "PlanSpatial", "ZFPropusa"}));
    EXPECT_EQ(snap.countInLayer("CaiComunicatie").value(), 2);
    EXPECT_EQ(snap.countInLayer("caicomunicatie").value(), 0);
    EXPECT_EQ(snap.countInLayer("Absent").value(), 0);
    EXPECT_TRUE(snap.featuresOfLayer("zfpropusa").value().empty());
    EXPECT_TRUE(snap.attributesOfLayer("Gol").value().empty());
}

TEST(ReadSnapshot, authoredFeaturesLeaveContextFeaturesOut) {
    OpenStore s;
    ASSERT_TRUE(s.store.upsertFeature(zone(1, 1)));
    ASSERT_TRUE(s.store.upsertContextFeature(zone(2, 1), uuidOf(99)));
    ReadSnapshot snap = openSnapshot(s.store);
    auto rows = snap.authoredFeatures("ZFPropusa").value();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].featureUuid, uuidOf(1).toString());
    EXPECT_EQ(rows[0].contentHash, zone(1, 1).contentHash);
    EXPECT_EQ(rows[0].geometry, FeatureRepo::gpkgBlob(zone(1, 1).geometry));
    EXPECT_EQ(snap.countInLayer("ZFPropusa").value(), 2);
}

// The change cursor moves on every change of content, even when the generations of the active
// features would add up to the same number as before.
TEST(ReadSnapshot, generationSumMovesOnEveryChangeAndNeverBack) {
    OpenStore s;
    std::vector<std::int64_t> seen;
    auto look = [&] {
        auto v = openSnapshot(s.store).generationSum();
        ASSERT_TRUE(v.has_value());
        seen.push_back(*v);
    };
    look();
    EXPECT_EQ(seen.back(), 0);  // an empty store
    ASSERT_TRUE(s.store.upsertFeature(zone(1, 1)));
    look();
    ASSERT_TRUE(s.store.markOrphaned(uuidOf(1)));  // the sum of active generations drops to 0 …
    ASSERT_TRUE(s.store.upsertFeature(zone(2, 1)));  // … and comes back to 1
    look();
    ASSERT_TRUE(s.store.upsertFeature(zone(1, 1)));  // re-created at 1: the row goes one above
    look();
    ASSERT_TRUE(s.store.writeCalc(uuidOf(1).toString(), R"({"Arie_ZF":100.0})"));  // a display cache
    look();
    for (std::size_t i = 1; i < 4; ++i) EXPECT_GT(seen[i], seen[i - 1]) << i;
    EXPECT_EQ(seen[4], seen[3]);
}

}  // namespace
}  // namespace QV::Store
