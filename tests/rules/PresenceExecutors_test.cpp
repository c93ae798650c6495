#include "ExecTestSupport.hpp"

namespace QV::Rules::ExecTest {
namespace {

TEST(PresenceExecutors, rule20CountsActiveFeaturesAndReportsReadFailures) {
    Store s;
    s.add("ZFPropusa", json::object(), rect(0, 0, 10, 10));
    const auto orphan = s.add("Aliniament", json::object(), rect(0, 0, 10, 10));
    ASSERT_TRUE(s.working().markOrphaned(*Core::Uuid::parse(orphan)));
    Inputs in;
    EXPECT_EQ(run(&s, in, 20, "ZFPropusa", nullptr).status, OutcomeStatus::Pass);
    for (const char* layer : {"Aliniament", "NoSuchLayer"}) {
        const auto o = run(&s, in, 20, layer, nullptr);
        EXPECT_EQ(o.status, OutcomeStatus::Fail);
        EXPECT_EQ(o.message, std::string("0 features in layer ") + layer);
    }
    const auto closed = run(nullptr, in, 20, "ZFPropusa", nullptr);
    EXPECT_EQ(closed.status, OutcomeStatus::Error);
    EXPECT_EQ(closed.message, "store read failed: snapshot not open");
}

TEST(PresenceExecutors, rule29NamesFeaturesWithoutGeometry) {
    Store s;
    s.add("L", json::object(), rect(0, 0, 1, 1));
    const auto a = s.add("L", json::object());
    const auto b = s.add("L", json::object());
    Inputs in;
    const auto o = run(&s, in, 29, "L", nullptr);
    EXPECT_EQ(o.status, OutcomeStatus::Fail);
    EXPECT_EQ(o.message, "2 null geometry: " + a + "; " + b);
    EXPECT_EQ(run(&s, in, 29, "Empty", nullptr).message, "0 features in layer Empty");
}

TEST(PresenceExecutors, rule21StandardAndKitVariants) {
    Store s;
    s.add("Z", {{"Cod", "None"}, {"Denumire", "x"}, {"POT", 1}, {"CUT", nullptr}, {"A", "   "}, {"B", "b"}, {"N", "NULL"}});
    s.add("Z", {{"Cod", "c"}, {"Denumire", nullptr}, {"POT", nullptr}, {"CUT", nullptr}, {"A", "   "}, {"B", ""}, {"N", "v"}});
    struct Case {
        std::string line, columns, expected;
    };
    const std::vector<Case> cases = {
        {"standard", "Cod, Denumire", "Fail|2 column(s) lack data: Cod (1 null/missing); Denumire (1 null/missing)"},
        {"standard", "POT", "Pass|"},
        {"standard", "CUT", "Fail|1 column(s) lack data: CUT (entirely null)"},
        {"standard", "A", "Pass|"},  // blanks are a value here
        {"standard", "N", "Fail|1 column(s) lack data: N (1 null/missing)"},
        {"standard", "-", "Pass|"},
        {"kit", "Cod", "Pass|"},  // "None" is a value on the kit line
        {"kit", "A", "Fail|1 column(s) lack data: A (2 null/missing)"},
        {"kit", "A|B", "Fail|1 column(s) lack data: A / B (1 null/missing)"},
        {"kit", "N", "Pass|"},
    };
    for (const auto& c : cases) {
        Inputs in;
        in.pins["validatorLine"] = c.line;
        const auto o = run(&s, in, 21, "Z", c.columns);
        EXPECT_EQ(statusText(o.status) + "|" + o.message, c.expected) << c.line << " " << c.columns;
    }
    Inputs kit;
    kit.pins["validatorLine"] = "kit";
    EXPECT_EQ(run(&s, kit, 21, "Empty", "-").message, "0 features in layer Empty");
    Inputs standard;
    EXPECT_EQ(run(&s, standard, 21, "Empty", "POT, Cod").message, "1 column(s) lack data: POT (entirely null)");
}

}  // namespace
}  // namespace QV::Rules::ExecTest
