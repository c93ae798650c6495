#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/ReadSnapshot.hpp"
#include "store/StoreTestUtil.hpp"
#include "store/ValidationRepo.hpp"

namespace QV::Store {
namespace {

using namespace TestUtil;

const Core::Uuid kRun = Core::Uuid::parse("5e1f0c2a-7d3b-4c1e-9f00-0000000000a1").value();

ValidationRunRecord runRecord(const Core::Uuid& id = kRun) {
    ValidationRunRecord r;
    r.runId = id;
    r.tier = 1;
    r.scope = "full";
    r.rulepackId = "pug-2024";
    r.templateVersion = "1.2";
    r.genWatermark = 5;
    r.startedTs = "2025-01-02T03:04:05.006Z";
    r.status = "running";
    return r;
}

ValidationResultRecord result(std::string rule, std::optional<Core::Uuid> feature, std::int64_t gen,
                              std::string status = "Fail") {
    ValidationResultRecord r;
    r.runId = kRun;
    r.numarRegula = std::move(rule);
    r.status = std::move(status);
    r.alert = "Blocker";
    r.featureUuid = feature;
    r.message = "m";
    r.genAtEval = gen;
    return r;
}

std::int64_t cursorNow(WorkingStore& store) { return openSnapshot(store).generationSum().value(); }

struct RepoStore : OpenStore {
    ValidationRepo repo{store.connection()};
};

TEST(ValidationRepo, runColumnsAreNullWhereTheTextIsEmpty) {
    RepoStore s;
    ValidationRunRecord full = runRecord(uuidOf(7));
    full.validatorLine = "qv";
    full.validatorVersion = "3";
    full.finishedTs = "2025-01-02T03:04:06.000Z";
    full.archivePath = "/a/b.zip";
    ASSERT_TRUE(s.repo.insertRun(runRecord()));
    ASSERT_TRUE(s.repo.insertRun(full));
    const char* sql =
        "SELECT (validator_line IS NULL) + (validator_version IS NULL) + (finished_ts IS NULL)"
        " + (archive_path IS NULL) FROM qv_validation_runs WHERE run_id = ?1";
    EXPECT_EQ(intOf(s.db(), sql, kRun.toString()), 4);
    EXPECT_EQ(intOf(s.db(), sql, uuidOf(7).toString()), 0);
    EXPECT_EQ(textOf(s.db(), "SELECT scope || tier || status || gen_watermark FROM qv_validation_runs WHERE run_id = ?1",
                     kRun.toString()),
              "full1running5");

    auto again = s.repo.insertRun(runRecord());  // the primary key
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().code, Core::ErrorCode::Sqlite);
}

TEST(ValidationRepo, resultsRoundTripInInsertionOrder) {
    RepoStore s;
    ASSERT_TRUE(s.repo.insertRun(runRecord()));
    auto a = result("R1", std::nullopt, 0, "Pass");
    a.tipRegulaId = 53;
    a.layerName = "ZFPropusa";
    a.detail = R"({"k":1})";
    a.modificare = "fix it";
    a.alert = "Warning";
    auto b = result("R0", uuidOf(2), 1, "Error");
    ASSERT_TRUE(s.repo.insertResult(a));
    ASSERT_TRUE(s.repo.insertResult(b));

    auto rows = s.repo.resultsOfRun(kRun);
    ASSERT_TRUE(rows.has_value()) << rows.error().message;
    ASSERT_EQ(rows->size(), 2u);
    const auto& ra = (*rows)[0];
    EXPECT_EQ(ra.numarRegula, "R1");
    EXPECT_EQ(ra.runId, kRun);
    EXPECT_EQ(ra.tipRegulaId, 53);
    EXPECT_EQ(ra.status, "Pass");
    EXPECT_EQ(ra.alert, "Warning");
    EXPECT_EQ(ra.layerName, "ZFPropusa");
    EXPECT_FALSE(ra.featureUuid.has_value());
    EXPECT_EQ(ra.detail, R"({"k":1})");
    EXPECT_EQ(ra.message, "m");
    EXPECT_EQ(ra.modificare, "fix it");
    const auto& rb = (*rows)[1];
    EXPECT_GT(rb.resultId, ra.resultId);
    EXPECT_EQ(rb.numarRegula, "R0");
    EXPECT_FALSE(rb.tipRegulaId.has_value());
    EXPECT_EQ(rb.featureUuid, uuidOf(2));
    EXPECT_EQ(rb.detail, "{}");  // an empty detail is stored as {}
    EXPECT_EQ(rb.layerName, "");
    EXPECT_EQ(rb.modificare, "");
    EXPECT_EQ(rb.genAtEval, 1);
    EXPECT_EQ(intOf(s.db(),
                    "SELECT (layer_name IS NULL) + (modificare IS NULL) + (tip_regula_id IS NULL)"
                    " FROM qv_validation_results WHERE numar_regula = 'R0'"),
              3);
}

TEST(ValidationRepo, refusedRowsAndUnknownRuns) {
    RepoStore s;
    auto orphanResult = s.repo.insertResult(result("R1", std::nullopt, 0));  // no run row yet
    ASSERT_FALSE(orphanResult.has_value());
    EXPECT_EQ(orphanResult.error().code, Core::ErrorCode::Sqlite);
    ASSERT_TRUE(s.repo.insertRun(runRecord()));
    auto badStatus = s.repo.insertResult(result("R1", std::nullopt, 0, "Maybe"));  // the table's check
    ASSERT_FALSE(badStatus.has_value());
    EXPECT_EQ(intOf(s.db(), "SELECT COUNT(*) FROM qv_validation_results"), 0);  // a failed insert leaves nothing

    EXPECT_TRUE(s.repo.resultsOfRun(uuidOf(9)).value().empty());
    EXPECT_EQ(s.repo.staleCount(uuidOf(9)).value(), 0);
}

TEST(ValidationRepo, aStoredFeatureUuidThatDoesNotParseFailsTheRead) {
    RepoStore s;
    ASSERT_TRUE(s.repo.insertRun(runRecord()));
    ASSERT_TRUE(s.repo.insertResult(result("R1", std::nullopt, 0)));
    ASSERT_TRUE(s.repo.insertResult(result("R2", uuidOf(1), 0)));
    ASSERT_TRUE(s.db().exec("UPDATE qv_validation_results SET feature_uuid = upper(feature_uuid) || 'X'"
                            " WHERE numar_regula = 'R2'"));
    auto rows = s.repo.resultsOfRun(kRun);
    ASSERT_FALSE(rows.has_value());
    EXPECT_EQ(rows.error().code, Core::ErrorCode::Parse);
    EXPECT_EQ(rows.error().where, "Uuid::parse");
}

TEST(ValidationRepo, aClosedStoreIsReported) {
    ValidationRepo repo(nullptr);
    auto r = repo.staleCount(kRun);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().code, Core::ErrorCode::State);
    EXPECT_EQ(r.error().message, "store not open");
}

