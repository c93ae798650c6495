#include "ExecTestSupport.hpp"

#include <algorithm>
#include <set>
#include <sstream>

#include "rules/exec/ZipViews.hpp"

namespace QV::Rules::ExecTest {
namespace {

namespace fs = std::filesystem;
using Core::Export::ExportStage;

const std::string kRoot = "CJ_CLUJ_NAPOCA_54975_PUZ_20250307";

// A staged deliverable on disk: the five folders, one GeoPackage written by GDAL, PDFs and permits.
struct Staged {
    QV::Test::TempDir dir;
    ExportStage stage;

    Staged() {
        stage.archiveRootName = kRoot;
        stage.avizePrefix = "4_";
        stage.subfolders = {"0_Seturi_date_spatiale", "1_Studii_fundamentare", "2_Piese_scrise", "3_Piese_desenate", "4_Avize_acorduri"};
        for (const auto& f : stage.subfolders) fs::create_directories(root() / f);
        const auto gpkg = root() / "0_Seturi_date_spatiale" / (kRoot + ".gpkg");
        const std::string out = runPython("from osgeo import ogr\n"
                                          "ds = ogr.GetDriverByName('GPKG').CreateDataSource('" + gpkg.string() + "')\n"
                                          "ds.CreateLayer('PlanSpatial', None, ogr.wkbPolygon)\nds = None\n");
        (void)out;
        stage.stagedFiles.push_back({fs::path("0_Seturi_date_spatiale") / (kRoot + ".gpkg"), gpkg, 0});
        addFile("1_Studii_fundamentare/Memoriu.pdf", "%PDF-1.4\n%%EOF\n");
        addFile("2_Piese_scrise\\Regulament.pdf", "%PDF-1.7\n");
        addFile("3_Piese_desenate/Plansa.pdf", "%PDF-1.4\n");
        addFile("4_Avize_acorduri/4_1_Aviz_mediu.pdf", "%PDF-1.4\n");
        addFile("4_Avize_acorduri/4_2_Aviz_apa.pdf", "%PDF-1.4\n");
    }
    fs::path root() const { return dir.path() / "stage" / kRoot; }
    void addFile(const std::string& relative, const std::string& bytes) {
        std::string onDisk = relative;
        std::replace(onDisk.begin(), onDisk.end(), '\\', '/');
        const auto path = root() / onDisk;
        fs::create_directories(path.parent_path());
        QV::Test::writeFile(path, bytes);
        stage.stagedFiles.push_back({fs::path(relative), path, bytes.size()});
    }
};

std::string outcomeText(const RuleOutcome& o) { return statusText(o.status) + "|" + o.message; }

TEST(ZipExecutors, aCompleteDeliverableZippedByInfoZipAndPythonPassesEveryRule) {
    QV_NEEDS(QV::Test::missingPython("osgeo.ogr"));
    Staged s;
    QV_NEEDS(QV::Test::missingProgram("zip"));
    QV_NEEDS(QV::Test::missingProgram("unzip"));
    const auto infoZip = s.dir.path() / "info.zip";
    const auto pyZip = s.dir.path() / "python.zip";
    ASSERT_EQ(QV::Test::runCommand("cd " + (s.dir.path() / "stage").string() + " && zip -qr " + infoZip.string() + " " + kRoot), 0);
    runPython("import os, zipfile\n"
              "root = '" + (s.dir.path() / "stage").string() + "'\n"
              "with zipfile.ZipFile('" + pyZip.string() + "', 'w', zipfile.ZIP_DEFLATED) as z:\n"
              "    for d, dirs, files in os.walk(root):\n"
              "        for n in dirs + files: z.write(os.path.join(d, n), os.path.relpath(os.path.join(d, n), root))\n");

    // The names the rules plan are the archive's own names (less the root's folder entry).
    const auto planned = Exec::Zip::plannedEntryNames(s.stage);
    for (const auto& archive : {infoZip, pyZip}) {
        std::string listing;
        ASSERT_EQ(QV::Test::runCommand("unzip -Z1 " + archive.string(), &listing), 0);
        std::set<std::string> names;
        std::istringstream lines(listing);
        for (std::string line; std::getline(lines, line);)
            if (line != kRoot + "/" && line != kRoot) names.insert(line);
        EXPECT_EQ(names, std::set<std::string>(planned.begin(), planned.end())) << archive;
    }

    const json tree = {{"0_Seturi_date_spatiale", json::array()},
                       {"1_Studii_fundamentare", {"Memoriu.pdf"}},
                       {"2_Piese_scrise", {"Regulament.pdf"}},
                       {"3_Piese_desenate", {"Plansa.pdf"}},
                       {"4_Avize_acorduri", {"4_", ".pdf"}}};
    const std::vector<std::pair<int, json>> rules = {
        {1, nullptr},
        {2, nullptr},
        {3, "1"},
        {4, "[A-Z]{1,2}_[A-Z_.]+_\\d{1,6}_(PUG|PUZ|PUD|PATJ)(_\\d{8})?$"},
        {5, "5"},
        {6, "4_Avize_acorduri"},
        {7, "0_Seturi_date_spatiale, 1_Studii_fundamentare,2_Piese_scrise,3_Piese_desenate,4_Avize_acorduri"},
        {8, "1"},
        {9, "[A-Z]{1,2}_.*\\.gpkg$"},
        {10, "3"},
        {11, "Memoriu.pdf"},
        {12, "2"},
        {13, "4_\\d+_"},
        {14, "pdf"},
        {15, "gpkg"},
        {50, tree},
        {50, tree.dump()},
    };
    for (const auto& archive : {infoZip, pyZip}) {
        s.stage.zipPath = archive;
        Inputs in;
        in.stage = &s.stage;
        for (const auto& [type, value] : rules)
            EXPECT_EQ(outcomeText(run(nullptr, in, type, "", value)), "Pass|") << type << " " << archive;
    }
}

TEST(ZipExecutors, archiveChecks) {
    QV::Test::TempDir dir;
    ExportStage stage;
    stage.archiveRootName = "R";
    Inputs in;
    in.stage = &stage;
    EXPECT_EQ(run(nullptr, in, 1, "", nullptr).message, "no assembled archive available for rule 1");
    EXPECT_EQ(run(nullptr, in, 2, "", nullptr).message, "no assembled archive available for rule 2");
    stage.zipPath = dir / "missing.zip";
    EXPECT_EQ(outcomeText(run(nullptr, in, 1, "", nullptr)), "Fail|deliverable archive does not exist: " + stage.zipPath.string());
    const auto missing = run(nullptr, in, 2, "", nullptr);
    EXPECT_EQ(missing.status, OutcomeStatus::Error);
    EXPECT_TRUE(missing.message.starts_with("rule 2: cannot stat deliverable archive: ")) << missing.message;

    // Python's empty archive is the 22-byte end record alone.
    runPython("import zipfile\nzipfile.ZipFile('" + (dir / "empty.zip").string() + "', 'w').close()\n");
    const auto empty = QV::Test::readFile(dir / "empty.zip");
    ASSERT_EQ(empty.size(), 22u);
    stage.zipPath = dir / "empty.zip";
    EXPECT_EQ(outcomeText(run(nullptr, in, 2, "", nullptr)), "Pass|");
    EXPECT_EQ(outcomeText(run(nullptr, in, 1, "", nullptr)), "Pass|");
    QV::Test::writeFile(dir / "short.zip", std::string(empty.begin(), empty.begin() + 21));
    stage.zipPath = dir / "short.zip";
    EXPECT_EQ(outcomeText(run(nullptr, in, 2, "", nullptr)), "Fail|deliverable archive is too small to be a ZIP");
    QV::Test::writeFile(dir / "cut.zip", std::string(100, 'x') + "PK\x03\x04");
    stage.zipPath = dir / "cut.zip";
    EXPECT_EQ(outcomeText(run(nullptr, in, 2, "", nullptr)), "Fail|deliverable archive lacks a ZIP end-of-central-directory record");
    stage.zipPath = dir.path();  // a folder exists
    EXPECT_EQ(outcomeText(run(nullptr, in, 1, "", nullptr)), "Pass|");

    Inputs noStage;
    for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 50})
        EXPECT_EQ(run(nullptr, noStage, type, "", "1").message, "no staged ZIP tree pinned for rule " + std::to_string(type));
}

