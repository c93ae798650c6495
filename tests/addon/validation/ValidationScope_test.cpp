// The scope of an incremental background run: which changes allow one, and which features each
// rule of the kept result re-checks.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "addon/features/ValidationService.hpp"
#include "rules/ExecutorRegistry.hpp"
#include "rules/PackResolver.hpp"
#include "rules/ReportSink.hpp"
#include "rules/RuleRunner.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/StoreTestUtil.hpp"

namespace QV::Addon::Svc {
namespace {

namespace fs = std::filesystem;
using Store::TestUtil::uuidOf;
using Row = Tier1Summary::Row;

const Core::Uuid kScopeProject = uuidOf(0xA0);

Core::Model::ProjectPins scopePins(const std::string& pack = "mic", Core::Uuid guid = kScopeProject) {
    Core::Model::ProjectPins pins;
    pins.projectGuid = guid;
    pins.rulepackId = pack;
    return pins;
}

Row scopeRow(const std::string& nr, const std::string& status, std::vector<std::string> features = {}) {
    Row r;
    r.nr = nr;
    r.status = status;
    r.featureUuids = std::move(features);
    return r;
}

Tier1Summary keptSummary(std::vector<Row> rows, const std::string& pack = "mic") {
    Tier1Summary s;
    s.packId = pack;
    s.rows = std::move(rows);
    return s;
}

ValidationService::ChangeSet scopeChanges(const std::string& layer, std::initializer_list<std::uint8_t> ids) {
    ValidationService::ChangeSet c;
    for (auto id : ids) c[layer].insert(uuidOf(id));
    return c;
}

TEST(ValidationScope, decidesBetweenAFullRunAndAScope) {
    const Tier1Summary result = keptSummary({scopeRow("20", "Pass")});
    // The manifest may name the pack otherwise than its folder; the pin decides.
    const Tier1Summary renamed = keptSummary({scopeRow("20", "Pass")}, "mic-2026.1");
    struct Case {
        const char* what;
        ValidationService::ChangeSet changes;
        bool needFullRun;
        const Tier1Summary* kept;
        Core::Uuid keptProject;
        bool scoped;
        std::string keptPin = "mic";
    };
    const Case cases[] = {
        {"a change, a kept result", scopeChanges("ZFPropusa", {1}), false, &result, kScopeProject, true},
        {"no kept result yet", scopeChanges("ZFPropusa", {1}), false, nullptr, kScopeProject, false},
        {"a full run asked for", scopeChanges("ZFPropusa", {1}), true, &result, kScopeProject, false},
        {"kept for another project", scopeChanges("ZFPropusa", {1}), false, &result, uuidOf(0xB0), false},
        {"kept under another pin", scopeChanges("ZFPropusa", {1}), false, &result, kScopeProject, false, "alt"},
        {"a pack whose manifest id differs from its pin", scopeChanges("ZFPropusa", {1}), false, &renamed, kScopeProject,
         true},
        {"no recorded changes", {}, false, &result, kScopeProject, false},
        {"the study area changed", scopeChanges("PlanSpatial", {1}), false, &result, kScopeProject, false},
        {"a limit layer changed", scopeChanges("LimitaIntravilanPropusa", {1}), false, &result, kScopeProject, false},
        {"'Limita' later in the name", scopeChanges("ZonaLimita", {1}), false, &result, kScopeProject, true},
        {"a name shorter than 'Limita'", scopeChanges("Limi", {1}), false, &result, kScopeProject, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto scope = ValidationService::decideScope(c.changes, scopePins(),
                                                          {c.needFullRun, c.kept, c.keptProject, c.keptPin, 2000});
        EXPECT_EQ(c.scoped, scope != nullptr);
    }
}

TEST(ValidationScope, twoThousandChangesStillScopeAndOneMoreDoesNot) {
    const Tier1Summary result = keptSummary({scopeRow("20", "Pass")});
    ValidationService::ChangeSet changes;
    // 1000 features listed under two layers count twice.
    for (int i = 0; i < 1000; ++i) {
        std::array<std::uint8_t, 16> b{};
        b[0] = static_cast<std::uint8_t>(i >> 8);
        b[1] = static_cast<std::uint8_t>(i);
        changes["ZFPropusa"].insert(Core::Uuid::fromBytes(b));
        changes["ZFExistenta"].insert(Core::Uuid::fromBytes(b));
    }
    EXPECT_NE(nullptr, ValidationService::decideScope(changes, scopePins(), {false, &result, kScopeProject, "mic", 2000}));
    changes["ZFPropusa"].insert(uuidOf(0xFF));
    EXPECT_EQ(nullptr, ValidationService::decideScope(changes, scopePins(), {false, &result, kScopeProject, "mic", 2000}));
}

TEST(ValidationScope, eachRuleReChecksTheChangedFeaturesAndItsOwnFailures) {
    const std::string a = uuidOf(0xAA).toString();
    const std::string b = uuidOf(0xBB).toString();
    const std::string c = uuidOf(0xCC).toString();
    const Tier1Summary result = keptSummary({
        scopeRow("1", "Pass"),                   // the changed ids
        scopeRow("2", "Fail", {a, b}),           // its failures and the changed ids
        scopeRow("3", "Fail", {a}),              // two considered rows: no entry
        scopeRow("3", "Fail", {b}),
        scopeRow("3", "Pass"),                   // a third row does not bring it back
        scopeRow("4", "Pass"),                   // a pass and a failure: no entry
        scopeRow("4", "Fail", {a}),
        scopeRow("5", "Fail"),                   // a failure without features: nothing
        scopeRow("6", "Error", {a}),             // errors: nothing
        scopeRow("7", "Error"),
        scopeRow("7", "Pass"),                   // the error is not counted against it
    });
    ValidationService::ChangeSet changes;
    changes["ZFPropusa"].insert(uuidOf(0xCC));
    const auto scope = ValidationService::decideScope(changes, scopePins(), {false, &result, kScopeProject, "mic", 2000});
    ASSERT_NE(nullptr, scope);
    using Set = Rules::FeatureSet;
    std::map<std::string, Set> got;
    for (const auto& [nr, set] : *scope) got[nr] = *set;
    const std::map<std::string, Set> expected{{"1", Set{c}}, {"2", Set{a, b, c}}, {"7", Set{c}}};
    EXPECT_EQ(expected, got);
    // Pass rows share the one set of changed ids.
    EXPECT_EQ(scope->at("1").get(), scope->at("7").get());
}


// A plan edited at random, one edit after another as a planner would: after each edit the
// incremental run, scoped from the result kept before it, gives the rows of a full run of the same
// store. The pack mixes the rules that limit themselves to a scope (validity, dimensions,
// overlaps, slivers) with one that always checks the whole layer (unique codes).
TEST(ValidationScope, incrementalRunsGiveTheRowsOfAFullRunAfterRandomEdits) {
    QV::Test::TempDir dir;
    const fs::path packDir = dir.path() / "packs" / "mic";
    fs::create_directories(packDir);
    const auto rule = [](const std::string& nr, int type, const std::string& value) {
        return nlohmann::json{{"numar_regula", nr},       {"tip_regula_id", type},       {"tip_alerta_id", 1},
                              {"valoare_regula", value},  {"formula_regula", "ZFPropusa"}, {"descriere", nr},
                              {"definitie_tehnica", nr},  {"pass_alerta", "ok"},         {"fail_alerta", "nu"},
                              {"error_alerta", "eroare"}, {"mesaj_modificare", "-"},     {"eroare_modificare", "-"}};
    };
    std::ofstream(packDir / "manifest.json") << nlohmann::json{{"packFormatVersion", 1}, {"packId", "mic"},
                                                               {"planType", "PUZ"},      {"validatorLine", "kit"},
                                                               {"kitVersion", "3.1.0"},  {"templateVersion", "2.0"}}
                                                    .dump();
    std::ofstream(packDir / "reguli_date_gpkg.json")
        << nlohmann::json::array({rule("31", 31, "-"), rule("35", 35, "-"), rule("36", 36, "-"),
                                  rule("37", 37, "Cod_SZF"), rule("41", 41, "-")})
               .dump();
    auto pack = Rules::PackResolver::resolve({dir.path() / "packs"}, "mic");
    ASSERT_TRUE(pack) << pack.error().message;

    Store::WorkingStore store;
    ASSERT_TRUE(store.openDir(dir.path() / "store"));
    std::mt19937 random(35);
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    const auto idOf = [](int n) {
        std::array<std::uint8_t, 16> b{};
        b[6] = 0x40;
        b[8] = 0x80;
        b[14] = static_cast<std::uint8_t>(n >> 8);
        b[15] = static_cast<std::uint8_t>(n);
        return Core::Uuid::fromBytes(b);
    };
    const auto rect = [](double x, double y, double w, double h) {
        return Core::Geom::Geometry::fromRings({{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}}});
    };
    const auto bowTie = [](double x, double y) {
        return Core::Geom::Geometry::fromRings({{{x, y}, {x + 8, y + 8}, {x + 8, y}, {x, y + 8}, {x, y}}});
    };
    struct Zone {
        Core::Uuid id;
        Core::Geom::Geometry geometry;
        std::string code;
        std::uint64_t generation = 1;
    };
    std::vector<Zone> zones;
    const auto write = [&](Zone& z) {
        Core::Model::AttributeMap attrs;
        attrs.set("Cod_ZF", std::string("L1a"));
        attrs.set("Cod_SZF", z.code);
        auto hash = Store::FeatureHash::compute(z.geometry, attrs, "ZFPropusa");
        ASSERT_TRUE(store.upsertFeature(Core::Model::Feature(z.id, "ZFPropusa", z.geometry, attrs, z.generation++, hash)));
    };
    int next = 1;
    // A 9 x 9 grid with 2 m between zones, one overlapping pair, one sliver and one bow tie.
    for (int i = 0; i < 81; ++i) {
        zones.push_back({idOf(next++), rect((i % 9) * 12.0, (i / 9) * 12.0, 10, 10), "S" + std::to_string(i)});
    }
    zones[10].geometry = rect(12 + 5, 12, 10, 10);
    zones[40].geometry = rect(4 * 12, 4 * 12, 10, 0.2);
    zones[60].geometry = bowTie((60 % 9) * 12.0, (60 / 9) * 12.0);
    for (Zone& z : zones) write(z);

    Rules::ExecutorRegistry registry;
    Rules::RuleRunner runner(registry, store);
    const std::string today = "2026-01-01 00:00:00";
    // One run over a fresh snapshot, its cache entries written afterwards as the service does.
    const auto runRows = [&](const Rules::ScopeTable* scope) {
        Rules::ReportSink sink;
        std::vector<Store::ShrunkCacheWrite> writes;
        {
            const auto snapshot = Store::openSnapshot(store);
            runner.runScoped(1, *pack, snapshot, sink, scope, nullptr, nullptr, &today, {}, &writes);
        }
        (void)store.writeShrunkCache(writes);
        std::vector<Tier1Summary::Row> rows;
        for (const auto& r : sink.model().rows()) rows.push_back(ValidationService::rowFromReport(r));
        return rows;
    };

    Core::Model::ProjectPins pins;
    pins.projectGuid = kScopeProject;
    pins.rulepackId = "mic";
    Tier1Summary kept = keptSummary(runRows(nullptr));
    int scoped = 0;
    for (int step = 0; step < 40; ++step) {
        ValidationService::ChangeSet changes;
        const int kind = static_cast<int>(pick(4));
        std::string what;
        if (kind == 0 || zones.empty()) {  // a new zone: a square, a sliver or a bow tie anywhere
            const double x = uniform(-5, 110), y = uniform(-5, 110);
            const int shape = static_cast<int>(pick(3));
            Zone z{idOf(next++), shape == 0 ? rect(x, y, 10, 10) : shape == 1 ? rect(x, y, 15, 0.3) : bowTie(x, y),
                   "N" + std::to_string(next)};
            write(z);
            changes["ZFPropusa"].insert(z.id);
            zones.push_back(std::move(z));
            what = "new zone";
        } else if (kind == 1) {  // a move by up to 8 m: it may overlap a neighbour or leave one
            Zone& z = zones[pick(zones.size())];
            const double dx = uniform(-8, 8), dy = uniform(-8, 8);
            std::vector<Core::Geom::Ring> rings;
            for (const auto& part : z.geometry.parts())
                for (const auto& ring : part) {
                    Core::Geom::Ring moved;
                    for (const auto& p : ring) moved.push_back({p.x + dx, p.y + dy});
                    rings.push_back(std::move(moved));
                }
            z.geometry = Core::Geom::Geometry::fromRings(std::move(rings));
            write(z);
            changes["ZFPropusa"].insert(z.id);
            what = "move";
        } else if (kind == 2) {  // a code change, sometimes to a code another zone holds
            Zone& z = zones[pick(zones.size())];
            z.code = pick(2) == 0 ? zones[pick(zones.size())].code : "C" + std::to_string(step);
            write(z);
            changes["ZFPropusa"].insert(z.id);
            what = "code change";
        } else {  // a deletion
            const std::size_t i = pick(zones.size());
            ASSERT_TRUE(store.markOrphaned(zones[i].id));
            changes["ZFPropusa"].insert(zones[i].id);
            zones.erase(zones.begin() + static_cast<std::ptrdiff_t>(i));
            what = "deletion";
        }
        SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
        const auto scope = ValidationService::decideScope(changes, pins, {false, &kept, kScopeProject, "mic", 2000});
        ASSERT_NE(nullptr, scope);
        if (!scope->empty()) ++scoped;
        const auto incremental = runRows(scope.get());
        const auto full = runRows(nullptr);
        ASSERT_EQ(full.size(), incremental.size());
        for (std::size_t r = 0; r < full.size(); ++r) {
            SCOPED_TRACE("rule " + full[r].nr);
            EXPECT_EQ(full[r].status, incremental[r].status);
            EXPECT_EQ(full[r].mesaj, incremental[r].mesaj);
            EXPECT_EQ(full[r].featureUuids, incremental[r].featureUuids);
            EXPECT_EQ(full[r], incremental[r]);
        }
        kept = keptSummary(incremental);
    }
    EXPECT_EQ(40, scoped);
}

}  // namespace
}  // namespace QV::Addon::Svc
