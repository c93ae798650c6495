#include "rules/RuleRunner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <stdexcept>
#include <thread>

#include "rules/PackFixture.hpp"
#include "rules/RulePackLoader.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/StoreTestUtil.hpp"

namespace QV::Rules {
namespace {

using nlohmann::json;

// Everything a sink hears, as text: "S" started, "F" finished, "C" cancelled, else
// "<numar>:<status>:<message>".
class RecordingSink final : public IResultSink {
public:
    void onRuleOutcome(std::uint64_t runId, const RuleRecord& rule, const RuleOutcome& outcome) override {
        runIds.push_back(runId);
        events.push_back(rule.numar_regula + ":" + std::to_string(static_cast<int>(outcome.status)) + ":" +
                         outcome.message);
        uuids.push_back(outcome.featureUuids);
    }
    void onRunState(std::uint64_t runId, std::int32_t state) override {
        runIds.push_back(runId);
        events.push_back(state == 1 ? "S" : state == 2 ? "F" : state == 4 ? "C" : "?");
    }
    std::vector<std::string> events;
    std::vector<std::uint64_t> runIds;
    std::vector<std::vector<std::string>> uuids;
};

// Test executors under ids no rule type of the standard uses.
constexpr std::int32_t kCount = 901;      // counts the features of formula_regula; fails when there are none
constexpr std::int32_t kScoped = 902;     // accepts a scope; reports the scope's size or "all"
constexpr std::int32_t kThrows = 903;     // throws a JSON type error, as a pin of the wrong type would
constexpr std::int32_t kCoreError = 904;  // answers a Core::Error
constexpr std::int32_t kCancels = 905;    // sets the run's cancel flag, then passes
constexpr std::int32_t kCaches = 906;     // records a shrunk-geometry entry for every feature of its layer
constexpr std::int32_t kPins = 907;       // reports the pins and the context's pointers

std::shared_ptr<Core::Threads::CancelSource> gCancel;

class TestExec final : public IRuleExecutor {
public:
    explicit TestExec(std::int32_t id) : id_(id) {}
    std::int32_t ruleTypeId() const override { return id_; }
    bool acceptsScope() const override { return id_ == kScoped; }
    ExecResult execute(const RuleRecord& rule, RunContext& context) const override {
        switch (id_) {
            case kCount: {
                auto n = context.snapshot().countInLayer(rule.formula_regula);
                if (!n) return storeReadFailed(n.error());
                if (*n == 0) return noFeaturesInLayer(rule.formula_regula);
                return failOutcome(std::to_string(*n));
            }
            case kScoped:
                return failOutcome(context.scope ? std::to_string(context.scope->size()) : "all");
            case kThrows:
                return failOutcome(json(5).get<std::string>());
            case kCoreError:
                return std::unexpected(Core::Error(Core::ErrorCode::Invalid, "bad parameter \"x\"", "TestExec"));
            case kCancels:
                if (gCancel) gCancel->cancel();
                return passOutcome();
            case kCaches: {
                auto rows = context.snapshot().shrunkRows(rule.formula_regula);
                if (!rows) return storeReadFailed(rows.error());
                if (context.shrunkWrites)
                    for (const auto& r : *rows)
                        context.shrunkWrites->push_back({r.featureUuid, r.generation, 42, r.geometry});
                return passOutcome();
            }
            case kPins:
                return failOutcome(context.pins().dump() + (context.zipTree() ? " zip" : "") +
                                   (context.today() ? " " + *context.today() : "") +
                                   (context.templateSchema() ? " schema" : ""));
            default:
                return passOutcome();
        }
    }

private:
    std::int32_t id_;
};

class RuleRunnerTest : public ::testing::Test {
protected:
    RuleRunnerTest() {
        for (const std::int32_t id : {kCount, kScoped, kThrows, kCoreError, kCancels, kCaches, kPins})
            registry.add(std::make_unique<TestExec>(id));
        runner.setSink(&sink);
    }

    RulePackPtr pack(const std::string& dataRules, const std::string& zipRules = "") {
        const auto dir = tmp.path() / ("pack" + std::to_string(packs++));
        PackFx::writePack(dir, PackFx::minimalManifest(), dataRules);
        if (!zipRules.empty()) PackFx::put(dir / "reguli_structura_zip.json", zipRules);
        auto p = RulePackLoader::load(dir, key.trust(), {});
        EXPECT_TRUE(p.has_value()) << p.error().message;
        return p ? *p : nullptr;
    }

    static std::string rule(const std::string& number, std::int32_t type, const std::string& layer = "ZFPropusa") {
        return json{{"numar_regula", number}, {"tip_regula_id", type}, {"formula_regula", layer}}.dump();
    }

