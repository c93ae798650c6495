#include "ExecTestSupport.hpp"

#include "rules/exec/DateKey.hpp"

namespace QV::Rules::ExecTest {
namespace {

using Exec::Data::parseDateKey;

TEST(TemporalExecutors, dateKeysReadLikeTheScanFormatWithoutOverflow) {
    struct Case {
        std::string text;
        std::optional<std::int64_t> key;
    };
    const std::vector<Case> cases = {
        {"2024-05-01", 20240501000000},
        {"2024-05-01T10:30:00", 20240501103000},
        {"2024-05-01 10:30", 20240501103000},
        {"2024-13-40", 20241340000000},
        {" 2024- 5-1", 20240501000000},
        {"2024-05-01xyz", 20240501000000},
        {"01.05.2024", std::nullopt},
        {"2024/05/01", std::nullopt},
        {"2024-05", std::nullopt},
        {"", std::nullopt},
        {"99999999999-01-01", std::nullopt},        // does not fit 32 bits
        {"2147483647-12-31", std::nullopt},         // the key does not fit 64 bits
        {"-5-01-01", -5 * 10000000000LL + 101000000},
    };
    for (const auto& c : cases) EXPECT_EQ(parseDateKey(c.text), c.key) << c.text;
}

TEST(TemporalExecutors, rule24ChecksDatesAgainstTheValidationDay) {
    const std::string today = "2025-03-10 14:00:00";
    struct Case {
        std::string line, columns;
        json attrs;
        bool good;
    };
    const std::vector<Case> cases = {
        {"standard", "Data_aprob, Data_exp", {{"Data_aprob", "2025-03-10"}, {"Data_exp", "2026-01-01"}}, false},
        {"standard", "Data_aprob, Data_exp", {{"Data_aprob", "2025-03-09 23:59:59"}, {"Data_exp", "2025-03-11"}}, true},
        {"standard", "Data_aprob, Data_exp", {{"Data_aprob", "2025-03-09"}, {"Data_exp", "2025-03-10T01:00:00"}}, false},
        {"standard", "Revizie, Data_exp, Data_aprob", {{"Data_aprob", "2025-03-09"}, {"Data_exp", "2025-03-11"}}, true},
        {"kit", "Data_exp", {{"Data_exp", "2025-12-31"}}, true},
        {"standard", "Data_exp", {{"Data_exp", "2025-12-31"}}, false},
        {"kit", "Data_exp", {{"Data_exp", "2024-01-01"}}, false},
        {"standard", "Data_exp", {{"Data_exp", "2024-01-01"}}, true},
        {"kit", "Data_exp", {{"Data_exp", "2025-03-10"}}, true},
        {"standard", "Data_exp", {{"Data_exp", "2025-03-10"}}, true},
        {"standard", "Data_exp", {{"Data_exp", "10.03.2025"}}, false},
        {"standard", "Data_exp", {{"Data_exp", "None"}}, false},
        {"standard", "Revizie", {{"Revizie", "2025-03-10"}}, true},
        {"standard", "Revizie", {{"Revizie", "2025-03-11"}}, false},
    };
    for (const auto& c : cases) {
        Store s;
        const auto u = s.add("L", c.attrs);
        Inputs in;
        in.pins["validatorLine"] = c.line;
        in.today = &today;
        const auto o = run(&s, in, 24, "L", c.columns);
        EXPECT_EQ(statusText(o.status) + "|" + o.message,
                  c.good ? std::string("Pass|") : "Fail|1 feature(s) with bad temporal data: " + u)
            << c.line << " " << c.columns << " " << c.attrs.dump();
    }
    Inputs in;
    EXPECT_EQ(run(nullptr, in, 24, "L", "Data_exp").message, "validation clock not set (rule 24 needs 'today')");
    const std::string bad = "yesterday";
    in.today = &bad;
    EXPECT_EQ(run(nullptr, in, 24, "L", "Data_exp").message, "validation clock unparseable: yesterday");
    in.today = &today;
    EXPECT_EQ(run(nullptr, in, 24, "L", "Data_exp, Revizie").message, "rule 24: unsupported date column set in valoare_regula");
    EXPECT_EQ(run(nullptr, in, 24, "L", "Data_exp").message, "store read failed (L): snapshot not open");
}

TEST(TemporalExecutors, rules40And47CompareValueTexts) {
    Store s;
    const auto first = s.add("L", {{"Data", nullptr}, {"Nr", 1}});
    s.add("L", {{"Data", "2024-01-01"}, {"Nr", 1}});
    const auto third = s.add("L", {{"Data", "2024-01-01"}, {"Nr", "2"}});
    Inputs in;
    const auto o40 = run(&s, in, 40, "L", "Data, Nr");
    EXPECT_EQ(o40.message, "2 != ref: " + first + ".Data=<null>; " + third + ".Nr=2");
    EXPECT_EQ(o40.featureUuids, (std::vector<std::string>{first, third}));
    EXPECT_EQ(run(&s, in, 40, "L", "-").status, OutcomeStatus::Pass);

    Store t;
    t.add("Plan", {{"Data", "2024-01-01"}});
    t.add("Zone", {{"D", "2024-01-01"}});
    const auto differs = t.add("Zone", {{"D", "2024-01-01T00:00:00"}});
    const auto missing = t.add("Zone", json::object());
    EXPECT_EQ(run(&t, in, 47, "Plan, Data", "Zone,D").message,
              "2 != Plan.Data (2024-01-01): " + differs + ".D=2024-01-01T00:00:00; " + missing + ".D=<null>");
    EXPECT_EQ(run(&t, in, 47, "Empty,Data", "Zone,D").status, OutcomeStatus::Pass);
    EXPECT_EQ(run(&t, in, 47, "Zone,Nope", "Zone,D").status, OutcomeStatus::Pass);
    EXPECT_EQ(run(&t, in, 47, "Plan", "Zone,D").message, "rule 47: formula_regula/valoare_regula must each be \"<layer>,<col>\"");
}

TEST(TemporalExecutors, rule48IntervalsMustBeOrderedAndApart) {
    Store s;
    s.add("Ref", {{"A", "2021-01-01"}, {"E", "2022-01-01"}});
    s.add("Ref", {{"A", "2020-06-01"}});  // no interval without both dates
    const auto touching = s.add("Chk", {{"Ap", "2020-01-01"}, {"Ex", "2021-01-01"}});
    const auto overlapping = s.add("Chk", {{"Ap", "2021-06-01"}, {"Ex", "2023-01-01"}});
    const auto reversed = s.add("Chk", {{"Ap", "2023-01-01"}, {"Ex", "2023-01-01"}});
    s.add("Chk", {{"Ap", "2030-01-01"}});
    Inputs in;
    const auto o = run(&s, in, 48, "Chk, Ap-Ex", "Ref,A-E");
    EXPECT_EQ(o.message, "2 bad interval(s) in Chk: " + overlapping + " (overlaps Ref); " + reversed + " (aprob>=exp)");
    (void)touching;
    // No reference interval: the checked layer is not looked at.
    EXPECT_EQ(run(&s, in, 48, "Chk,Ap-Ex", "Chk,Nope-E").status, OutcomeStatus::Pass);
    for (const char* bad : {"Chk,Ap-Ex-X", "Chk,Ap", "Chk,-Ex", "Chk", "Chk,Ap-Ex,Z"})
        EXPECT_EQ(run(nullptr, in, 48, bad, "Ref,A-E").message,
                  "rule 48: formula_regula/valoare_regula must be \"<layer>,<aprobCol>-<expCol>\"")
            << bad;
}

}  // namespace
}  // namespace QV::Rules::ExecTest
