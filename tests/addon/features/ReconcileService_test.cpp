// The store compared with the model and repaired, on the stand-in host: the coordinator's
// observers stay off, so host edits made here escape it as they escape an add-on that is not
// loaded.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "SyncFixture.hpp"
#include "addon/features/ReconcileService.hpp"

namespace QV::Addon::Svc {
void PrintTo(const ReconcileReport& r, std::ostream* os) {
    *os << "{checked " << r.checked << ", mismatched " << r.mismatched << ", metadataStale " << r.metadataStale
        << ", orphanedRows " << r.orphanedRows << ", unsynced " << r.unsynced << ", unadopted " << r.unadopted
        << ", unadoptedShapes " << r.unadoptedShapes << ", multiPartSkipped " << r.multiPartSkipped << ", readErrors "
        << r.readErrors << ", requeued " << r.requeued << ", orphanQueued " << r.orphanQueued << "}";
}
}  // namespace QV::Addon::Svc

namespace QV::Addon::Svc::SyncTest {
namespace {

using Cause = AcBridge::ElementEventCause;

class Reconcile : public SyncFixture {
protected:
    std::int32_t zf = 0;
    ReconcileService service{*services.elements, store, *sync, journalService};

    void SetUp() override {
        SyncFixture::SetUp();
        zf = ownLayer("ZFPropusa");
    }

