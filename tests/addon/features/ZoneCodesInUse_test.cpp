// The zone codes in use, read from a real working store.

#include <gtest/gtest.h>

#include "addon/features/ZoneCodesInUse.hpp"
#include "store/Feature.hpp"
#include "store/WorkingStore.hpp"
#include "support/TestSupport.hpp"

namespace QV::Test::CodesInUse {
namespace {

using Addon::Svc::ZoneCodeUse;
using Core::Model::AttributeMap;
using Core::Model::AttributeValue;

class ZoneCodesInUseTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store.openDir(dir.path() / "store")); }

    TempDir dir;
    Store::WorkingStore store;

    std::string add(const std::string& layer, std::initializer_list<std::pair<std::string, AttributeValue>> values) {
        AttributeMap m;
        for (const auto& [k, v] : values) m.set(k, v);
        const Core::Uuid id = Core::Uuid::random();
        EXPECT_TRUE(store.upsertFeature(Core::Model::Feature(
            id, layer, Core::Geom::Geometry(Core::Geom::Kind::Polygon, {}), m, 1, {})));
        return id.toString();
    }
};

TEST_F(ZoneCodesInUseTest, codesAreGroupedByKindCaseAndBlanks) {
    const std::string first = add("ZFPropusa", {{"Cod_ZF", std::string(" ZF10 ")}, {"Tip_ZF", std::string("")},
                                                {"Cod_SZF", std::string("ZF10")}});
    add("ZFPropusa", {{"Cod_ZF", std::string("zf10")}, {"Tip_ZF", std::string("Locuinte")}});
    add("ZFPropusa", {{"Cod_ZF", std::string("ZF10\t")}, {"Tip_ZF", std::string("Alta")}});
    add("ZFPropusa", {{"Cod_ZF", std::int64_t{10}}});          // not a text: not listed
    add("ZFPropusa", {{"Cod_ZF", std::string(" \t ")}});       // only blanks: not listed
    add("ZFExistenta", {{"Cod_ZF", std::string("ZF11")}});     // existing zones never listed
    const std::string zrs = add("ZonaReglementareSuplimentara",
                                {{"Cod_ZRS", std::string("ZRS2")}, {"Cod_ZRS_D", std::string("ZRS2.1")},
                                 {"Tip_ZRS_D", std::string("Culoar")}});

    auto uses = Addon::Svc::zoneCodesInUse(store);
    ASSERT_TRUE(uses.has_value()) << uses.error().message;
    const std::vector<ZoneCodeUse> expected = {
        {" ZF10 ", false, "Locuinte", "Zonă funcțională", first, 3},
        {"ZRS2", false, "", "Zonă de reglementare suplimentară / de restricții", zrs, 1},
        {"ZF10", true, "", "Subzonă funcțională", first, 1},
        {"ZRS2.1", true, "Culoar", "Zonă de reglementare suplimentară de detaliu", zrs, 1},
    };
    EXPECT_EQ(*uses, expected);
}

TEST_F(ZoneCodesInUseTest, aClosedStoreListsNothing) {
    add("ZFPropusa", {{"Cod_ZF", std::string("ZF10")}});
    store.close();
    auto uses = Addon::Svc::zoneCodesInUse(store);
    ASSERT_TRUE(uses.has_value());
    EXPECT_TRUE(uses->empty());
}

}  // namespace
}  // namespace QV::Test::CodesInUse
