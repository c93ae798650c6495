// One registry's executors used by two runs at once, each with its own snapshot and GEOS context,
// as the background revalidation and a full run share them.
#include "ExecTestSupport.hpp"

#include <thread>

#include "rules/PackResolver.hpp"

namespace QV::Rules::ExecTest {
namespace {

TEST(ExecutorThreads, twoRunsShareTheRegistryAndAgree) {
    auto pack = PackResolver::resolve({QV::Test::buildDir() / "src" / "rules" / "packs" / "rulepacks"}, "quorvia-demo-puz");
    ASSERT_TRUE(pack.has_value()) << pack.error().message;
    Store s;
    s.add("PlanSpatial", {{"SIRUTA", "54975"}, {"Judet", "Cluj"}, {"UAT", "Cluj-Napoca"}, {"Data_aprob", "2024-01-01"}},
          rect(0, 0, 100, 100));
    for (int i = 0; i < 20; ++i)
        s.add("ZFPropusa", {{"Cod_ZF", i % 2 ? "L1a" : "X"}, {"Tip_ZF", "Zona"}, {"Cod_SZF", "S" + std::to_string(i % 7)},
                            {"Data_aprob", "2024-01-01"}, {"Arie_ZF", 25.0}},
              rect(5.0 * i, 0, 5.5, 5));
    const auto anchor = rect(0, 0, 100, 100);
    const std::string siruta = "54975", today = "2025-03-10 00:00:00";

    const auto runAll = [&](std::vector<std::string>& out) {
        QV::Store::ReadSnapshot snapshot = QV::Store::openSnapshot(s.working());
        Core::GeosContext geos;
        const json pins = {{"validatorLine", (*pack)->validatorLine}, {"kitVersion", (*pack)->kitVersion}, {"planType", "PUZ"}};
        RunContext context(snapshot, geos, (*pack)->vocabularies(), pins, nullptr, &anchor, &siruta, &today,
                           (*pack)->templateSchema().get(), {});
        for (int round = 0; round < 3; ++round) {
            for (const auto& rule : (*pack)->dataRules()) {
                const auto* executor = registry().find(rule.tip_regula_id);
                if (!executor) continue;
                auto result = executor->execute(rule, context);
                out.push_back(rule.numar_regula + ":" + (result ? statusText(result->status) + ":" + result->message : result.error().message));
            }
        }
    };
    std::vector<std::string> first, second;
    std::thread worker([&] { runAll(second); });
    runAll(first);
    worker.join();
    EXPECT_EQ(first, second);
    EXPECT_FALSE(first.empty());
}

}  // namespace
}  // namespace QV::Rules::ExecTest