TEST(ZipExecutors, layoutRulesOnAStagedTree) {
    ExportStage stage;
    stage.archiveRootName = "R";
    stage.avizePrefix = "4_";
    stage.subfolders = {"0_A", "4_Avize"};
    for (const char* f : {"0_A/x.gpkg", "0_A/y.GPKG", "1_B/a.pdf", "4_Avize/4_1_x.pdf", "1_B/4_1_x.pdf", "4_Avize/bad.pdf", "top.pdf"})
        stage.stagedFiles.push_back({f, "/nonexistent", 0});
    Inputs in;
    in.stage = &stage;
    struct Case {
        int type;
        json value;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {3, "030", "Fail|root-dir count 1 != 30"},
        {3, 1, "Error|rule 3 valoare_regula is not an integer count"},
        {3, " 1", "Error|rule 3 valoare_regula is not an integer count"},
        {3, "1.0", "Error|rule 3 valoare_regula is not an integer count"},
        {4, "X", "Fail|root dir 'R' does not match the pattern"},
        {4, "(", "Error|rule 4 valoare_regula is not a valid regex: ("},
        {5, "4", "Pass|"},  // 0_A, 1_B, 4_Avize and the file top.pdf
        {6, "1_B", "Pass|"},
        {6, "2_C", "Fail|required subfolder '2_C' is absent"},
        {7, " ,0_A ,", "Pass|"},
        {7, "0_A,1_B", "Fail|archive structure 'R/1_B/' is missing"},
        {8, "1", "Pass|"},  // x.GPKG is not counted
        {9, "x", "Pass|"},
        {9, "^y", "Fail|gpkg 'x.gpkg' does not match the pattern"},
        {10, "4", "Pass|"},  // 5 PDFs less 1 permit: 4_1_x.pdf in two folders counts once
        {10, "3", "Fail|non-avize PDF count 4 exceeds the maximum 3"},
        {11, "top.pdf", "Pass|"},
        {11, "A.pdf", "Fail|required PDF 'A.pdf' is absent"},
        {12, "1", "Pass|"},
        {12, "0", "Fail|avize count 1 exceeds the maximum 0"},
        {13, "4_\\d_[a-z]+\\.pdf$", "Pass|"},
        {13, "4_2", "Fail|1 avize name(s) do not match the pattern"},
        {13, "(", "Error|rule 13 valoare_regula is not a valid regex: ("},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcomeText(run(nullptr, in, c.type, "", c.value)), c.expected) << c.type << " " << c.value.dump();

    // No permits: rule 13's pattern is never compiled; rule 9 counts before it looks at the pattern.
    stage.avizePrefix.clear();
    EXPECT_EQ(outcomeText(run(nullptr, in, 13, "", "(")), "Pass|");
    EXPECT_EQ(outcomeText(run(nullptr, in, 10, "", "0")), "Fail|non-avize PDF count 5 exceeds the maximum 0");
    stage.stagedFiles.push_back({"0_A/z.gpkg", "/nonexistent", 0});
    EXPECT_EQ(outcomeText(run(nullptr, in, 9, "", "(")), "Fail|expected exactly 1 gpkg, found 2");
    stage.archiveRootName.clear();
    EXPECT_EQ(outcomeText(run(nullptr, in, 4, "", "(")), "Fail|no archive root directory");
    EXPECT_EQ(outcomeText(run(nullptr, in, 7, "", "0_A")), "Error|rule 7: the staged archive has no root directory");
    EXPECT_EQ(outcomeText(run(nullptr, in, 5, "", "0")), "Pass|");  // planning failed: no names
}

