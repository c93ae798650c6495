#include "export/ZipNameBuilder.hpp"

#include "export/ExportDecision.hpp"

#include <gtest/gtest.h>

namespace QV::Core::Export {
namespace {

struct NameCase {
    std::string county, uat, siruta, plan;
    std::int32_t y, m, d;
    std::string expected;  // the name, or the error message
};

TEST(ZipNameBuilder, buildsNormalisedNamesAndQuotesRefusedInputs) {
    const std::vector<NameCase> cases = {
        {"Cluj", "Cluj-Napoca", " 54975 ", "puz", 2025, 3, 7, "CJ_CLUJ_NAPOCA_54975_PUZ_20250307"},
        {"București", "Sector 1", "179132", "PUG", 2024, 1, 1, "B_SECTOR_1_179132_PUG_20240101"},
        {"b", "Sector 1", "179132", "PUD", 2024, 1, 1, "B_SECTOR_1_179132_PUD_20240101"},
        {"Caraş-Severin", "Reşiţa", "54984", "PUZ", 987, 12, 31, "CS_RESITA_54984_PUZ_09871231"},
        {"Caraș-Severin", "Reșița", "054984", "PUZ", 2025, 2, 31, "CS_RESITA_054984_PUZ_20250231"},
        {"Satu-Mare", "Sf. Gheorghe", "1", "PUZ", 2025, 1, 1, "SM_SF._GHEORGHE_1_PUZ_20250101"},
        {"mm", " -Baia Mare- ", "2", "PUZ", 2025, 1, 1, "MM_BAIA_MARE_2_PUZ_20250101"},
        // A county plan (PATJ) names its deliverable with its own type.
        {"Cluj", "Cluj", "12", "PATJ", 2025, 1, 1, "CJ_CLUJ_12_PATJ_20250101"},
        {"Municipiul București", "X", "1", "PUZ", 2025, 1, 1, "unknown county (JUD): 'Municipiul București'"},
        {"--", "X", "1", "PUZ", 2025, 1, 1, "empty county indicative (JUD)"},
        {"Cluj", "öé", "1", "PUZ", 2025, 1, 1, "empty UAT name after normalization"},
        {"Cluj", "X", "12a", "PUZ", 2025, 1, 1, "SIRUTA must be numeric: '12a'"},
        {"Cluj", "X", "", "PUZ", 2025, 1, 1, "SIRUTA must be numeric: ''"},
        {"Cluj", "X", "1", "PMUD", 2025, 1, 1, "unknown plan type (DOC): 'PMUD'"},
        {"Cluj", "X", "1", "PUZ", 2025, 13, 1, "invalid export date"},
        {"Cluj", "X", "1", "PUZ", 2025, 1, 0, "invalid export date"},
        {"Cluj", "X", "1", "PUZ", 10000, 1, 1, "invalid export date"},
    };
    for (const auto& c : cases) {
        auto name = ZipNameBuilder::build(c.county, c.uat, c.siruta, c.plan, c.y, c.m, c.d);
        if (name) {
            EXPECT_EQ(*name, c.expected) << c.county << "/" << c.uat;
        } else {
            EXPECT_EQ(name.error().message, c.expected) << c.county << "/" << c.uat;
            EXPECT_EQ(name.error().codeNumber(), 7);
            EXPECT_EQ(name.error().where, "ZipNameBuilder::build");
        }
    }
}

TEST(ExportDecision, parseIsoDateTakesOnlyTheTenCharacterForm) {
    auto ok = ExportDecision::parseIsoDate("2024-13-01");
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, (ExportDecision::IsoDate{2024, 13, 1}));
    EXPECT_TRUE(ExportDecision::parseIsoDate("2024-02-30"));
    for (const char* bad : {"2024-2-03", "2024/02/03", " 2024-02-03", "2024-02-03T00:00", "", "2024-0a-03"}) {
        auto r = ExportDecision::parseIsoDate(bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error().message, std::string("Data_aprob not 'YYYY-MM-DD': '") + bad + "'");
        EXPECT_EQ(r.error().where, "ExportDecision::parseIsoDate");
    }
}

}  // namespace
}  // namespace QV::Core::Export
