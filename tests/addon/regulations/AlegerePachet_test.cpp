// The pack pinned by default: plan type, validator line and template version decide.

#include <gtest/gtest.h>

#include "addon/regulations/AlegerePachet.hpp"

namespace QV::Addon::Svc {
namespace {

Rules::PackSummary pack(std::string id, std::string planType, std::string version, std::string line = "oficial",
                        bool withTemplate = true) {
    Rules::PackSummary p;
    p.id = std::move(id);
    p.planType = std::move(planType);
    p.templateVersion = std::move(version);
    p.validatorLine = std::move(line);
    p.hasTemplate = withTemplate;
    return p;
}

TEST(AlegerePachet, theBestPackForAPlanTypeAndTheDefaultPin) {
    struct Case {
        const char* name;
        std::vector<Rules::PackSummary> packs;
        const char* best;     // for "PUZ"
        const char* fallback;  // defaultPackId
    };
    const Case cases[] = {
        {"none", {}, "", ""},
        {"caseIgnored", {pack("a", "puz", "1.0")}, "a", "a"},
        {"kitBeatsNewer", {pack("a", "PUZ", "9.0"), pack("b", "PUZ", "1.0", "kit")}, "b", "b"},
        {"newerWins", {pack("a", "PUZ", "1.9"), pack("b", "PUZ", "1.10")}, "b", "b"},
        {"missingPartIsZero", {pack("a", "PUZ", "2.0.0"), pack("b", "PUZ", "2")}, "a", "a"},
        {"nonDigitsSkipped", {pack("a", "PUZ", "2.1"), pack("b", "PUZ", "2.1b1")}, "b", "b"},
        {"tieKeepsTheFirst", {pack("a", "PUZ", "1.0"), pack("b", "PUZ", "1.0")}, "a", "a"},
        {"noTemplateNoChoice", {pack("a", "PUZ", "5.0", "kit", false), pack("b", "PUG", "1.0")}, "", "b"},
        {"otherTypeOnly", {pack("a", "PUD", "1.0", "oficial", false), pack("b", "PUG", "1.0")}, "", "b"},
        {"nothingWithATemplate", {pack("a", "PUZ", "1.0", "kit", false)}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.best, bestPackForPlanType(c.packs, "PUZ"));
        EXPECT_EQ(c.fallback, defaultPackId(c.packs));
    }
}

}  // namespace
}  // namespace QV::Addon::Svc