TEST(ZipExecutors, fileContentRules) {
    QV_NEEDS(QV::Test::missingPython("osgeo.ogr"));
    Staged s;
    s.addFile("3_Piese_desenate/scan.PDF", "%PD");
    s.addFile("3_Piese_desenate/empty.pdf", "");
    Inputs in;
    in.stage = &s.stage;
    EXPECT_EQ(outcomeText(run(nullptr, in, 14, "", "pdf")), "Fail|2 PDF file(s) failed the magic-byte check");
    EXPECT_EQ(outcomeText(run(nullptr, in, 14, "", "PDF")), "Fail|7 PDF file(s) failed the magic-byte check");
    EXPECT_EQ(outcomeText(run(nullptr, in, 15, "", "GPKG")), "Fail|1 GPKG file(s) did not report driver 'GPKG'");

    // A dataset of another format under the name (GeoJSON) is counted; text GDAL cannot open, or a
    // plain SQLite database (GDAL refuses it under a GeoPackage name), is an error.
    s.addFile("0_Seturi_date_spatiale/other.GPKG", R"({"type":"FeatureCollection","features":[]})");
    EXPECT_EQ(outcomeText(run(nullptr, in, 15, "", "gpkg")), "Fail|1 GPKG file(s) did not report driver 'gpkg'");
    QV_NEEDS(QV::Test::missingProgram("sqlite3"));
    const auto db = s.root() / "0_Seturi_date_spatiale" / "plain.gpkg";
    ASSERT_EQ(QV::Test::runCommand("sqlite3 " + db.string() + " 'CREATE TABLE t(a); INSERT INTO t VALUES (1);'"), 0);
    s.stage.stagedFiles.push_back({"0_Seturi_date_spatiale/plain.gpkg", db, 0});
    EXPECT_EQ(outcomeText(run(nullptr, in, 15, "", "gpkg")), "Error|rule 15: cannot open staged file 'plain.gpkg' as a dataset");
    s.stage.stagedFiles.push_back({"1_Studii_fundamentare/gone.pdf", s.dir / "gone.pdf", 0});
    EXPECT_EQ(outcomeText(run(nullptr, in, 14, "", "pdf")), "Error|rule 14: cannot read staged file 'gone.pdf'");
}

