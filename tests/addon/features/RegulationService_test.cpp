// The regulation rows: objects of the stand-in project, their mirror in a real working store,
// the rebuild of that mirror and its notifications, Teamwork reservations, and the stored CBOR
// read back by python3-cbor2.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "acbridge/common/detail/AddOnObjectStoreImpl.hpp"
#include "addon/features/JournalService.hpp"
#include "addon/features/RegulationService.hpp"
#include "api/Host.hpp"
#include "core/Cbor.hpp"
#include "core/Dosare.hpp"
#include "store/Journal.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/WorkingStore.hpp"
#include "support/TestSupport.hpp"

namespace QV::Test::Regulation {
namespace {

using Addon::Svc::RefacereRegulament;
using Addon::Svc::RegulationService;
using Store::RegulationRow;

RegulationRow makeRow(std::string cod, bool detailed = false, std::string type = "tip") {
    RegulationRow r;
    r.featureUuid = Core::Uuid::random();
    r.cod = std::move(cod);
    r.detailed = detailed;
    r.pot = 35;
    r.cut = 0.9;
    r.attrs.set(detailed ? "Cod_SZF_ZRS_D" : "Cod_ZF_ZRS", r.cod);
    r.attrs.set("Tip_ZF_ZRS", std::move(type));
    return r;
}

class RegulationServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store.openDir(dir.path() / "store"));
        service.onChanged = [this] { ++notices; };
    }

    TempDir dir;
    ScopedEnv dataRoot{"QV_DATA_ROOT", dir.path().string()};
    Host::Host host;
    AcBridge::detail::AddOnObjectStoreImpl objects{host};
    Store::WorkingStore store;
    Store::Journal journalFile;
    Addon::Svc::JournalService journal{journalFile, objects};
    RegulationService service{objects, journal, store};
    int notices = 0;

    void put(const RegulationRow& r) { ASSERT_TRUE(service.upsertRow(r)); }

    // Active features of the layer, by UUID text.
    std::vector<std::string> active(std::string_view layer) {
        std::vector<std::string> out;
        Store::ReadSnapshot snapshot = Store::openSnapshot(store);
        EXPECT_TRUE(snapshot.isOpen());
        auto rows = snapshot.authoredFeatures(layer);
        EXPECT_TRUE(rows.has_value());
        if (rows)
            for (const auto& r : *rows) out.push_back(r.featureUuid);
        return out;
    }
    std::int64_t generation(const Core::Uuid& u) {
        auto g = store.generationOf(u);
        return g && *g ? **g : 0;
    }
};

TEST_F(RegulationServiceTest, rowsAreListedByKindAndFoundByExactCode) {
    const auto zf10 = makeRow("ZF10"), zf11 = makeRow("ZF11"), l1a = makeRow("L1a", true);
    put(zf10);
    put(l1a);
    put(zf11);
    // An empty object under the prefix is not a row.
    ASSERT_TRUE(objects.write("Quorvia.RLU.gol", std::vector<std::uint8_t>{}));

    auto rlu = service.rluRows();
    ASSERT_TRUE(rlu.has_value());
    EXPECT_EQ(*rlu, (std::vector<RegulationRow>{zf10, zf11}));
    auto rlud = service.rludRows();
    ASSERT_TRUE(rlud.has_value());
    EXPECT_EQ(*rlud, std::vector<RegulationRow>{l1a});

    auto found = service.row("ZF11");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, zf11);
    for (const char* cod : {"ZF99", "zf10", "L1a", ""}) {
        SCOPED_TRACE(cod);
        auto missing = service.row(cod);
        ASSERT_FALSE(missing.has_value());
        EXPECT_EQ(missing.error().code, Core::ErrorCode::NotFound);
        EXPECT_EQ(missing.error().message, "no RLU row for the given cod");
        EXPECT_EQ(missing.error().where, "RegulationService::row");
    }

    // Two objects carrying the same code: the first listed wins.
    RegulationRow twin = makeRow("ZF10", false, "geaman");
    ASSERT_TRUE(objects.write("Quorvia.RLU.ZF10-copie", RegulationRow::toCbor(twin)));
    EXPECT_EQ(service.row("ZF10")->attrs, zf10.attrs);
}

