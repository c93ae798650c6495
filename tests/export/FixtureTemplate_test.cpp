// The fixture template is committed; it must stay what scripts/make-rulepacks.py makes from
// rulepacks/template-layers.json, or the export tests would run against a stale layout.

#include <gtest/gtest.h>

#include "export/GpkgTestKit.hpp"

namespace {

TEST(FixtureTemplate, matchesWhatTheRulePackScriptMakes) {
    QV_NEEDS(QV::Test::missingPython("osgeo.ogr"));
    QV_NEEDS(QV::Test::missingProgram("sqlite3"));
    QV::Test::TempDir dir;
    const auto fresh = dir / "template.gpkg";
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(QV::Test::systemPython() + " '" +
                                       (QV::Test::sourceDir() / "scripts" / "make-rulepacks.py").string() + "' '" +
                                       (QV::Test::sourceDir() / "rulepacks").string() + "' --fixture '" +
                                       fresh.string() + "' 2>&1",
                                   &out),
              0)
        << out;
    const std::string layout =
        "SELECT type||' '||name||' '||coalesce(sql,'') FROM sqlite_master ORDER BY type, name;"
        "SELECT table_name||' '||data_type||' '||coalesce(srs_id,'') FROM gpkg_contents ORDER BY 1;"
        "SELECT * FROM __versiune; SELECT cheie||valoare FROM sys__quorvia_template;";
    EXPECT_EQ(QV::Test::Gpkg::sqliteShell(QV::Test::Gpkg::fixtureTemplate(), layout),
              QV::Test::Gpkg::sqliteShell(fresh, layout))
        << "remake it: /usr/bin/python3 scripts/make-rulepacks.py rulepacks --fixture tests/fixtures/export/template.gpkg";
}

}  // namespace
