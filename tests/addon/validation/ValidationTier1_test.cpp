// Tier-1 runs, the export gate, pack reload, the status and result answers and the pack's
// look-ups, over a real working store and packs installed in the data root.
#include <regex>

#include "addon/validation/ValidationFixture.hpp"
#include "rules/ReportModel.hpp"
#include "support/CrossCheck.hpp"

namespace QV::Addon::Svc::ValTest {
namespace {

using nlohmann::json;

class ValidationTier1 : public ValidationFixture {};

std::string quoteForValShell(const std::string& s) {
    std::string out = "'";
    for (char ch : s) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

TEST_F(ValidationTier1, aGreenRunWritesTheReportTheArchiveAndTheStoreRows) {
    readyProject();
    int hooks = 0;
    service->beforeTier1 = [&] { ++hooks; };
    std::vector<Rules::ReportRow> rows;
    ValidationService::AnchorRecord anchor;
    auto summary = service->runTier1(&rows, &anchor);
    ASSERT_TRUE(summary.has_value()) << summary.error().message;
    EXPECT_EQ(1, hooks);
    EXPECT_TRUE(summary->green);
    EXPECT_EQ(0u, summary->blockerCount);
    EXPECT_EQ(2u, summary->passCount);
    ASSERT_EQ(2u, summary->rows.size());
    EXPECT_EQ(3u, rows.size()) << "the caller's rows end with the version row";
    EXPECT_FALSE(anchor.anchor.has_value());
    EXPECT_TRUE(std::regex_match(anchor.runDate, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    EXPECT_NE(0u, summary->changeCursor);
    EXPECT_EQ(0u, summary->staleResultCount);
    for (const auto& r : summary->rows) EXPECT_FALSE(r.stale);

    // The archive folder holds the report and the run summary only.
    const fs::path archive = summary->archivePath;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(archive)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"manifest.json", "raport.csv"}), names);
    EXPECT_EQ(summary->reportPath, (archive / "raport.csv").string());
    const fs::path projectReport = Dosare::Proiect(projectGuid) / "raport.csv";
    EXPECT_EQ(::QV::Test::readText(projectReport), ::QV::Test::readText(archive / "raport.csv"));

    // Python's csv reads the report: a header, the two rule rows, the version row.
    QV_NEEDS(::QV::Test::missingPython(""));
    std::string out;
    ASSERT_EQ(0, ::QV::Test::runCommand(::QV::Test::systemPython() +
                                            " -c \"import csv,sys; r=list(csv.reader(open(sys.argv[1], newline='')));"
                                            " print(len(r), r[0][1], r[1][0], r[1][1], r[1][2], r[2][0], r[2][1], r[2][2])\" " +
                                            quoteForValShell(summary->reportPath),
                                        &out));
    EXPECT_EQ("4 Status 20 Pass Blocker 31 Pass Warning\n", out);

    // The run summary is exactly what Python writes with sorted keys and an indent of two.
    ASSERT_EQ(0, ::QV::Test::runCommand(
                     ::QV::Test::systemPython() +
                         " -c \"import json,sys; t=open(sys.argv[1]).read(); d=json.loads(t);"
                         " print(t == json.dumps(d, indent=2, sort_keys=True), d['tier'], d['runId'], d['packId'])\" " +
                         quoteForValShell((archive / "manifest.json").string()),
                     &out));
    EXPECT_EQ("True 1 " + std::to_string(summary->runId) + " mic\n", out);

    // The run row, read by sqlite3 from the store file.
    QV_NEEDS(::QV::Test::missingProgram("sqlite3"));
    const std::string db = quoteForValShell(store.databasePath().string());
    ASSERT_EQ(0, ::QV::Test::runCommand("sqlite3 " + db + " \"select tier,scope,status from qv_validation_runs\"", &out));
    EXPECT_EQ("1|full|green\n", out);
    ASSERT_EQ(0, ::QV::Test::runCommand(
                     "sqlite3 " + db +
                         " \"select started_ts <= finished_ts, length(started_ts), archive_path from qv_validation_runs\"",
                     &out));
    EXPECT_EQ("1|20|" + summary->archivePath + "\n", out);
    ASSERT_EQ(0, ::QV::Test::runCommand("sqlite3 " + db +
                                            " \"select numar_regula, status, detail from qv_validation_results"
                                            " order by result_id\"",
                                        &out));
    EXPECT_EQ("20|Pass|{\"verify\":\"-\"}\n31|Pass|{\"verify\":\"-\"}\n", out);
}

TEST_F(ValidationTier1, theDemoPackRunsAndItsBlockersAreRecorded) {
    installDemoPack();
    pin("quorvia-demo-puz");
    openStore();
    ASSERT_TRUE(store.upsertFeature(Store::TestUtil::zone(1, 1)).has_value());
    auto first = service->runTier1();
    ASSERT_TRUE(first.has_value()) << first.error().message;
    auto second = service->runTier1();
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(first->green);
    EXPECT_GT(first->blockerCount, 0u);
    EXPECT_NE(first->archivePath, second->archivePath) << "two runs in one second: two folders";
    // Rules the kit leaves to the official validator are marked for the page.
    const auto oracle = std::count_if(first->rows.begin(), first->rows.end(),
                                      [](const auto& r) { return ValidationService::unevaluatedKind(r) == "oracle"; });
    EXPECT_GT(oracle, 0);

    QV_NEEDS(::QV::Test::missingProgram("sqlite3"));
    std::string out;
    ASSERT_EQ(0, ::QV::Test::runCommand("sqlite3 " + quoteForValShell(store.databasePath().string()) +
                                            " \"select count(distinct run_id), min(status), max(status)"
                                            " from qv_validation_runs\"",
                                        &out));
    EXPECT_EQ("2|blockers|blockers\n", out);
}

TEST_F(ValidationTier1, refusalsNameWhatIsMissing) {
    installPack("mic", smallRules());
    struct Case {
        const char* what;
        const char* pack;
        bool zeroGuid;
        bool openTheStore;
        std::string tier1;   // runTier1's message
        std::string export_; // tier1ForExport's message; "" when it runs
    };
    const std::string noStoreTier1 = "no working store open — open and sync a project before validating";
    const Case cases[] = {
        {"no store", "mic", false, false, noStoreTier1, "no working store open — open and sync a project first"},
        {"guid not minted", "mic", true, true, "project guid not minted — sync the project first", ""},
        {"empty pin", "", false, true, "no rule-pack pinned for this project", "no rule-pack pinned for this project"},
        {"stale pin", "nu-exista", false, true, "pinned rule-pack 'nu-exista' not installed (stale pin)",
         "pinned rule-pack 'nu-exista' not installed (stale pin)"},
        {"a path as pin", "../mic", false, true, "pinned rule-pack '../mic' not installed (stale pin)",
         "pinned rule-pack '../mic' not installed (stale pin)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pin(c.pack, c.zeroGuid ? std::optional<Core::Uuid>(Core::Uuid()) : std::nullopt);
        if (c.openTheStore) openStore();
        auto t = service->runTier1();
        ASSERT_FALSE(t.has_value());
        EXPECT_EQ(c.tier1, t.error().message);
        EXPECT_EQ(Core::ErrorCode::NotFound, t.error().code);
        auto e = service->tier1ForExport(nullptr);
        if (c.export_.empty()) {
            EXPECT_TRUE(e.has_value()) << e.error().message;
        } else {
            ASSERT_FALSE(e.has_value());
            EXPECT_EQ(c.export_, e.error().message);
            EXPECT_EQ("ValidationService::runTier1", e.error().where);
        }
        EXPECT_EQ(nullptr, service->lastResult());
        store.close();
    }
}

TEST_F(ValidationTier1, statusFollowsTheStoreAndThePackReload) {
    readyProject();
    EXPECT_EQ(json({{"areVerificare", false}}), service->statusJson());
    auto summary = service->runTier1();
    ASSERT_TRUE(summary.has_value());
    json status = service->statusJson();
    EXPECT_EQ(true, status["areVerificare"]);
    EXPECT_EQ(true, status["valabila"]);
    EXPECT_EQ(json::array(), status["randuri"]);
    EXPECT_EQ(2u, status["trec"].size());
    EXPECT_EQ(summary->changeCursor, status["cursor"].get<std::uint64_t>());
    EXPECT_EQ(json({{"currentCursor", summary->changeCursor}}), ValidationService::cursorJson(*service->currentCursor()));

    // Any store change after the run: no longer valid, rows unchanged.
    addPlanSpatial(2);
    status = service->statusJson();
    EXPECT_EQ(false, status["valabila"]);
    EXPECT_EQ(2u, status["trec"].size());

    // Another project: no verification.
    pin("mic", Store::TestUtil::uuidOf(0xB0));
    EXPECT_EQ(json({{"areVerificare", false}}), service->statusJson());
    pin("mic");

    ASSERT_TRUE(service->reloadPinnedPack().has_value());
    EXPECT_EQ(json({{"areVerificare", false}}), service->statusJson());
    EXPECT_TRUE(service->needFullRun());

    store.close();
    auto cursor = service->currentCursor();
    ASSERT_FALSE(cursor.has_value());
    EXPECT_EQ("no project store open for a staleness probe", cursor.error().message);
}

TEST(ValidationAnswers, runResultAndStatusObjects) {
    Tier1Summary s;
    s.runId = 7;
    s.packId = "mic";
    s.blockerCount = 1;
    s.passCount = 1;
    s.green = false;
    s.changeCursor = 42;
    Tier1Summary::Row pass;
    pass.nr = "20";
    pass.status = "Pass";
    pass.alerta = "Blocker";
    pass.mesaj = "trece";
    Tier1Summary::Row fail;
    fail.nr = "31";
    fail.status = "Fail";
    fail.alerta = "Blocker";
    fail.featureUuids = {"a"};
    fail.tip = 31;
    fail.strat = "ZFPropusa";
    s.rows = {pass, fail};
    s.packWarnings = {{"packShadowed", {{"id", "mic"}, {"kept", "/x"}}}};

    const json run = ValidationService::runResultJson(s);
    EXPECT_EQ(R"({"archivePath":"","blockerCount":1,"changeCursor":42,"green":false,"packId":"mic",)"
              R"("packWarnings":[{"code":"packShadowed","params":{"id":"mic","kept":"/x"}}],"passCount":1,)"
              R"("reportPath":"","rows":[{"alerta":"Blocker","mesaj":"trece","neevaluat":"","nr":"20",)"
              R"("regula":"","stale":false,"status":"Pass","verifica":""},{"alerta":"Blocker",)"
              R"("featureUuids":["a"],"mesaj":"","neevaluat":"","nr":"31","regula":"","stale":false,)"
              R"("status":"Fail","strat":"ZFPropusa","tip":31,"verifica":""}],"runId":7,"staleResultCount":0,)"
              R"("warningCount":0})",
              run.dump());

    const json status = ValidationService::statusRowsJson(&s, true);
    EXPECT_EQ(R"({"areVerificare":true,"cursor":42,"randuri":[{"alerta":"Blocker","featureUuids":["a"],"mesaj":"",)"
              R"("nr":"31","status":"Fail","strat":"ZFPropusa","tip":31,"verifica":""}],"runId":7,)"
              R"("trec":[{"mesaj":"trece","nr":"20","strat":"","tip":0}],"valabila":true})",
              status.dump());
}

TEST(ValidationAnswers, unevaluatedKinds) {
    struct Case {
        const char* status;
        const char* verifica;
        const char* kind;
    };
    const Case cases[] = {
        {"Error", "rule type 49 not implemented locally — run the official validator", "oracle"},
        {"Fail", "rule type 49 not implemented locally — run the official validator", ""},
        {"Error", "UAT SIRUTA not pinned (rule 45 needs the provisioned UAT code)", "uat"},
        {"Error", "UAT administrative limit not pinned (rule 32 needs the SIRUTA boundary)", "uat"},
        {"Error", "the UAT is not pinned", ""},
        {"Error", "rule type 49 failed", ""},
    };
    for (const Case& c : cases) {
        Tier1Summary::Row r;
        r.status = c.status;
        r.verifica = c.verifica;
        EXPECT_EQ(c.kind, ValidationService::unevaluatedKind(r)) << c.verifica;
    }
}

TEST_F(ValidationTier1, vocabulariesAndZoneTypesComeFromThePinnedPack) {
    installDemoPack();
    auto none = service->vocabularyFor("ZFPropusa", "Cod_ZF");
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ("no rule-pack pinned for this project", none.error().message);
    EXPECT_FALSE(service->zoneTypeResolver());

    pin("quorvia-demo-puz");
    auto codes = service->vocabularyFor("ZFPropusa", "Cod_ZF");
    ASSERT_TRUE(codes.has_value()) << codes.error().message;
    ASSERT_FALSE(codes->empty());
    EXPECT_EQ("ZF01", codes->front().code);
    EXPECT_EQ("Zonă aflată permanent sub ape", codes->front().label);
    EXPECT_EQ("", codes->front().shortLabel);
    EXPECT_EQ("ZRS33", codes->back().code) << "one list for the functional and the supplementary zones";
    auto unknown = service->vocabularyFor("ZFPropusa", "Nimic");
    ASSERT_TRUE(unknown.has_value());
    EXPECT_TRUE(unknown->empty());

    // The plan's regulation row may keep its own blanks around the vocabulary's wording; another
    // wording leaves the vocabulary's.
    openStore();
    auto regRow = [](std::uint8_t n, const std::string& cod, const std::string& tip) {
        Core::Model::AttributeMap attrs;
        attrs.set("Cod_ZF_ZRS", cod);
        attrs.set("Tip_ZF_ZRS", tip);
        Core::Geom::Geometry empty(Core::Geom::Kind::Polygon, {});
        auto hash = Store::FeatureHash::compute(empty, attrs, "RegulamentLocalUrbanism");
        return Core::Model::Feature(Store::TestUtil::uuidOf(n), "RegulamentLocalUrbanism", std::move(empty),
                                    std::move(attrs), 1, hash);
    };
    ASSERT_TRUE(store.upsertFeature(regRow(1, "ZF11", " Zonă locuințe și funcțiuni complementare\t")).has_value());
    ASSERT_TRUE(store.upsertFeature(regRow(2, "ZF14", "Spatii verzi")).has_value());
    ASSERT_TRUE(store.upsertFeature(regRow(3, "XYZ", "Zona necunoscuta")).has_value());
    const auto resolve = service->zoneTypeResolver();
    ASSERT_TRUE(resolve);
    EXPECT_EQ(" Zonă locuințe și funcțiuni complementare\t", resolve("ZF11"));
    EXPECT_EQ("Zonă spații verzi, sport și agrement", resolve("ZF14"));
    EXPECT_EQ(std::nullopt, resolve("XYZ"));
}

TEST(ValidationAnswers, trimBlanksAndStringMembers) {
    EXPECT_EQ("a b", ValidationService::trimBlanks(" \ta b\t "));
    EXPECT_EQ("", ValidationService::trimBlanks(" \t "));
    EXPECT_EQ("\na\n", ValidationService::trimBlanks(" \na\n "));
    const json v = {{"s", "x"}, {"n", 1}};
    EXPECT_EQ("x", ValidationService::stringMember(v, "s"));
    EXPECT_EQ("", ValidationService::stringMember(v, "n"));
    EXPECT_EQ("", ValidationService::stringMember(v, "lipsa"));
    EXPECT_EQ("", ValidationService::stringMember(json::array({1}), "s"));
}

}  // namespace
}  // namespace QV::Addon::Svc::ValTest
