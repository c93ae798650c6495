#include "addon/features/ValidationService.hpp"

#include <gtest/gtest.h>

#include "core/Ceas.hpp"

namespace QV::Addon::Svc {
namespace {

TEST(ValidationService, mergesFlushChangesPerLayerAndDrainsThem) {
    ValidationService v;
    const auto a = *Core::Uuid::parse("00000000-0000-4000-8000-00000000000a");
    const auto b = *Core::Uuid::parse("00000000-0000-4000-8000-00000000000b");
    using K = ValidationService::ChangeKind;
    const std::vector<ValidationService::FeatureChange> first{{b, "ZFPropusa", K::Created, 1}, {a, "PlanSpatial", K::Geometry, 2}};
    const std::vector<ValidationService::FeatureChange> second{{b, "ZFPropusa", K::Attributes, 2}, {a, "ZFPropusa", K::Removed, 3}};
    v.noteChangedFeatures(first);
    v.noteChangedFeatures(second);
    const ValidationService::ChangeSet expected{{"PlanSpatial", {a}}, {"ZFPropusa", {a, b}}};
    EXPECT_EQ(expected, v.changeSet());
    EXPECT_EQ(expected, v.drainChanges());
    EXPECT_TRUE(v.changeSet().empty());
    EXPECT_FALSE(v.zoneTypeResolver()) << "no rule pack: no resolver";
}

TEST(ValidationService, notesTheTimeOfAChangeFromTheEventClockAndRunsItsHook) {
    Ceas::SeteazaSursa([] { return std::int64_t{42'000'000}; });
    ValidationService v;
    EXPECT_FALSE(v.lastChange().has_value());
    v.noteChange();
    Ceas::SeteazaSursa({});
    EXPECT_EQ(42'000'000, v.lastChange());
    EXPECT_TRUE(v.resultStale());
    int runs = 0;
    v.runBeforeFullRun();
    v.setBeforeFullRun([&] { ++runs; });
    v.runBeforeFullRun();
    EXPECT_EQ(1, runs);
}

}  // namespace
}  // namespace QV::Addon::Svc