    Store::TestUtil::OpenStore store;
    ExecutorRegistry registry;
    RuleRunner runner{registry, store.store};
    RecordingSink sink;
    PackFx::TestKey key;
    QV::Test::TempDir tmp;
    int packs = 0;
};

TEST_F(RuleRunnerTest, rulesRunInRuleNumberOrder) {
    struct Case {
        std::vector<std::string> numbers;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {{"3", "10", "2"}, {"2", "3", "10"}},
        {{"9a", "10", "9"}, {"9", "10", "9a"}},
        {{" 7", "+5", "-1", "08"}, {"-1", "+5", " 7", "08"}},
        {{"", "b", "a", "1"}, {"", "1", "a", "b"}},
        {{"99999999999999999999", "5"}, {"5", "99999999999999999999"}},
    };
    for (const Case& c : cases) {
        std::vector<RuleRecord> rules;
        for (const auto& n : c.numbers) {
            RuleRecord r;
            r.numar_regula = n;
            rules.push_back(r);
        }
        std::vector<std::string> got;
        for (const RuleRecord* r : RuleRunner::orderRules(rules)) got.push_back(r->numar_regula);
        EXPECT_EQ(got, c.order);
    }
    // Equal numbers keep their stored order ("12" from a number and "12" from a text alike).
    std::vector<RuleRecord> same(3);
    same[0].numar_regula = "12";
    same[0].descriere = "first";
    same[1].numar_regula = "4";
    same[2].numar_regula = "12";
    same[2].descriere = "second";
    const auto order = RuleRunner::orderRules(same);
    EXPECT_EQ(order[1]->descriere, "first");
    EXPECT_EQ(order[2]->descriere, "second");
}

TEST_F(RuleRunnerTest, orderingMixedNumbersStaysInBoundsAndEnds) {
    // Whole numbers mixed with other texts make the comparison inconsistent; the order must still
    // be a permutation of the input, whatever it is.
    std::mt19937 rng(17);
    const char* pool[] = {"9", "10", "10a", "2", "2b", "", "-3", "x", "100", "9a"};
    for (int round = 0; round < 300; ++round) {
        std::vector<RuleRecord> rules(rng() % 40);
        for (auto& r : rules) r.numar_regula = pool[rng() % std::size(pool)];
        auto order = RuleRunner::orderRules(rules);
        ASSERT_EQ(order.size(), rules.size());
        std::sort(order.begin(), order.end());
        for (std::size_t i = 0; i < rules.size(); ++i) ASSERT_EQ(order[i], &rules[i]);
    }
}

TEST_F(RuleRunnerTest, aFullRunReportsEveryRuleBetweenStartedAndFinished) {
    ASSERT_TRUE(store.store.upsertFeature(Store::TestUtil::zone(1, 1)).has_value());
    ASSERT_TRUE(store.store.upsertFeature(Store::TestUtil::zone(2, 1)).has_value());
    const auto p = pack("[" + rule("10", kCount) + "," + rule("2", kCount, "PlanSpatial") + "," + rule("3", 49) + "," +
                        rule("4", kThrows) + "," + rule("5", kCoreError) + "," + rule("6", 7) + "]");
    const std::uint64_t id = runner.run(p, nullptr, {}, nullptr, nullptr, nullptr);
    EXPECT_EQ(id, 1u);
    const std::vector<std::string> expected = {
        "S",
        "2:1:0 features in layer PlanSpatial",
        "3:2:rule type 49 not implemented locally — run the official validator",
        "4:2:rule executor failed: [json.exception.type_error.302] type must be string, but is number",
        "5:2:bad parameter \"x\"",
        "10:1:2",
        "F",
    };
    EXPECT_EQ(sink.events, expected);
    EXPECT_TRUE(std::all_of(sink.runIds.begin(), sink.runIds.end(), [&](std::uint64_t r) { return r == id; }));
}

TEST_F(RuleRunnerTest, runNumbersAreUsedUpEvenWhenNothingRuns) {
    const auto p = pack("[]");
    runner.setSink(nullptr);
    const std::uint64_t first = runner.run(p, nullptr, {}, nullptr, nullptr, nullptr);
    runner.setSink(&sink);
    EXPECT_EQ(runner.run(nullptr, nullptr, {}, nullptr, nullptr, nullptr), first + 1);
    EXPECT_EQ(runner.runForExport(p, nullptr, {}), first + 2);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"S", "F"}));
}

TEST_F(RuleRunnerTest, cancellationIsTestedBeforeEveryRule) {
    Core::Threads::CancelSource preset;
    preset.cancel();
    runner.run(pack("[" + rule("1", kCount) + "]"), nullptr, preset.token(), nullptr, nullptr, nullptr);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"S", "C"}));

    sink.events.clear();
    gCancel = std::make_shared<Core::Threads::CancelSource>();
    runner.run(pack("[" + rule("1", kCancels) + "," + rule("2", kCount) + "]"), nullptr, gCancel->token(), nullptr,
               nullptr, nullptr);
    gCancel.reset();
    EXPECT_EQ(sink.events, (std::vector<std::string>{"S", "1:0:", "C"}));
}

