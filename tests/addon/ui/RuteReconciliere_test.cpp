// The palette's comparison of the working store with the model: the audit, the repair and the
// count of shapes without an identity, through the page's own call path.

#include "RouterFixture.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

using ReconcileRoutes = RouterFixture;

TEST_F(ReconcileRoutes, auditRepairAndUnadoptedShapes) {
    // Nothing open yet: the audit and the repair say so; the count reads the model only.
    for (const char* route : {"reconcileAudit", "reconcile"}) {
        const json r = callJson(route);
        EXPECT_EQ("E_NOT_READY", r["error"]["code"]) << route << " " << r.dump();
    }

    const std::int32_t zones = ownLayer("ZFPropusa");
    zone(zones, rect(0, 0, 10, 10), Core::Uuid::random());
    zone(zones, rect(10, 0, 20, 10), std::nullopt);
    syncModel();

    const json shapes = callJson("formeFaraIdentitate");
    ASSERT_EQ(true, shapes["ok"]) << shapes.dump();
    EXPECT_EQ(1u, shapes["data"]["formeFaraIdentitate"].get<std::uint64_t>());

    const json audit = callJson("reconcileAudit");
    ASSERT_EQ(true, audit["ok"]) << audit.dump();
    // The report's eleven counts, and the audit repairs nothing.
    std::set<std::string> keys;
    for (const auto& [key, value] : audit["data"].items()) {
        keys.insert(key);
        EXPECT_TRUE(value.is_number_unsigned()) << key;
    }
    EXPECT_EQ((std::set<std::string>{"checked", "mismatched", "metadataStale", "orphanedRows", "unsynced", "unadopted",
                                     "unadoptedShapes", "multiPartSkipped", "readErrors", "requeued", "orphanQueued"}),
              keys);
    EXPECT_EQ(1u, audit["data"]["checked"].get<std::uint64_t>());
    EXPECT_EQ(1u, audit["data"]["unadopted"].get<std::uint64_t>());
    EXPECT_EQ(0u, audit["data"]["requeued"].get<std::uint64_t>());

    const json repair = callJson("reconcile");
    ASSERT_EQ(true, repair["ok"]) << repair.dump();
    EXPECT_GE(repair["data"]["requeued"].get<std::uint64_t>(), 1u);
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest
