// The demo pack's rule records: one or more for every rule type the registry checks, each in a
// value form its executor reads, run over a small plan.
#include "ExecTestSupport.hpp"

#include <set>

#include "rules/PackResolver.hpp"
#include "rules/ReportSink.hpp"
#include "rules/RuleRunner.hpp"

namespace QV::Rules::ExecTest {
namespace {

std::filesystem::path demoRoot() { return QV::Test::buildDir() / "src" / "rules" / "packs" / "rulepacks"; }

TEST(DemoPackRules, everyRegisteredTypeHasARecordThatItsExecutorReads) {
    auto pack = PackResolver::resolve({demoRoot()}, "quorvia-demo-puz");
    ASSERT_TRUE(pack.has_value()) << pack.error().message;
    std::set<std::int32_t> types;
    for (const auto& r : (*pack)->dataRules()) types.insert(r.tip_regula_id);
    for (const auto& r : (*pack)->zipRules()) {
        types.insert(r.tip_regula_id);
        EXPECT_TRUE(isZipRuleType(r.tip_regula_id)) << r.numar_regula;
    }
    for (std::int32_t id = 1; id <= 56; ++id)
        EXPECT_TRUE(!registry().find(id) || types.contains(id)) << "no demo record for rule type " << id;

    // A small plan: every data rule answers with its own outcome, never "not implemented" (49
    // excepted) and never a complaint about its own parameters.
    Store s;
    s.add("PlanSpatial", {{"SIRUTA", "54975"}, {"Judet", "Cluj"}, {"UAT", "Cluj-Napoca"}, {"Data_aprob", "2024-01-01"},
                          {"Data_exp", "2034-01-01"}, {"AriePlan", 1.0}},
          rect(0, 0, 100, 100));
    s.add("ZFPropusa", {{"Cod_ZF", "ZF11"}, {"Tip_ZF", "Zonă locuințe și funcțiuni complementare"}, {"Cod_SZF", "L1a1"},
                        {"HILUCS_N1", "1_PrimaryProduction"}, {"Data_aprob", "2024-01-01"}, {"Arie_ZF", 10000.0}},
          rect(0, 0, 100, 100));
    s.add("RegulamentLocalUrbanism", {{"Cod_ZF_ZRS", "ZF11"}, {"Tip_Zona", "Zonă locuințe și funcțiuni complementare"}});
    const Core::Geom::Geometry anchor = rect(-1000, -1000, 3000, 3000);
    const std::string siruta = "54975", today = "2025-03-10 12:00:00";
    ExecutorRegistry registryForRun;
    RuleRunner runner(registryForRun, s.working());
    ReportSink sink;
    runner.setSink(&sink);
    runner.run(*pack, nullptr, {}, &anchor, &siruta, &today);
    EXPECT_EQ(sink.lastState(), 2);
    const auto rows = sink.model().rows();
    ASSERT_EQ(rows.size(), (*pack)->dataRules().size());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.number + " " + row.status + " " + row.verify);
        if (row.ruleTypeId == 49) continue;
        EXPECT_EQ(row.verify.find("not implemented"), std::string::npos);
        EXPECT_EQ(row.verify.find("expects"), std::string::npos);
        EXPECT_EQ(row.verify.find("must be"), std::string::npos);
        EXPECT_EQ(row.verify.find("needs"), std::string::npos);
        EXPECT_EQ(row.verify.find("valoare_regula"), std::string::npos);
        EXPECT_EQ(row.verify.find("malformed"), std::string::npos);
        EXPECT_EQ(row.verify.find("invalid regex"), std::string::npos);
        // The template's own structure meets the pack's structure rules.
        if (std::set<int>{16, 17, 18, 19, 22, 28, 30}.contains(row.ruleTypeId)) {
            EXPECT_EQ(row.status, "Pass");
        }
    }
}

}  // namespace
}  // namespace QV::Rules::ExecTest