TEST_F(RuleRunnerTest, theExportCheckRunsOnlyTheZipRules) {
    const auto p = pack("[" + rule("1", kCount) + "," + rule("z0", 7) + "]", "[" + rule("z1", 15) + "]");
    runner.runForExport(p, nullptr, {});
    // Without a staged deliverable both ZIP rules answer an error; the data rule is not run.
    ASSERT_EQ(sink.events.size(), 4u);
    EXPECT_EQ(sink.events[1], "z0:2:no staged ZIP tree pinned for rule 7");
    EXPECT_EQ(sink.events[2], "z1:2:no staged ZIP tree pinned for rule 15");
    sink.events.clear();
    runner.run(p, nullptr, {}, nullptr, nullptr, nullptr);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"S", "1:1:0 features in layer ZFPropusa", "F"}));
}

TEST_F(RuleRunnerTest, theContextCarriesThePinsAndTheCallersValues) {
    const auto p = pack("[" + rule("1", kPins) + "]");
    const std::string today = "2026-12-17 10:00:00";
    runner.run(p, nullptr, {}, nullptr, nullptr, &today);
    ASSERT_EQ(sink.events.size(), 3u);
    const json pins = {{"kitVersion", "3.1.0"}, {"planType", "PUZ"}, {"validatorLine", "kit"}};
    EXPECT_EQ(sink.events[1], "1:1:" + pins.dump() + " " + today);
}

TEST_F(RuleRunnerTest, aScopeTableLimitsOnlyScopeAcceptingRulesWithAnEntry) {
    const auto p = pack("[" + rule("31", kScoped) + "," + rule("35", kScoped) + "," + rule("20", kCount) + "]");
    ScopeTable table;
    table["31"] = std::make_shared<const FeatureSet>(FeatureSet{"a", "b"});
    table["20"] = std::make_shared<const FeatureSet>(FeatureSet{"a"});
    const Store::ReadSnapshot snapshot = Store::openSnapshot(store.store);
    RecordingSink scoped;
    runner.runScoped(77, p, snapshot, scoped, &table, nullptr, nullptr, nullptr, {}, nullptr);
    EXPECT_EQ(scoped.events, (std::vector<std::string>{"S", "20:1:0 features in layer ZFPropusa", "31:1:2", "35:1:all", "F"}));
    EXPECT_TRUE(std::all_of(scoped.runIds.begin(), scoped.runIds.end(), [](std::uint64_t r) { return r == 77; }));
    // A null entry means no limit; the runner's own sink and counter are untouched.
    table["31"] = nullptr;
    RecordingSink unscoped;
    runner.runScopedFor(78, p, snapshot, unscoped, nullptr, nullptr, nullptr, {}, nullptr);
    EXPECT_EQ(unscoped.events[2], "31:1:all");
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(runner.runForExport(nullptr, nullptr, {}), 1u);
}

TEST_F(RuleRunnerTest, aCompletedRunWritesTheShrunkGeometryEntries) {
    ASSERT_TRUE(store.store.upsertFeature(Store::TestUtil::zone(1, 3)).has_value());
    const auto p = pack("[" + rule("1", kCaches) + "]");
    runner.run(p, nullptr, {}, nullptr, nullptr, nullptr);
    ASSERT_EQ(sink.events.back(), "F");
    EXPECT_EQ(Store::TestUtil::intOf(store.db(), "SELECT shrunkParamsHash FROM qv_features"), 42);

    // A background run leaves writing to its caller.
    ASSERT_TRUE(store.store.upsertFeature(Store::TestUtil::zone(2, 1)).has_value());
    const Store::ReadSnapshot snapshot = Store::openSnapshot(store.store);
    std::vector<Store::ShrunkCacheWrite> writes;
    RecordingSink scoped;
    runner.runScopedFor(9, p, snapshot, scoped, nullptr, nullptr, nullptr, {}, &writes);
    EXPECT_EQ(writes.size(), 2u);
    EXPECT_EQ(Store::TestUtil::intOf(store.db(), "SELECT COUNT(*) FROM qv_features WHERE shrunkParamsHash = 42"), 1);
}

TEST_F(RuleRunnerTest, aBackgroundRunOnAWorkerSharesTheRegistryWithAFullRun) {
    for (std::uint8_t n = 1; n <= 20; ++n) ASSERT_TRUE(store.store.upsertFeature(Store::TestUtil::zone(n, 1)).has_value());
    const auto p = pack("[" + rule("1", kCount) + "," + rule("2", kScoped) + "," + rule("3", kThrows) + "]");
    RecordingSink background;
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) {
            const Store::ReadSnapshot snapshot = Store::openSnapshot(store.store);
            runner.runScopedFor(1000 + i, p, snapshot, background, nullptr, nullptr, nullptr, {}, nullptr);
        }
    });
    for (int i = 0; i < 20; ++i) runner.run(p, nullptr, {}, nullptr, nullptr, nullptr);
    worker.join();
    EXPECT_EQ(background.events.size(), 20u * 5u);
    EXPECT_EQ(sink.events.size(), 20u * 5u);
    EXPECT_EQ(std::count(sink.events.begin(), sink.events.end(), "1:1:20"), 20);
}

}  // namespace
}  // namespace QV::Rules
