// The scope of an incremental background run: which changes allow one, and which features each
// rule of the kept result re-checks.
#include <gtest/gtest.h>

#include "addon/features/ValidationService.hpp"
#include "store/StoreTestUtil.hpp"

namespace QV::Addon::Svc {
namespace {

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

}  // namespace
}  // namespace QV::Addon::Svc