// A row object whose featureUuid is one byte short: it does not decode.
std::vector<std::uint8_t> damagedRow(std::string cod) {
    Cbor::Writer w;
    w.beginMap(2);
    w.writeText("cod");
    w.writeText(cod);
    w.writeText("featureUuid");
    w.writeBytes(std::vector<std::uint8_t>(15, 1));
    return w.take();
}

TEST_F(RegulationServiceTest, anUndecodableObjectIsSkippedWithAWarningAndHidesNoOtherRow) {
    const auto zf10 = makeRow("ZF10"), zf11 = makeRow("ZF11");
    put(zf10);
    put(zf11);
    ASSERT_TRUE(objects.write("Quorvia.RLU.ZF105", damagedRow("ZF105")));

    auto read = service.readRows(RegulationService::kRluPrefix);
    ASSERT_TRUE(read.has_value()) << read.error().message;
    EXPECT_EQ(read->randuri, (std::vector<RegulationRow>{zf10, zf11}));
    EXPECT_EQ(read->sarite, (std::vector<Addon::Svc::RandSarit>{{"Quorvia.RLU.ZF105", "featureUuid must be 16 bytes"}}));
    auto rows = service.rluRows();
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->size(), 2u);
    auto found = service.row("ZF11");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, zf11);
    EXPECT_TRUE(service.rludRows().has_value());

    const auto log = readFile(Dosare::FisierulDeLog());
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("WARN RegulationService skipped the regulation object \"Quorvia.RLU.ZF105\""), std::string::npos)
        << text;
}

TEST_F(RegulationServiceTest, aRebuildWithASkippedObjectMirrorsTheRestAndOrphansNothing) {
    // The damaged object's row was mirrored while it was still readable; another row is gone.
    const auto damaged = makeRow("ZF12"), gone = makeRow("ZF13"), kept = makeRow("ZF10");
    for (const auto& r : {damaged, gone, kept}) ASSERT_TRUE(service.mirrorRowToStore(r));
    put(kept);
    const auto fresh = makeRow("L1a", true);
    put(fresh);
    ASSERT_TRUE(objects.write(RegulationRow::objectId(damaged), damagedRow("ZF12")));

    auto first = service.remirrorAll();
    ASSERT_TRUE(first.has_value()) << first.error().message;
    EXPECT_EQ(*first, (RefacereRegulament{.inserate = 1, .neschimbate = 1}));
    EXPECT_EQ(generation(damaged.featureUuid), 1);
    EXPECT_EQ(generation(gone.featureUuid), 1);
    EXPECT_EQ(active("RegulamentLocalUrbanismDetaliat"), std::vector<std::string>{fresh.featureUuid.toString()});

    // Once the damaged object is mended, the rebuild orphans what is really gone.
    put(damaged);
    auto second = service.remirrorAll();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, (RefacereRegulament{.orfane = 1, .neschimbate = 3}));
    EXPECT_EQ(generation(gone.featureUuid), 0);
}

TEST_F(RegulationServiceTest, anEmptyCodeIsRefusedAndWritesNothing) {
    RegulationRow r = makeRow("");
    auto up = service.upsertRow(r);
    ASSERT_FALSE(up.has_value());
    EXPECT_EQ(up.error().code, Core::ErrorCode::State);
    EXPECT_EQ(up.error().message, "regulation row requires a non-empty cod");
    EXPECT_EQ(up.error().where, "RegulationService::upsertRow");
    auto rm = service.removeRow(r);
    ASSERT_FALSE(rm.has_value());
    EXPECT_EQ(rm.error().where, "RegulationService::removeRow");
    EXPECT_TRUE(objects.listByPrefix("Quorvia.")->empty());
}

TEST_F(RegulationServiceTest, mirroringWritesTheRowsLayerAndRaisesTheGeneration) {
    const auto rlu = makeRow("ZF10"), rlud = makeRow("L1a", true);
    ASSERT_TRUE(service.mirrorRowToStore(rlu));
    ASSERT_TRUE(service.mirrorRowToStore(rlud));
    EXPECT_EQ(active("RegulamentLocalUrbanism"), std::vector<std::string>{rlu.featureUuid.toString()});
    EXPECT_EQ(active("RegulamentLocalUrbanismDetaliat"), std::vector<std::string>{rlud.featureUuid.toString()});
    EXPECT_EQ(generation(rlu.featureUuid), 1);
    ASSERT_TRUE(service.mirrorRowToStore(rlu));
    EXPECT_EQ(generation(rlu.featureUuid), 2);
    EXPECT_EQ(notices, 3);
    // Mirroring never writes the objects.
    EXPECT_TRUE(objects.listByPrefix("Quorvia.")->empty());

    store.close();
    EXPECT_TRUE(service.mirrorRowToStore(rlu));
    EXPECT_EQ(notices, 3);
}

