#include "rules/ReportModel.hpp"

#include <gtest/gtest.h>

#include "rules/ReportSink.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Rules {
namespace {

RuleRecord ruleOf(std::string number, std::int32_t alert, std::string description = "Regula") {
    RuleRecord r;
    r.numar_regula = std::move(number);
    r.tip_regula_id = 31;
    r.tip_alerta_id = alert;
    r.descriere = std::move(description);
    r.definitie_tehnica = "def";
    r.pass_alerta = "ok";
    r.fail_alerta = "gresit";
    r.error_alerta = "eroare";
    r.mesaj_modificare = "corecteaza";
    r.eroare_modificare = "ruleaza validatorul";
    r.formula_regula = "ZFPropusa";
    return r;
}

const char* kHeader = "Nr. Regula,Status,Tip Alerta,Regula,Definitie Tehnica,Mesaj,Modificare,Verifica\n";

TEST(ReportModel, csvFields) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"a; b; c", "a; b; c"},
        {"a, b", "\"a, b\""},
        {"say \"x\"", "\"say \"\"x\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"Ţară – ș", "Ţară – ș"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ReportModel::csvField(in), out) << in;
}

TEST(ReportModel, rowsAndTheVersionRow) {
    ReportModel model;
    model.addPass(ruleOf("1", 1));
    model.addFail(ruleOf("2", 2), "1 invalid geometr(y/ies): u1", {"u1"});
    model.addError(ruleOf("3", 1), "store read failed: x", {});
    model.appendVersionRow("demo-puz", "2.0", 1);
    const auto rows = model.rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].status, "Pass");
    EXPECT_EQ(rows[0].alertKind, "Blocker");
    EXPECT_EQ(rows[0].message, "ok");
    EXPECT_EQ(rows[0].change, "-");
    EXPECT_EQ(rows[0].verify, "-");
    EXPECT_EQ(rows[1].alertKind, "Warning");
    EXPECT_EQ(rows[1].message, "gresit");
    EXPECT_EQ(rows[1].change, "corecteaza");
    EXPECT_EQ(rows[1].verify, "1 invalid geometr(y/ies): u1");
    EXPECT_EQ(rows[1].featureUuids, std::vector<std::string>{"u1"});
    EXPECT_EQ(rows[1].layer, "ZFPropusa");
    EXPECT_EQ(rows[2].change, "ruleaza validatorul");
    EXPECT_EQ(rows[3].number, "Versiune Pachet Validate: demo-puz");
    EXPECT_EQ(rows[3].status, "Versiune Template: 2.0");
    EXPECT_EQ(rows[3].alertKind, "Tip Plan Urbanistic: PUZ");
    EXPECT_EQ(rows[3].verify, "-");
    EXPECT_EQ(rows[3].ruleTypeId, 0);

    ReportModel other;
    other.appendVersionRow("x", "y", 9);
    EXPECT_EQ(other.rows()[0].alertKind, "Tip Plan Urbanistic: ");
}

TEST(ReportModel, exportRowsGoBeforeTheVersionRow) {
    ReportModel model;
    model.addPass(ruleOf("1", 1));
    model.addPass(ruleOf("2", 1));
    model.appendVersionRow("p", "t", 0);
    ReportModel exportCheck;
    exportCheck.addFail(ruleOf("z1", 1), "m", {});
    exportCheck.addPass(ruleOf("z2", 1));
    model.insertBeforeVersionRow(exportCheck.rows());
    std::vector<std::string> numbers;
    for (const auto& r : model.rows()) numbers.push_back(r.number);
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "z1", "z2", "Versiune Pachet Validate: p"}));

    ReportModel noVersion;
    noVersion.addPass(ruleOf("1", 1));
    noVersion.insertBeforeVersionRow(exportCheck.rows());
    EXPECT_EQ(noVersion.rows().back().number, "z2");
}

