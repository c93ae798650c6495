// Calculated property values brought up to date on the stand-in: what is written, what is left,
// the undo step, and the Teamwork refusals.

#include "addon/features/CalcSyncService.hpp"
#include "addon/features/GeometryOpsFixture.hpp"
#include "store/Calc.hpp"

namespace QV::Test::GeomOps {
namespace {

using Addon::Svc::CalcSyncIssue;
using Addon::Svc::CalcSyncService;

class CalcSyncServiceTest : public GeometryOpsTest {
protected:
    Calc::ContextCalcul calculation;
    CalcSyncService sync{elements, acHost, properties, store, calculation, journal};

    double stored(const AcGuid& g, const std::string& column) {
        auto v = properties.readCalcValue(g, column);
        return v ? *v : -1;
    }
    void share(bool reachable) {
        host.teamwork().setShared(true);
        host.teamwork().setServerReachable(reachable);
        host.teamwork().addMember(2, "Ioana Pop");
    }
};

TEST_F(CalcSyncServiceTest, aProjectWithoutOwnElementsWritesNothing) {
    host.test().clearCalls();
    auto outcome = sync.syncCalculatedFields();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->written, 0);
    EXPECT_EQ(outcome->unchanged, 0);
    EXPECT_TRUE(outcome->issues.empty());
    EXPECT_EQ(host.test().count("undo.run"), 0u);
}

TEST_F(CalcSyncServiceTest, staleValuesAreWrittenOnceInOneStep) {
    const Zone a = zone("ZFPropusa", square(0, 0, 10));
    const Zone b = zone("ZonaReglementareSuplimentara", square(20, 0, 5), "ZRS1");
    const auto names = undoNames();
    auto first = sync.syncCalculatedFields();
    ASSERT_TRUE(first.has_value()) << first.error().message;
    EXPECT_EQ(first->written, 2);
    EXPECT_EQ(first->unchanged, 0);
    EXPECT_TRUE(first->issues.empty());
    EXPECT_DOUBLE_EQ(stored(a.element, "Arie_ZF"), 100);
    EXPECT_DOUBLE_EQ(stored(b.element, "Arie_ZRS"), 25);
    ASSERT_EQ(undoNames().size(), names.size() + 1);
    EXPECT_EQ(undoNames().back(), "Quorvia calculated fields update");

    auto second = sync.syncCalculatedFields();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->written, 0);
    EXPECT_EQ(second->unchanged, 2);
    EXPECT_EQ(undoNames().size(), names.size() + 1);

    // A new outline: only that zone's value is rewritten.
    ASSERT_TRUE(acHost.runUndoable("edit", [&]() -> Core::Status {
        AcBridge::ElementChange change;
        change.geometry = square(0, 0, 12);
        return elements.change(a.element, change);
    }));
    Limba::Seteaza(Limba::kRomana);
    auto third = sync.syncCalculatedFields();
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(third->written, 1);
    EXPECT_EQ(third->unchanged, 1);
    EXPECT_DOUBLE_EQ(stored(a.element, "Arie_ZF"), 144);
    EXPECT_EQ(undoNames().back(), "Sincronizare campuri calculate Quorvia");
}

TEST_F(CalcSyncServiceTest, anElementWithoutIdentityIsStillRecomputed) {
    AcBridge::ElementSpec spec;
    spec.schemaLayer = "ZFPropusa";
    spec.geometry = square(0, 0, 4);
    spec.noIdentity = true;
    AcGuid guid;
    ASSERT_TRUE(acHost.runUndoable("setup", [&]() -> Core::Status {
        auto created = elements.create(spec);
        if (!created) return std::unexpected(created.error());
        guid = *created;
        return {};
    }));
    auto outcome = sync.syncCalculatedFields();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->written, 1);
    EXPECT_DOUBLE_EQ(stored(guid, "Arie_ZF"), 16);
}

TEST_F(CalcSyncServiceTest, teamworkRefusalsBecomeIssues) {
    const Zone a = zone("ZFPropusa", square(0, 0, 10));
    const Zone b = zone("ZFPropusa", square(20, 0, 10));
    {
        share(false);
        const auto names = undoNames();
        auto outcome = sync.syncCalculatedFields();
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->written, 0);
        EXPECT_EQ(outcome->issues, (std::vector<CalcSyncIssue>{{a.element, 19, ""}, {b.element, 19, ""}}));
        EXPECT_EQ(undoNames(), names);
    }
    {
        host.teamwork().setServerReachable(true);
        Host::Guid held;
        held.bytes = b.element.bytes;
        host.teamwork().holdElements(std::span(&held, 1), 2);
        auto outcome = sync.syncCalculatedFields();
        ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
        EXPECT_EQ(outcome->written, 1);
        EXPECT_EQ(outcome->issues, (std::vector<CalcSyncIssue>{{b.element, 18, "Ioana Pop"}}));
        EXPECT_DOUBLE_EQ(stored(a.element, "Arie_ZF"), 100);
        EXPECT_EQ(undoNames().back(), "Quorvia calculated fields update");
        Host::Guid mine;
        mine.bytes = a.element.bytes;
        EXPECT_EQ(host.teamwork().ownerOf(mine), 0);  // reserved for the call only
    }
}

}  // namespace
}  // namespace QV::Test::GeomOps