TEST_F(RegulationServiceTest, removingARowOrphansItsFeatureEvenWhenTheObjectIsGone) {
    const auto r = makeRow("ZF10");
    put(r);
    ASSERT_TRUE(service.mirrorRowToStore(r));
    notices = 0;
    ASSERT_TRUE(service.removeRow(r));
    EXPECT_TRUE(objects.listByPrefix("Quorvia.RLU.")->empty());
    EXPECT_EQ(generation(r.featureUuid), 0);  // no active feature
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(service.removeRow(r));  // already gone: still no error

    // With the store closed only the object goes.
    const auto other = makeRow("ZF11");
    put(other);
    store.close();
    notices = 0;
    ASSERT_TRUE(service.removeRow(other));
    EXPECT_TRUE(objects.listByPrefix("Quorvia.RLU.")->empty());
    EXPECT_EQ(notices, 0);
}

TEST_F(RegulationServiceTest, rebuildingBringsTheMirrorInStepWithTheObjects) {
    const auto kept = makeRow("ZF10"), changed = makeRow("ZF11"), moved = makeRow("L1a"), gone = makeRow("ZF12");
    for (const auto& r : {kept, changed, moved, gone}) {
        put(r);
        ASSERT_TRUE(service.mirrorRowToStore(r));
    }
    const auto fresh = makeRow("ZF13");
    put(fresh);
    RegulationRow changedNow = changed;
    changedNow.attrs.set("POT", std::int64_t{40});
    put(changedNow);
    RegulationRow movedNow = moved;
    movedNow.detailed = true;
    ASSERT_TRUE(service.removeRow(moved));  // the RLU object goes; the feature is orphaned here
    put(movedNow);
    ASSERT_TRUE(objects.remove(RegulationRow::objectId(gone)));

    auto first = service.remirrorAll();
    ASSERT_TRUE(first.has_value()) << first.error().message;
    // moved: orphaned by removeRow, so the store has no active feature for it: inserted again.
    EXPECT_EQ(*first, (RefacereRegulament{.inserate = 2, .actualizate = 1, .orfane = 1, .neschimbate = 1}));
    EXPECT_EQ(generation(gone.featureUuid), 0);
    EXPECT_EQ(active("RegulamentLocalUrbanismDetaliat"), std::vector<std::string>{moved.featureUuid.toString()});

    auto second = service.remirrorAll();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, (RefacereRegulament{.neschimbate = 4}));
}

TEST_F(RegulationServiceTest, aRowMovedToTheDetailedKindUnderItsUuidIsAnUpdate) {
    const auto r = makeRow("ZF10");
    put(r);
    ASSERT_TRUE(service.mirrorRowToStore(r));
    ASSERT_TRUE(objects.remove(RegulationRow::objectId(r)));
    RegulationRow detailed = r;
    detailed.detailed = true;
    put(detailed);
    auto result = service.remirrorAll();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, (RefacereRegulament{.actualizate = 1}));
    EXPECT_TRUE(active("RegulamentLocalUrbanism").empty());
    EXPECT_EQ(active("RegulamentLocalUrbanismDetaliat").size(), 1u);
}

TEST_F(RegulationServiceTest, aProjectWithoutRowsOrphansEveryMirroredFeature) {
    const auto a = makeRow("ZF10"), b = makeRow("L1a", true);
    ASSERT_TRUE(service.mirrorRowToStore(a));
    ASSERT_TRUE(service.mirrorRowToStore(b));
    auto result = service.remirrorAll();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, (RefacereRegulament{.orfane = 2}));
    EXPECT_TRUE(active("RegulamentLocalUrbanism").empty());
    EXPECT_TRUE(active("RegulamentLocalUrbanismDetaliat").empty());

    store.close();
    auto closed = service.remirrorAll();
    ASSERT_FALSE(closed.has_value());
    EXPECT_EQ(closed.error().code, Core::ErrorCode::NotFound);
    EXPECT_EQ(closed.error().message, "no working store open");
}

