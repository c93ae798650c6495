#include "export/Deliverable.hpp"
#include "export/ExportDecision.hpp"
#include "export/ExportReport.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "rules/ReportModel.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Core::Export {
namespace {

namespace fs = std::filesystem;
using ExportDecision::GateState;

TEST(Deliverable, folderTreeHoldsTheFiveFoldersInOrderAndThePermitPrefixFollowsThePlanType) {
    EXPECT_EQ(Deliverable::folderTreeJson().dump(),
              R"({"0_Seturi_date_spatiale":[],"1_Studii_fundamentare":[],"2_Piese_scrise":[],)"
              R"("3_Piese_desenate":[],"4_Avize_acorduri":[]})");
    const auto& names = Deliverable::folderNames();
    EXPECT_EQ(names.front(), "0_Seturi_date_spatiale");
    EXPECT_EQ(names.back(), "4_Avize_acorduri");
    for (const auto& [planType, prefix] : std::vector<std::pair<int, std::string>>{
             {0, "4_"}, {1, "4_"}, {2, "4_"}, {3, "7_"}, {4, "4_"}, {-1, "4_"}})
        EXPECT_EQ(Deliverable::prefixAvize(planType), prefix) << planType;
}

TEST(ExportDecision, gateOpensOnCurrentGreenOrOnACompleteOverrideOfBlockers) {
    EXPECT_EQ(ExportDecision::gateState(false, 5, 5), GateState::Blockers);
    EXPECT_EQ(ExportDecision::gateState(true, 5, 6), GateState::GreenStale);
    EXPECT_EQ(ExportDecision::gateState(true, 5, 5), GateState::GreenCurrent);

    const ExportDecision::OverrideCheck none;
    const ExportDecision::OverrideCheck complete{{"12 Zone fara cod"}, "termen", "Ana", true};
    auto without = [&](auto change) {
        auto o = complete;
        change(o);
        return o;
    };
    struct Case {
        GateState state;
        ExportDecision::OverrideCheck override;
        bool open, overrideUsed;
    };
    const std::vector<Case> cases = {
        {GateState::GreenCurrent, none, true, false},
        {GateState::GreenCurrent, complete, true, false},
        {GateState::Blockers, none, false, false},
        {GateState::Blockers, complete, true, true},
        {GateState::Blockers, without([](auto& o) { o.author.clear(); }), false, false},
        {GateState::Blockers, without([](auto& o) { o.reason.clear(); }), false, false},
        {GateState::Blockers, without([](auto& o) { o.overriddenRules.clear(); }), false, false},
        {GateState::Blockers, without([](auto& o) { o.present = false; }), false, false},
        // A stale green result is never opened, not even by a complete override.
        {GateState::GreenStale, complete, false, false},
        {GateState::Unknown, complete, false, false},
        {static_cast<GateState>(9), complete, false, false},
    };
    for (const auto& c : cases) {
        auto gate = ExportDecision::decide(c.state, c.override);
        ASSERT_TRUE(gate);
        EXPECT_EQ(*gate, (ExportDecision::Gate{c.open, c.state, c.overrideUsed}))
            << ExportDecision::gateStateText(c.state) << " author '" << c.override.author << "'";
    }
    EXPECT_STREQ(ExportDecision::gateStateText(GateState::GreenStale), "GreenStale");
    EXPECT_STREQ(ExportDecision::gateStateText(static_cast<GateState>(9)), "Unknown");
    EXPECT_EQ(ExportDecision::overriddenRuleText("12", "Zone fara cod"), "12 Zone fara cod");
}

ExportReport exportReportSample() {
    ExportReport r;
    r.exportId = "0b7e3c1e-3f0e-4d5a-9a55-2a1f0f7c9d11";
    r.projectGuid = "9f1c2d3e-4b5a-4c6d-8e7f-0a1b2c3d4e5f";
    r.packId = "ro.puz";
    r.templateVersion = "2.1";
    r.validatorLine = "stable";
    r.planType = "PUZ";
    r.deliverableName = "CJ_CLUJ_NAPOCA_54975_PUZ_20250307";
    r.state = "Blockers";
    r.open = true;
    r.overrideUsed = true;
    r.overriddenRules = {"12 Zone fara cod"};
    r.reason = "termen";
    r.author = "Ana Pop";
    r.timestamp = "2025-03-07T10:00:00Z";
    r.blockerCount = 1;
    r.warningCount = 3;
    r.watermark = "18446744073709551615";
    r.gasite = 2;
    r.arieMp = 0.125;
    r.celMaiLatM = 0.1;
    r.inchise = true;
    r.rand = "2 rosturi închise";
    return r;
}

TEST(ExportReportWriter, writesBothReportsWithSortedKeysAndLeavesOutUnusedSections) {
    QV::Test::TempDir dir;
    const fs::path out = dir / "a/b";
    const Rules::ReportModel tier1;
    auto written = ExportReportWriter::write(exportReportSample(), tier1, out);
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_TRUE(fs::is_regular_file(out / "raport.csv"));
    const std::string text = QV::Test::readText(out / "raport_export.json");
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.find("\n  \"deliverableName\""), std::string::npos) << "indented by two blanks";
    EXPECT_NE(text.find("închise"), std::string::npos) << "UTF-8 kept, not escaped";

    // Python's json reads what the writer wrote, keys in byte order at every level.
    const std::string script = dir / "check.py";
    QV::Test::writeFile(script, R"(import json, sys
def pairs(p):
    keys = [k for k, _ in p]
    assert keys == sorted(keys), keys
    return dict(p)
d = json.load(open(sys.argv[1], encoding="utf-8"), object_pairs_hook=pairs)
assert d["gate"] == {"open": True, "overrideUsed": True, "state": "Blockers"}, d["gate"]
assert d["override"]["overriddenRules"] == ["12 Zone fara cod"]
assert d["rosturi"]["arieMp"] == 0.125 and d["rosturi"]["gasite"] == 2
assert d["tier1"] == {"blockerCount": 1, "warningCount": 3}
assert d["watermark"] == "18446744073709551615"
print(len(d))
)");
    QV_NEEDS(QV::Test::missingPython(""));
    std::string printed;
    ASSERT_EQ(QV::Test::runCommand(QV::Test::systemPython() + " " + script + " " + (out / "raport_export.json").string(),
                                   &printed),
              0);
    EXPECT_EQ(printed, "12\n");

    // Without the override in use and without a gap message, neither section appears.
    auto plain = exportReportSample();
    plain.overrideUsed = false;
    plain.rand.clear();
    const auto json = nlohmann::json::parse(ExportReportWriter::json(plain));
    EXPECT_FALSE(json.contains("override"));
    EXPECT_FALSE(json.contains("rosturi"));
    EXPECT_EQ(json.size(), 10u);
}

TEST(ExportReportWriter, aDirectoryThatCannotBeMadeWritesNothing) {
    QV::Test::TempDir dir;
    QV::Test::writeFile(dir / "file", "x");
    const Rules::ReportModel tier1;
    auto written = ExportReportWriter::write(exportReportSample(), tier1, dir / "file" / "sub");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().codeNumber(), 1);
    EXPECT_TRUE(written.error().message.starts_with("cannot create report dir: ")) << written.error().message;
    EXPECT_EQ(written.error().where, "ExportReportWriter::write");

    // A report name taken by a folder: the CSV is written, the JSON write fails and is reported.
    fs::create_directories(dir / "out" / "raport_export.json");
    written = ExportReportWriter::write(exportReportSample(), tier1, dir / "out");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, "cannot write raport_export.json");
}

}  // namespace
}  // namespace QV::Core::Export