TEST(ReportModel, writtenFiles) {
    QV::Test::TempDir tmp;
    ReportModel empty;
    ASSERT_TRUE(empty.writeCsv(tmp / "empty.csv").has_value());
    EXPECT_EQ(QV::Test::readText(tmp / "empty.csv"), kHeader);

    ReportModel versionOnly;
    versionOnly.appendVersionRow("p", "1.0", 3);
    ASSERT_TRUE(versionOnly.writeCsv(tmp / "v.csv").has_value());
    EXPECT_EQ(QV::Test::readText(tmp / "v.csv"),
              std::string(kHeader) + "Versiune Pachet Validate: p,Versiune Template: 1.0,Tip Plan Urbanistic: PATJ,-,-,-,-,-\n");

    // An existing longer file is cut.
    QV::Test::writeFile(tmp / "v.csv", std::string(10000, 'x'));
    ASSERT_TRUE(versionOnly.writeCsv(tmp / "v.csv").has_value());
    EXPECT_EQ(QV::Test::readText(tmp / "v.csv").size(), std::string(kHeader).size() + 87);

    const auto failed = versionOnly.writeCsv(tmp / "missing" / "raport.csv");
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().code, Core::ErrorCode::Io);
    EXPECT_EQ(failed.error().message, "cannot open report file for writing");
    EXPECT_EQ(failed.error().where, "ReportModel::writeCsv(" + (tmp / "missing" / "raport.csv").string() + ")");
}

TEST(ReportModel, pythonCsvReadsEightCellsARow) {
    QV::Test::TempDir tmp;
    ReportModel model;
    model.addPass(ruleOf("1", 1, "Geometrii \"valide\""));
    model.addFail(ruleOf("2", 2), "2 features: a, b", {"a", "b"});
    model.addError(ruleOf("3", 1, "două\nrânduri"), "x; y", {});
    model.appendVersionRow("demo", "2.0", 1);
    const auto path = tmp / "raport.csv";
    ASSERT_TRUE(model.writeCsv(path).has_value());
    const std::string bytes = QV::Test::readText(path);
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    QV_NEEDS(QV::Test::missingPython(""));
    std::string out;
    const std::string cmd = QV::Test::systemPython() +
                            " -c 'import csv,sys,json; r=list(csv.reader(open(sys.argv[1],newline=\"\",encoding=\"utf-8\")));"
                            " print(json.dumps([len(x) for x in r])); print(json.dumps([x[3] for x in r],ensure_ascii=True))' " +
                            path.string();
    ASSERT_EQ(QV::Test::runCommand(cmd, &out), 0) << out;
    EXPECT_EQ(out, "[8, 8, 8, 8, 8]\n[\"Regula\", \"Geometrii \\\"valide\\\"\", \"Regula\", \"dou\\u0103\\nr\\u00e2nduri\", \"-\"]\n");
}

TEST(ReportSink, rowsAndCountsByAlertKind) {
    ReportSink sink;
    sink.onRunState(1, 1);
    sink.onRuleOutcome(1, ruleOf("1", 1), RuleOutcome{});
    sink.onRuleOutcome(1, ruleOf("2", 1), failOutcome("f"));
    sink.onRuleOutcome(1, ruleOf("3", 2), errorOutcome("e"));
    sink.onRuleOutcome(1, ruleOf("4", 2), failWithFeatures("g", {"u"}));
    sink.onRuleOutcome(1, ruleOf("5", 1), RuleOutcome{static_cast<OutcomeStatus>(7), "?", {}});
    sink.onRunState(1, 2);
    EXPECT_EQ(sink.model().rows().size(), 4u);
    EXPECT_EQ(sink.blockerCount(), 1u);
    EXPECT_EQ(sink.warningCount(), 2u);
    EXPECT_EQ(sink.lastState(), 2);
    EXPECT_EQ(sink.model().rows()[3].featureUuids, std::vector<std::string>{"u"});
}

}  // namespace
}  // namespace QV::Rules