    // A zone the store holds in step.
    AcBridge::AcGuid synced(std::vector<Host::Coord> outline, const Core::Uuid& feature) {
        const auto g = zone(zf, std::move(outline), feature);
        own(g, Cause::Created);
        settle();
        EXPECT_EQ(feature.toString(), featureOf(g));
        return g;
    }
    void removeUnnoticed(const AcBridge::AcGuid& g) {
        ASSERT_EQ(Host::kOk, step([&] {
                      const Host::Guid del[] = {hg(g)};
                      return host.elements().remove(del);
                  }));
    }
    void setHostUserData(const AcBridge::AcGuid& g, Host::UserData ud) {
        ASSERT_EQ(Host::kOk, step([&] { return host.elements().setUserData(hg(g), std::move(ud)); }));
    }
    std::string state(const Core::Uuid& feature) {
        return storeText("SELECT state FROM qv_features WHERE feature_uuid='" + feature.toString() + "'");
    }
};

TEST_F(Reconcile, withoutAnOpenStoreAuditAndRepairFailAndQueueNothing) {
    const auto g = zone(zf, rect(0, 0, 10, 10), Core::Uuid::random());
    (void)g;
    using Call = Core::Result<ReconcileReport> (ReconcileService::*)();
    for (const Call call : {&ReconcileService::audit, &ReconcileService::reconcile}) {
        auto r = (service.*call)();
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(9, r.error().codeNumber());
        EXPECT_EQ("no working store open — open and sync a project first", r.error().message);
        EXPECT_EQ("ReconcileService", r.error().where);
    }
    EXPECT_EQ(0u, sync->stats().elementEvents);
    EXPECT_FALSE(store.isOpen());
}

// One model with every kind of divergence: the audit counts each once and changes nothing; the
// repair brings the store in step except where an element cannot be read, whose row it keeps.
TEST_F(Reconcile, theAuditCountsEachDivergenceAndTheRepairMendsItWithoutOrphaningUnreadableElements) {
    const Core::Uuid inStep = Core::Uuid::random(), edited = Core::Uuid::random(), restamped = Core::Uuid::random(),
                     multi = Core::Uuid::random(), gone = Core::Uuid::random(), goneTwoParts = Core::Uuid::random(),
                     unreadable = Core::Uuid::random(), unsynced = Core::Uuid::random();
    synced(rect(0, 0, 10, 10), inStep);
    const auto e = synced(rect(20, 0, 30, 10), edited);
    const auto r = synced(rect(40, 0, 50, 10), restamped);
    const auto m1 = zone(zf, rect(60, 0, 70, 10), multi);
    const auto m2 = zone(zf, rect(70, 0, 80, 10), multi);
    own(m1, Cause::Created);
    own(m2, Cause::Created);
    settle();
    const auto g = synced(rect(100, 0, 110, 10), gone);
    const auto g1 = zone(zf, rect(120, 0, 130, 10), goneTwoParts);
    const auto g2 = zone(zf, rect(130, 0, 140, 10), goneTwoParts);
    own(g1, Cause::Created);
    own(g2, Cause::Created);
    settle();
    const auto u = synced(rect(160, 0, 170, 10), unreadable);
    ASSERT_EQ(2, std::stoi(storeText("SELECT count(*) FROM qv_link WHERE feature_uuid='" + goneTwoParts.toString() + "'")));

    // What happens while nobody listens.
    ASSERT_EQ(Host::kOk, step([&] {
                  auto el = host.elements().get(hg(e));
                  std::get<Host::ZoneData>(el->body).outline = Host::Outline::fromRings({rect(20, 0, 35, 10)});
                  return host.elements().change(*el);
              }));
    Core::UserData ahead = *identity(r);
    ahead.generation = 7;
    setHostUserData(r, Host::UserData{ahead.udVersion, 0x5757, 0, Core::UserDataCodec::encode(ahead)});
    removeUnnoticed(g);
    removeUnnoticed(g1);
    removeUnnoticed(g2);
    setHostUserData(u, Host::UserData{1, 0x5757, 0, {0xFF, 0x00, 0x13}});
    zone(zf, rect(200, 0, 210, 10), unsynced);
    zone(zf, rect(220, 0, 230, 10));  // a shape without identity
    AcBridge::ElementSpec point;          // and a point without identity
    point.schemaLayer = "ZFPropusa";
    point.geometry = Core::Geom::Geometry::fromPoint({250, 5});
    point.noIdentity = true;
    ASSERT_EQ(Host::kOk, step([&] { return services.elements->create(point) ? Host::kOk : Host::kErrGeneral; }));

    ReconcileReport expected;
    expected.checked = 7;
    expected.mismatched = 1;
    expected.metadataStale = 1;
    expected.orphanedRows = 2;
    expected.unsynced = 1;
    expected.unadopted = 2;
    expected.unadoptedShapes = 1;
    expected.multiPartSkipped = 1;
    expected.readErrors = 1;
    const std::uint64_t eventsBefore = sync->stats().elementEvents;
    const std::size_t steps = host.undo().history().size();
    host.test().clearCalls();
    auto audit = service.audit();
    ASSERT_TRUE(audit.has_value()) << audit.error().message;
    EXPECT_EQ(expected, *audit);
    EXPECT_EQ(eventsBefore, sync->stats().elementEvents) << "an audit queues nothing";
    EXPECT_EQ("active", state(gone));
    EXPECT_NE(0u, host.test().count("elements.get"));
    for (const auto& call : host.test().calls())
        EXPECT_TRUE(call.op.starts_with("elements.get") || call.op.starts_with("elements.list") ||
                    call.op.starts_with("elements.userData") || call.op.starts_with("attributes.") ||
                    call.op.starts_with("properties.") || call.op.starts_with("geo"))
            << "an audit only reads: " << call.op;

    const std::size_t rowsBefore = journalRows().size();
    auto repair = service.reconcile();
    ASSERT_TRUE(repair.has_value()) << repair.error().message;
    expected.requeued = services.elements->ownElements().size();
    expected.orphanQueued = 3;  // one per link of the two gone features
    EXPECT_EQ(9u, expected.requeued);
    EXPECT_EQ(expected, *repair);

    EXPECT_EQ(steps, host.undo().history().size()) << "no copy among them: no undo step";
    // The repair flushed at once: no quiet period, no loop turn.
    EXPECT_EQ("orphaned", state(gone));
    EXPECT_EQ("orphaned", state(goneTwoParts));
    EXPECT_EQ("active", state(unreadable)) << "an element that fails to read is not gone";
    EXPECT_EQ(unreadable.toString(), featureOf(u));
    EXPECT_EQ("2", storeText("SELECT qv_gen FROM qv_features WHERE feature_uuid='" + edited.toString() + "'"));
    EXPECT_EQ(unsynced.toString(), storeText("SELECT feature_uuid FROM qv_features WHERE feature_uuid='" +
                                             unsynced.toString() + "'"));
    // The multi-part feature is left out of the audit (the flush's business, not the repair's).
    // The gone two-part feature loses one part (its geometry is the other one now), then the
    // other (it is orphaned): one row for each.
    const auto rowsBesides = [&](std::size_t from) {
        std::vector<std::string> out;
        const auto rows = journalRows();
        for (std::size_t i = from; i < rows.size(); ++i)
            if (rows[i].uuid != multi.toString()) out.push_back(rows[i].kind + "/" + rows[i].uuid);
        return out;
    };
    std::vector<std::string> written = rowsBesides(rowsBefore);
    std::sort(written.begin(), written.end());
    std::vector<std::string> expectedRows{"create/" + unsynced.toString(), "geometry/" + edited.toString(),
                                          "geometry/" + goneTwoParts.toString(), "orphan/" + gone.toString(),
                                          "orphan/" + goneTwoParts.toString()};
    std::sort(expectedRows.begin(), expectedRows.end());
    EXPECT_EQ(expectedRows, written);

    auto after = service.audit();
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(6u, after->checked);
    EXPECT_EQ(0u, after->mismatched);
    EXPECT_EQ(0u, after->orphanedRows);
    EXPECT_EQ(0u, after->unsynced);
    EXPECT_EQ(1u, after->readErrors);
    EXPECT_EQ(1u, after->multiPartSkipped);

    // Nothing left to do: a second repair re-queues everything and writes nothing.
    const std::size_t rowsAfter = journalRows().size();
    auto again = service.reconcile();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(9u, again->requeued);
    EXPECT_EQ(0u, again->orphanQueued);
    EXPECT_EQ(std::vector<std::string>{}, rowsBesides(rowsAfter));
}

TEST_F(Reconcile, shapesWithoutIdentityCountWhateverTheStore) {
    zone(zf, rect(0, 0, 10, 10));
    zone(zf, rect(20, 0, 30, 10), Core::Uuid::random());
    const auto nilIdentity = zone(zf, rect(40, 0, 50, 10), Core::Uuid::random());
    Core::UserData nil = *identity(nilIdentity);
    nil.featureUuid = Core::Uuid{};
    setHostUserData(nilIdentity, Host::UserData{nil.udVersion, 0x5757, 0, Core::UserDataCodec::encode(nil)});
    const auto broken = zone(zf, rect(60, 0, 70, 10), Core::Uuid::random());
    setHostUserData(broken, Host::UserData{1, 0x5757, 0, {0xFF}});
    layer("Foreign");
    auto count = service.unadoptedShapes();
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(2u, *count) << "no identity and a nil identity count; an unreadable one does not";
}

}  // namespace
}  // namespace QV::Addon::Svc::SyncTest