TEST_F(RegulationServiceTest, aQuietRebuildNotifiesOnceOrNotAtAll) {
    for (int i = 0; i < 5; ++i) put(makeRow("ZF1" + std::to_string(i)));
    notices = 0;
    auto first = service.remirrorAllQuiet();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->inserate, 5u);
    EXPECT_EQ(notices, 1);
    auto second = service.remirrorAllQuiet();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(notices, 1);
    // Outside the quiet rebuild every change notifies again.
    ASSERT_TRUE(service.mirrorRowToStore(makeRow("ZF20")));
    EXPECT_EQ(notices, 2);
}

TEST_F(RegulationServiceTest, aRowHeldByAColleagueCannotBeReserved) {
    const auto r = makeRow("ZF10");
    put(r);
    const auto other = makeRow("ZF11");
    host.teamwork().setShared(true);
    host.teamwork().setServerReachable(true);
    host.teamwork().addMember(2, "Ioana Pop");
    host.teamwork().holdObject(*host.addOnObjects().find(RegulationRow::objectId(r)), 2);

    auto reserved = service.reserveRows({r});
    ASSERT_FALSE(reserved.has_value());
    EXPECT_EQ(reserved.error().message, "AddOnObject reserved by someone else (Teamwork)");
    // A row without an object yet, and no row at all, reserve and release freely.
    EXPECT_TRUE(service.reserveRows({other}));
    EXPECT_TRUE(service.reserveRows({}));
    EXPECT_TRUE(service.releaseRows({other}));
}

TEST_F(RegulationServiceTest, rowsJsonListsTheRowsInOrder) {
    RegulationRow r = makeRow("ZF10");
    const auto j = RegulationService::rowsJson({r, makeRow("L1a", true)});
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0].dump(), R"({"attrs":{"Cod_ZF_ZRS":"ZF10","Tip_ZF_ZRS":"tip"},"cod":"ZF10","cut":0.9,"detailed":false,"pot":35})");
    EXPECT_EQ(j[1]["detailed"], true);
}

// What upsertRow stored, read by cbor2: the record's seven keys with their types.
TEST_F(RegulationServiceTest, storedRowsDecodeWithCbor2) {
    RegulationRow r = makeRow("ZF10");
    r.pot = -1;  // stored as the 64-bit widening of the signed value
    r.attrs.set("Denumire", std::string("Zonă de locuințe"));
    put(r);
    auto listed = objects.listByPrefix("Quorvia.RLU.ZF10");
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 1u);
    writeFile(dir.path() / "row.cbor", std::string(listed->front().contents.begin(), listed->front().contents.end()));
    writeFile(dir.path() / "check.py", R"PY(
import sys, json, cbor2
d = cbor2.loads(open(sys.argv[1], "rb").read())
print(json.dumps({
    "keys": list(d.keys()),
    "attrs": json.loads(d["attrs"]),
    "cod": d["cod"],
    "cut": d["cut"], "cutIsFloat": isinstance(d["cut"], float),
    "detailed": d["detailed"],
    "uuid": d["featureUuid"].hex(), "uuidLen": len(d["featureUuid"]),
    "pot": d["pot"], "v": d["v"]}, sort_keys=True, ensure_ascii=False))
)PY");
    const std::string python = systemPython();
    ASSERT_FALSE(python.empty()) << "python3 is a set-up fault";
    std::string out;
    ASSERT_EQ(runCommand(python + " " + (dir.path() / "check.py").string() + " " + (dir.path() / "row.cbor").string(), &out), 0)
        << out;
    const auto got = nlohmann::json::parse(out);
    EXPECT_EQ(got["keys"], nlohmann::json::parse(R"(["attrs","cod","cut","detailed","featureUuid","pot","v"])"));
    EXPECT_EQ(got["attrs"]["Denumire"], "Zonă de locuințe");
    EXPECT_EQ(got["attrs"]["Cod_ZF_ZRS"], "ZF10");
    EXPECT_EQ(got["cod"], "ZF10");
    EXPECT_EQ(got["cut"], 0.9);
    EXPECT_EQ(got["cutIsFloat"], true);
    EXPECT_EQ(got["detailed"], false);
    EXPECT_EQ(got["uuidLen"], 16);
    std::string hexUuid = r.featureUuid.toString();
    std::erase(hexUuid, '-');
    EXPECT_EQ(got["uuid"], hexUuid);
    EXPECT_EQ(got["pot"], 18446744073709551615ull);
    EXPECT_EQ(got["v"], 1);
}

}  // namespace
}  // namespace QV::Test::Regulation
