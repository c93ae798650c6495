// The journal rows the flush builds: their payload and the row of an orphaned store row.

#include <gtest/gtest.h>

#include <fstream>

#include "addon/features/SyncCoordinator.hpp"
#include "core/Cbor.hpp"
#include "store/FeatureRepo.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Svc {
namespace {

Store::LinkedFeatureRow orphanRow() {
    Store::LinkedFeatureRow row;
    row.featureUuid = "00000000-0000-4000-8000-0000000000a1";
    row.generation = 7;
    row.layerName = "ZFPropusa";
    row.contentHash.fill(0xCD);
    row.geometry = Store::FeatureRepo::gpkgBlob(
        Core::Geom::Geometry::fromRings({{{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}}}));
    row.attributes = R"({"Cod_ZF":"ZF10","Etaje":3,"Pot":35.5,"Nou":true})";
    row.calc = R"({"Arie_ZF":200.0})";
    return row;
}

std::uint64_t mapHead(const std::vector<std::uint8_t>& bytes) {
    Cbor::Reader r(bytes);
    return r.expectMap().value_or(0);
}

TEST(SyncJournal, anOrphanRowCarriesWhatTheRowHadAndTellsWhichFacetIsUnreadable) {
    struct Case {
        const char* name;
        std::function<void(Store::LinkedFeatureRow&)> change;
        std::uint64_t entries;    // the payload's map head; 0 for an error
        const char* facet;
    };
    const Case cases[] = {
        {"whole row", [](auto&) {}, 6, ""},
        {"empty calc object", [](auto& r) { r.calc = "{}"; }, 5, ""},
        {"no calc", [](auto& r) { r.calc.clear(); }, 5, ""},
        {"no geometry", [](auto& r) { r.geometry.clear(); }, 5, ""},
        {"neither", [](auto& r) { r.geometry.clear(); r.calc.clear(); }, 4, ""},
        {"attributes an array", [](auto& r) { r.attributes = "[1,2]"; }, 0, "attrs json"},
        {"attributes not JSON", [](auto& r) { r.attributes = "{"; }, 0, "attrs json"},
        {"calc an array", [](auto& r) { r.calc = "[]"; }, 0, "calc json"},
        {"geometry not a blob", [](auto& r) { r.geometry = {1, 2, 3}; }, 0, "geom blob"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto row = orphanRow();
        c.change(row);
        auto entry = SyncJournal::makeOrphanJournalEntry(row, "Orphan", "author");
        if (c.entries == 0) {
            ASSERT_FALSE(entry.has_value());
            EXPECT_EQ(7, entry.error().codeNumber());
            EXPECT_EQ(std::string("orphan row facet unreadable: ") + c.facet, entry.error().message);
            EXPECT_EQ("SyncCoordinator::makeOrphanJournalEntry", entry.error().where);
            continue;
        }
        ASSERT_TRUE(entry.has_value()) << entry.error().message;
        EXPECT_EQ("orphan", entry->kind);
        EXPECT_EQ(7, entry->gen);
        EXPECT_EQ("Orphan", entry->cause);
        EXPECT_TRUE(entry->new_blob.empty());
        EXPECT_EQ(c.entries, mapHead(entry->old_blob));
    }
}

// cbor2 reads the payloads as the journal's readers will: reals as float64, dates as text, the
// stored attributes converted member by member, the geometry as its WKB.
TEST(SyncJournal, cbor2ReadsThePayloadsAsWritten) {
    Core::Model::AttributeMap attrs;
    attrs.set("Cod_ZF", std::string("ZF10"));
    attrs.set("Data_aprob", Core::Model::Date{2024, 2, 9});
    attrs.set("Etaje", std::int64_t{-2});
    attrs.set("Pot", 35.0);
    attrs.set("Nou", false);
    attrs.set("Gol", std::monostate{});
    std::array<std::uint8_t, 32> hash{};
    hash.fill(0xAB);
    const auto feature = SyncJournal::payloadOf(attrs, "ZFPropusa", "DirtyAttrs", hash, 12);
    EXPECT_EQ(4u, mapHead(feature));
    auto orphan = SyncJournal::makeOrphanJournalEntry(orphanRow(), "Orphan", "author");
    ASSERT_TRUE(orphan.has_value());

    ::QV::Test::TempDir dir;
    ::QV::Test::writeFile(dir / "feature.cbor", std::string(feature.begin(), feature.end()));
    ::QV::Test::writeFile(dir / "orphan.cbor", std::string(orphan->old_blob.begin(), orphan->old_blob.end()));
    ::QV::Test::writeFile(dir / "read.py",
                          "import sys, cbor2, shapely.wkb\n"
                          "f = cbor2.loads(open(sys.argv[1], 'rb').read())\n"
                          "print(list(f.keys()), f['attrs'], f['layer'], f['meta']['cause'], f['meta']['gen'],"
                          " f['meta']['contentHash'].hex()[:4], f['v'], type(f['attrs']['Pot']).__name__)\n"
                          "o = cbor2.loads(open(sys.argv[2], 'rb').read())\n"
                          "print(list(o.keys()), o['attrs'], o['calc'], o['meta']['gen'],"
                          " shapely.wkb.loads(bytes(o['geom'])).area)\n");
    const std::string py = ::QV::Test::systemPython();
    ASSERT_FALSE(py.empty()) << "python3 is a set-up fault";
    std::string out;
    ASSERT_EQ(0, ::QV::Test::runCommand(py + " '" + (dir / "read.py").string() + "' '" + (dir / "feature.cbor").string() +
                                            "' '" + (dir / "orphan.cbor").string() + "' 2>&1",
                                        &out))
        << out;
    EXPECT_EQ("['attrs', 'layer', 'meta', 'v'] {'Cod_ZF': 'ZF10', 'Data_aprob': '2024-02-09', 'Etaje': -2, 'Gol': None, "
              "'Nou': False, 'Pot': 35.0} ZFPropusa DirtyAttrs 12 abab 1 float\n"
              "['attrs', 'calc', 'geom', 'layer', 'meta', 'v'] {'Cod_ZF': 'ZF10', 'Etaje': 3, 'Nou': True, 'Pot': 35.5} "
              "{'Arie_ZF': 200.0} 7 200.0\n",
              out);
}

TEST(SyncJournal, timesAreWholeSecondsOfUtc) {
    const std::string t = SyncJournal::utcNow();
    ASSERT_EQ(20u, t.size()) << t;
    EXPECT_EQ('T', t[10]);
    EXPECT_EQ('Z', t[19]);
    EXPECT_EQ(std::string::npos, t.find('.'));
}

}  // namespace
}  // namespace QV::Addon::Svc
