#include "rules/ExecutorRegistry.hpp"

#include <gtest/gtest.h>

namespace QV::Rules {
namespace {

// An executor that names itself in its outcome, so a test can tell two of one id apart.
class NamedExec final : public IRuleExecutor {
public:
    NamedExec(std::int32_t id, std::string name) : id_(id), name_(std::move(name)) {}
    std::int32_t ruleTypeId() const override { return id_; }
    ExecResult execute(const RuleRecord&, RunContext&) const override { return failOutcome(name_); }

private:
    std::int32_t id_;
    std::string name_;
};

TEST(ExecutorRegistry, filesAnExecutorUnderItsOwnIdAndKeepsTheFirstOfAnId) {
    ExecutorRegistry registry;
    const std::size_t registered = registry.size();
    registry.add(nullptr);
    EXPECT_EQ(registry.size(), registered);

    registry.add(std::make_unique<NamedExec>(901, "first"));
    const IRuleExecutor* first = registry.find(901);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ruleTypeId(), 901);
    EXPECT_FALSE(first->acceptsScope());

    registry.add(std::make_unique<NamedExec>(901, "second"));
    EXPECT_EQ(registry.find(901), first);
    EXPECT_EQ(registry.size(), registered + 1);
}

TEST(ExecutorRegistry, typesWithoutALocalExecutorFindNone) {
    const ExecutorRegistry registry;
    for (const std::int32_t id : {49, 51, 0, -1, 57, 1000}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(registry.find(id), nullptr);
    }
}

TEST(ExecutorRegistry, everyRegisteredExecutorAnswersItsKey) {
    const ExecutorRegistry registry;
    for (std::int32_t id = -2; id <= 60; ++id) {
        if (const IRuleExecutor* e = registry.find(id)) {
            EXPECT_EQ(e->ruleTypeId(), id);
            const bool scoped = id == 31 || id == 35 || id == 36 || id == 41;
            EXPECT_EQ(e->acceptsScope(), scoped) << id;
        }
    }
}

}  // namespace
}  // namespace QV::Rules