// A run over features 1 and 2 and the whole file, each result at the generations of that moment.
class ValidationStale : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.store.upsertFeature(zone(1, 1)));
        ASSERT_TRUE(s.store.upsertFeature(zone(2, 1)));
        ASSERT_TRUE(s.repo.insertRun(runRecord()));
        ASSERT_TRUE(s.repo.insertResult(result("F1", uuidOf(1), 1)));
        ASSERT_TRUE(s.repo.insertResult(result("F2", uuidOf(2), 1)));
        ASSERT_TRUE(s.repo.insertResult(result("FILE", std::nullopt, cursorNow(s.store))));
        ASSERT_EQ(s.repo.staleCount(kRun).value(), 0);
    }
    std::vector<std::string> staleRules() {
        std::vector<std::string> out;
        auto rows = s.repo.resultsOfRun(kRun);
        EXPECT_TRUE(rows.has_value());
        if (rows)
            for (const auto& r : *rows)
                if (r.stale) out.push_back(r.numarRegula);
        return out;
    }
    RepoStore s;
};

TEST_F(ValidationStale, anEffectiveUpsertStalesItsFeatureAndTheFile) {
    ASSERT_TRUE(s.store.upsertFeature(zone(1, 2, "M1")));
    EXPECT_EQ(staleRules(), (std::vector<std::string>{"F1", "FILE"}));
    EXPECT_EQ(s.repo.staleCount(kRun).value(), 2);
}

TEST_F(ValidationStale, orphaningStalesItsFeatureAndTheFile) {
    ASSERT_TRUE(s.store.markOrphaned(uuidOf(2)));
    EXPECT_EQ(staleRules(), (std::vector<std::string>{"F2", "FILE"}));
}

// The sum of active generations is 2 before and after: only a real change cursor tells.
TEST_F(ValidationStale, anOrphanAndACreationThatKeepTheGenerationSumStillStaleTheFile) {
    ASSERT_TRUE(s.store.markOrphaned(uuidOf(2)));
    ASSERT_TRUE(s.store.upsertFeature(zone(3, 1)));
    EXPECT_EQ(intOf(s.db(), "SELECT SUM(qv_gen) FROM qv_features WHERE state = 'active'"), 2);
    EXPECT_EQ(staleRules(), (std::vector<std::string>{"F2", "FILE"}));
    EXPECT_GT(s.repo.staleCount(kRun).value(), 0);
}

// Re-created at generation 1 after being orphaned, the feature must not match its old result.
TEST_F(ValidationStale, aFeatureRecreatedAtItsOldGenerationStaysStale) {
    ASSERT_TRUE(s.store.markOrphaned(uuidOf(1)));
    ASSERT_TRUE(s.store.upsertFeature(zone(1, 1)));
    EXPECT_EQ(staleRules(), (std::vector<std::string>{"F1", "FILE"}));
}

TEST_F(ValidationStale, aDisplayCacheWriteStalesNothing) {
    ASSERT_TRUE(s.store.writeCalc(uuidOf(1).toString(), R"({"Arie_ZF":100.0})"));
    EXPECT_EQ(s.repo.staleCount(kRun).value(), 0);
}

}  // namespace
}  // namespace QV::Store
