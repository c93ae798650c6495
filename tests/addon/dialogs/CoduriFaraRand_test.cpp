// Zone codes of the plan without a regulation row of their level, read from the plan's features.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "addon/dialogs/CoduriFaraRand.hpp"

namespace QV::Test::CoduriFaraRandTest {
namespace {

using nlohmann::json;
using QV::AcBridge::CodFaraRand;
using QV::AcBridge::CoduriFaraRand;

json zona(const char* strat, const char* uuid, json coloane) {
    coloane["layer"] = strat;
    coloane["featureUuid"] = uuid;
    return {{"type", "Feature"}, {"properties", coloane}};
}

TEST(CoduriFaraRand, eachDrawnCodeWithoutARowOncePerLevel) {
    const json randuri = json::parse(R"({"rlu":[{"cod":" l1 "},{"cod":""},{"nu":"x"}],"rlud":[{"cod":"S1"}]})");
    const json colectie = {{"type", "FeatureCollection"}, {"features", json::array({
        zona("ZFPropusa", "u1", {{"Cod_ZF", "L1\t"}, {"Tip_ZF", "L"}}),                       // has a row (case and blanks)
        zona("ZFPropusa", "u2", {{"Cod_ZF", "m2 "}, {"Tip_ZF", "M"}, {"Cod_SZF", "S1"}}),     // M2 lacks one; S1 has one
        zona("ZFPropusa", "u3", {{"Cod_ZF", "M2"}, {"Tip_ZF", "M"}}),                          // reported once, first UUID kept
        zona("ZonaReglementareSuplimentara", "u4", {{"Cod_ZRS", "P"}, {"Cod_ZRS_D", "L1"}}),   // L1 has no detail row
        zona("ZFExistenta", "u5", {{"Cod_ZF", "X9"}}),                                         // not a zone layer of the table
        zona("ZFPropusa", "u6", {{"Cod_ZF", 7}, {"Cod_SZF", "  "}}),
        json("nu e obiect")})}};
    EXPECT_EQ(CoduriFaraRand(randuri, colectie),
              (std::vector<CodFaraRand>{{"m2 ", false, "M", "Zonă funcțională", "u2"},
                                        {"P", false, "", "Zonă de reglementare suplimentară / de restricții", "u4"},
                                        {"L1", true, "", "Zonă de reglementare suplimentară de detaliu", "u4"}}));

    // No regulation rows at all: every drawn code is reported.
    EXPECT_EQ(CoduriFaraRand(json::parse(R"({"rlu":[],"rlud":[]})"), colectie).size(), 5u);
    EXPECT_TRUE(CoduriFaraRand(randuri, json::parse(R"({"features":{}})")).empty());
    EXPECT_EQ(QV::AcBridge::NormalizeazaCodul(" \tl1-ă b\t "), "L1-ă B");
}

}  // namespace
}  // namespace QV::Test::CoduriFaraRandTest
