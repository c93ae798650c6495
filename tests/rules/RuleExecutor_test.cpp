#include "rules/RuleExecutor.hpp"

#include <gtest/gtest.h>

#include "core/geos/GeosContext.hpp"
#include "store/ReadSnapshot.hpp"

namespace QV::Rules {
namespace {

using nlohmann::json;

TEST(RuleExecutor, attributeValueTests) {
    const json attrs = {{"none", "None"},      {"noneLower", "none"}, {"noneBlank", " None"},
                        {"nullText", "NULL"},  {"empty", ""},         {"blanks", " \t \n\r\f\v"},
                        {"zero", 0},           {"no", false},         {"emptyArray", json::array()},
                        {"null", nullptr},     {"text", "ZF1"}};
    struct Case {
        const char* column;
        bool hasValue;
        bool blank;
    };
    const Case cases[] = {
        {"none", false, false},      {"noneLower", true, false}, {"noneBlank", true, false},
        {"nullText", true, false},   {"empty", false, true},     {"blanks", true, true},
        {"zero", true, false},       {"no", true, false},        {"emptyArray", true, false},
        {"null", false, true},       {"absent", false, true},    {"text", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(hasValue(attrs, c.column), c.hasValue);
        EXPECT_EQ(isBlankAttribute(attrs, c.column), c.blank);
    }
    // Attributes that are no object hold no columns.
    EXPECT_FALSE(hasValue(json::array({"x"}), "0"));
    EXPECT_TRUE(isBlankAttribute(json(nullptr), "x"));
}

TEST(RuleExecutor, outcomeBuilders) {
    const RuleOutcome pass = passOutcome();
    EXPECT_EQ(pass.status, OutcomeStatus::Pass);
    EXPECT_TRUE(pass.message.empty());
    EXPECT_TRUE(pass.featureUuids.empty());

    const RuleOutcome fail = failWithFeatures("1 invalid geometr(y/ies): a", {"u1"});
    EXPECT_EQ(fail.status, OutcomeStatus::Fail);
    EXPECT_EQ(fail.featureUuids, std::vector<std::string>{"u1"});
    EXPECT_EQ(failOutcome("x").status, OutcomeStatus::Fail);
    EXPECT_EQ(errorOutcome("bad").status, OutcomeStatus::Error);

    const RuleOutcome read = storeReadFailed(Core::Error(Core::ErrorCode::State, "snapshot not open"));
    EXPECT_EQ(read.status, OutcomeStatus::Error);
    EXPECT_EQ(read.message, "store read failed: snapshot not open");
    EXPECT_EQ(noFeaturesInLayer("PlanSpatial").message, "0 features in layer PlanSpatial");
}

TEST(RuleExecutor, contextReadsTheKitLineFromThePins) {
    const Store::ReadSnapshot snapshot;
    Core::GeosContext geos(nullptr);
    const Vocabularies vocabularies;
    struct Case {
        json pins;
        bool kit;
        std::string kitVersion;
    };
    const Case cases[] = {
        {{{"validatorLine", "kit"}, {"kitVersion", "3.1.0"}, {"planType", "PUZ"}}, true, "3.1.0"},
        {{{"validatorLine", "Kit"}}, false, ""},
        {{{"validatorLine", "kit "}}, false, ""},
        {{{"validatorLine", 1}, {"kitVersion", 3}}, false, ""},
        {json::object(), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pins.dump());
        RunContext context(snapshot, geos, vocabularies, c.pins, nullptr, nullptr, nullptr, nullptr, nullptr, {});
        EXPECT_EQ(context.isKitLine(), c.kit);
        EXPECT_EQ(context.kitVersion(), c.kitVersion);
        EXPECT_EQ(context.scope, nullptr);
        EXPECT_EQ(context.shrunkWrites, nullptr);
    }
}

}  // namespace
}  // namespace QV::Rules
