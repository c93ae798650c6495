// The zone codes in use, read from the working store.

#include <gtest/gtest.h>

#include "addon/features/FeatureServiceFixture.hpp"

namespace QV::Addon::Svc::FeatureTest {
namespace {

class FeatureCodesInUse : public FeatureServiceTest {};

TEST_F(FeatureCodesInUse, codesAreGroupedPerZoneKindIgnoringCaseAndBlanks) {
    auto none = service.regulationRows();
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    const auto first = Core::Uuid::random();
    storeRow(first, "ZFPropusa", attrs({{"Cod_ZF", " zf05"}, {"Tip_ZF", ""}, {"Cod_SZF", "ZF05"}}));
    storeRow(Core::Uuid::random(), "ZFPropusa", attrs({{"Cod_ZF", "ZF05\t"}, {"Tip_ZF", "Tehnic"}}));
    storeRow(Core::Uuid::random(), "ZFPropusa", attrs({{"Cod_ZF", "Zf05"}, {"Tip_ZF", "Altul"}}));
    storeRow(Core::Uuid::random(), "ZFPropusa", attrs({{"Cod_ZF", std::int64_t{5}}}));
    storeRow(Core::Uuid::random(), "ZFPropusa", attrs({{"Cod_ZF", "  "}}));
    storeRow(Core::Uuid::random(), "ZFExistenta", attrs({{"Cod_ZF", "ZF09"}}));
    const auto zrs = Core::Uuid::random();
    storeRow(zrs, "ZonaReglementareSuplimentara", attrs({{"Cod_ZRS", "ZRS01"}, {"Cod_ZRS_D", "D1"}, {"Tip_ZRS_D", "Det"}}));

    auto rows = service.regulationRows();
    ASSERT_TRUE(rows) << rows.error().message;
    EXPECT_EQ(*rows, (std::vector<ZoneCodeUse>{
                         {" zf05", false, "Tehnic", "Zonă funcțională", first.toString(), 3},
                         {"ZRS01", false, "", "Zonă de reglementare suplimentară / de restricții", zrs.toString(), 1},
                         {"ZF05", true, "", "Subzonă funcțională", first.toString(), 1},
                         {"D1", true, "Det", "Zonă de reglementare suplimentară de detaliu", zrs.toString(), 1},
                     }));
}

}  // namespace
}  // namespace QV::Addon::Svc::FeatureTest
