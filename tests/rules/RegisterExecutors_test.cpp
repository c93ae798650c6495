#include "rules/ExecutorRegistry.hpp"

#include <gtest/gtest.h>

#include <set>

namespace QV::Rules {
namespace {

TEST(RegisterExecutors, fiftyFourTypesWithScopeOnlyForTheFeatureChecks) {
    const ExecutorRegistry registry;
    EXPECT_EQ(registry.size(), 54u);
    const std::set<std::int32_t> scoped{31, 35, 36, 41};
    for (std::int32_t id = -1; id <= 60; ++id) {
        const bool expected = (id >= 1 && id <= 48) || id == 50 || (id >= 52 && id <= 56);
        const auto* executor = registry.find(id);
        ASSERT_EQ(executor != nullptr, expected) << id;
        if (!executor) continue;
        EXPECT_EQ(executor->ruleTypeId(), id);
        EXPECT_EQ(executor->acceptsScope(), scoped.contains(id)) << id;
    }
}

}  // namespace
}  // namespace QV::Rules
