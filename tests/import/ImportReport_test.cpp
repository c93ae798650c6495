#include "import/ImportReport.hpp"

#include <gtest/gtest.h>

#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using namespace QV::Core;
using namespace QV::Core::Import;

TEST(ImportReport, fileReadsInPythonWithSortedKeysAndNoFinalLineBreak) {
    ImportReport r;
    r.source = "planșă ZF.gpkg";
    r.generatedAt = "2026-12-17T09:00:00Z";
    r.featuresRead = 5;
    r.created = 4;
    r.unchangedFeatures = 1;
    r.layers = {{"ZFPropusa", 3, 3, 0, 0, 0, 0, {{"varfuri-lipite", 2, "ZF01"}}}, {"PlanSpatial", 2, 1, 0, 0, 1, 0, {}}};
    r.warnings = {{"plan-avea-deja", 1, "bad \xff byte"}};
    QV::Test::TempDir dir;
    const auto folder = dir / "a" / "b";
    ASSERT_TRUE(ImportReportWriter::write(r, folder));
    ASSERT_TRUE(ImportReportWriter::write(r, folder));  // again: replaced
    const auto file = folder / "raport_import.json";
    const std::string text = QV::Test::readText(file);
    EXPECT_EQ(text, ImportReportWriter::toJsonText(r));
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.find("planșă"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "raport_import.json.partial"));

    QV_NEEDS(QV::Test::missingPython(""));
    const std::string script =
        "import json,sys\n"
        "t=open(sys.argv[1],encoding='utf-8').read()\n"
        "assert not t.endswith('\\n')\n"
        "def keys(pairs):\n"
        "    k=[p[0] for p in pairs]\n"
        "    assert k==sorted(k), k\n"
        "    return dict(pairs)\n"
        "d=json.loads(t,object_pairs_hook=keys)\n"
        "print(list(d), list(d['totals']), list(d['layers'][0]))\n"
        "print(d['source'], d['layers'][1]['schemaLayerId'], d['layers'][0]['warnings'][0]['count'], d['warnings'][0]['sample'])\n"
        "print(sum(d['totals'].values()), d['specVersion'], d['layers'][1]['warnings'])\n";
    QV::Test::writeFile(dir / "check.py", script);
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(QV::Test::systemPython() + " '" + (dir / "check.py").string() + "' '" + file.string() + "' 2>&1", &out), 0) << out;
    EXPECT_EQ(out,
              "['generatedAt', 'layers', 'source', 'specVersion', 'totals', 'warnings'] "
              "['aspatialMirrored', 'aspatialObjects', 'created', 'failed', 'featuresRead', 'newFeatures', 'skipped', "
              "'unchangedFeatures', 'updatedFeatures'] "
              "['aspatialObjects', 'created', 'failed', 'mirrored', 'read', 'schemaLayerId', 'skipped', 'warnings']\n"
              "planșă ZF.gpkg PlanSpatial 2 bad \xef\xbf\xbd byte\n"
              "10 1 []\n");
}

TEST(ImportReport, emptyReportAndUnwritableFolder) {
    EXPECT_EQ(ImportReportWriter::toJsonText(ImportReport{}),
              "{\n  \"generatedAt\": \"\",\n  \"layers\": [],\n  \"source\": \"\",\n  \"specVersion\": 1,\n  \"totals\": {\n"
              "    \"aspatialMirrored\": 0,\n    \"aspatialObjects\": 0,\n    \"created\": 0,\n    \"failed\": 0,\n"
              "    \"featuresRead\": 0,\n    \"newFeatures\": 0,\n    \"skipped\": 0,\n    \"unchangedFeatures\": 0,\n"
              "    \"updatedFeatures\": 0\n  },\n  \"warnings\": []\n}");
    QV::Test::TempDir dir;
    QV::Test::writeFile(dir / "file", "x");
    auto r = ImportReportWriter::write(ImportReport{}, dir / "file" / "sub");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, ErrorCode::Io);
    EXPECT_EQ(r.error().where, "ImportReportWriter::write");
    EXPECT_EQ(r.error().message.rfind("cannot create report dir: ", 0), 0u);
}

TEST(ImportRequestIds, readsDistinctTrimmedIds) {
    QV::Test::TempDir dir;
    const struct {
        std::string text;
        std::vector<std::string> ids;
    } cases[] = {
        {R"({"metadata":{"qvRequest":{"features":" a , b,,a ,"}}})", {"a", "b"}},
        {R"({"metadata":{"qvRequest":{"feature":["x"],"features":"c","anchor":"c, d"}}})", {"c", "d"}},
        {R"({"metadata":{"qvRequest":{"feature":"f","anchor":"f"}}})", {"f"}},
        {R"({"metadata":{"qvRequest":"a"}})", {}},
        {R"({"metadata":[]})", {}},
        {R"([1])", {}},
        {"not json", {}},
    };
    for (const auto& c : cases) {
        QV::Test::writeFile(dir / "r.json", c.text);
        EXPECT_EQ(ImportRequestIds::fromFile(dir / "r.json"), c.ids) << c.text;
    }
    EXPECT_TRUE(ImportRequestIds::fromFile(dir / "missing.json").empty());
}