TEST(ZipExecutors, rule50FolderTreeMessages) {
    ExportStage stage;
    stage.archiveRootName = "R";
    stage.subfolders = {"0_Seturi_date_spatiale", "1_Studii_fundamentare", "4_Avize"};
    stage.stagedFiles.push_back({"1_Studii_fundamentare/Altul.pdf", "/x", 0});
    Inputs in;
    in.stage = &stage;
    const json tree = {{"1_Studii_fundamentare", {"Memoriu.pdf"}}, {"0_Seturi_date_spatiale", json::array()}};
    EXPECT_EQ(run(nullptr, in, 50, "", tree).message,
              "Verificati folderele ca foldere sa contina fisierele: {'0_Seturi_date_spatiale': Fisierul GPKG nu exista, "
              "'1_Studii_fundamentare': ['Memoriu.pdf']}");
    struct Case {
        json value;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"{broken", "Error|rule 50 valoare_regula is not a folder tree"},
        {json::array(), "Error|rule 50 valoare_regula is not a folder tree"},
        {{{"2_Piese", json::array()}, {"It's", json::array()}},
         "Fail|Verificati folderul 'R' sa contina urmatoarele foldere: ['2_Piese', \"It's\"]"},
        {{{"1_Studii_fundamentare", "not a list"}}, "Fail|Verificati folderele '['1_Studii_fundamentare']' sa contina numarul corect de fisiere PDF."},
        {{{"1_Studii_fundamentare", {"Altul.pdf", {{"name", "x"}}}}},
         "Fail|Verificati folderele ca foldere sa contina fisierele: {'1_Studii_fundamentare': ['{\"name\":\"x\"}']}"},
        {{{"4_Avize", {"4_"}}, {"1_Studii_fundamentare", {"Altul.pdf"}}}, "Error|rule 50: the 4_ folder needs a prefix and a suffix"},
        {{{"4_Avize", {"4_", 5}}}, "Error|rule 50: the 4_ folder needs a prefix and a suffix"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcomeText(run(nullptr, in, 50, "", c.value)), c.expected) << c.value.dump();

    stage.stagedFiles.push_back({"4_Avize/4_1_a.pdf", "/x", 0});
    stage.stagedFiles.push_back({"4_Avize/aviz.pdf", "/x", 0});
    stage.stagedFiles.push_back({"0_Seturi_date_spatiale/plan.GPKG", "/x", 0});
    EXPECT_EQ(run(nullptr, in, 50, "", json{{"4_Avize", {"4_", ".pdf", "ignored"}}, {"0_Seturi_date_spatiale", nullptr}}).message,
              "Verificati folderele ca foldere sa contina fisierele: {'0_Seturi_date_spatiale': Nu exista fisierul GPKG, "
              "'4_Avize': ['aviz.pdf']}");
    ExportStage noEntries;
    in.stage = &noEntries;
    EXPECT_EQ(run(nullptr, in, 50, "", json::object()).message, "Exista mai mult de un fisier principal la radacina arhivei ZIP");
}

TEST(ZipExecutors, reprQuoteChoosesItsQuotes) {
    EXPECT_EQ(Exec::Zip::reprQuote("1_Studii"), "'1_Studii'");
    EXPECT_EQ(Exec::Zip::reprQuote("It's"), "\"It's\"");
    EXPECT_EQ(Exec::Zip::reprQuote("a'b\"c\\"), "'a\\'b\"c\\\\'");
    EXPECT_EQ(Exec::Zip::reprList({}), "[]");
}

}  // namespace
}  // namespace QV::Rules::ExecTest
