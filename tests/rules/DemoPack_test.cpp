// The packs the build makes from rulepacks/: the demo pack the add-on ships, and the broken and
// competing packs beside it.
#include <gtest/gtest.h>

#include "rules/PackResolver.hpp"
#include "rules/ReportSink.hpp"
#include "rules/RulePackLoader.hpp"
#include "rules/RulePackVerifier.hpp"
#include "rules/RuleRunner.hpp"
#include "rules/SnapshotArchiver.hpp"
#include "store/SchemaModel.hpp"
#include "store/StoreTestUtil.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Rules {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const char* kDemo = "quorvia-demo-puz";

fs::path packsDir() { return QV::Test::buildDir() / "src" / "rules" / "packs"; }
fs::path demoRoot() { return packsDir() / "rulepacks"; }
fs::path negatives() { return packsDir() / "negative"; }

TEST(DemoPack, loadsVerifiedWithTheBuiltInKey) {
    auto pack = PackResolver::resolve({demoRoot()}, kDemo);
    ASSERT_TRUE(pack.has_value()) << pack.error().message;
    const RulePack& p = **pack;
    EXPECT_EQ(p.planType, PlanType::PUZ);
    EXPECT_EQ(p.validatorLine, "kit");
    EXPECT_EQ(p.kitVersion, "3.1.0");
    EXPECT_FALSE(p.signature.empty());
    EXPECT_TRUE(p.warnings().empty());
    EXPECT_TRUE(RulePackVerifier::checkSignature(p.fileText("manifest.json"), builtInTrustedKey()).valid);
    EXPECT_EQ(p.templateSha256, fileSha256Hex(p.packDir() / "template.gpkg"));

    // Every manifest key the pack format knows.
    const json manifest = json::parse(p.fileText("manifest.json"));
    for (const char* key : {"packFormatVersion", "packId", "planType", "validatorLine", "kitVersion", "validatorDate",
                            "templateVersion", "templateUrl", "templateSha256", "engineCompatRange", "channel",
                            "valoareRegulaShapeVersion", "parserHints", "payloads", "notes", "inlocuieste", "signature"})
        EXPECT_TRUE(manifest.contains(key)) << key;

    // The template's eleven plan layers; the style table and the internal table are left out.
    ASSERT_NE(p.templateSchema(), nullptr);
    std::vector<std::string> layers;
    for (const auto& layer : p.templateSchema()->layers()) layers.push_back(layer.name);
    EXPECT_EQ(layers, (std::vector<std::string>{
                          "CaiComunicatie", "LimitaIntravilanExistenta", "LimitaIntravilanPropusa", "PlanSpatial",
                          "ReglementariUrbanisticePunct", "RegulamentLocalUrbanism", "RegulamentLocalUrbanismDetaliat",
                          "ReteleTehnicoEdilitare", "ZFExistenta", "ZFPropusa", "ZonaReglementareSuplimentara"}));
    EXPECT_EQ(p.templateSchema()->findLayer("RegulamentLocalUrbanism")->geometryType, "");

    // Shared SIRUTA vocabularies cover the demo locality.
    const auto& uat = p.vocabularies().at("siruta_uat");
    EXPECT_TRUE(std::any_of(uat.begin(), uat.end(),
                            [](const VocabEntry& e) { return e.definitie == "54975" && e.definite_lung == "Cluj-Napoca"; }));
    EXPECT_TRUE(p.vocabularies().contains("zfzrsvalidare"));
    EXPECT_FALSE(p.dataRules().empty());
    EXPECT_FALSE(p.zipRules().empty());
}

TEST(DemoPack, outsideToolsAgreeWithThePackFiles) {
    const fs::path dir = demoRoot() / kDemo;
    ASSERT_TRUE(fs::exists(dir / "manifest.sha256"));
    QV_NEEDS(QV::Test::missingProgram("sha256sum"));
    std::string out;
    EXPECT_EQ(QV::Test::runCommand("cd '" + dir.string() + "' && sha256sum -c --strict manifest.sha256 2>&1", &out), 0) << out;
    QV_NEEDS(QV::Test::missingProgram("sqlite3"));
    ASSERT_EQ(QV::Test::runCommand("sqlite3 '" + (dir / "template.gpkg").string() +
                                       "' 'PRAGMA application_id; SELECT organization_coordsys_id FROM gpkg_spatial_ref_sys"
                                       " WHERE srs_id = 3844; SELECT count(*) FROM gpkg_geometry_columns WHERE srs_id = 3844;'",
                                   &out),
              0);
    EXPECT_EQ(out, "1196444487\n3844\n9\n");
}

TEST(DemoPack, brokenPacksFailWithTheirCodeAndMessage) {
    const fs::path packs = negatives() / "packs";
    struct Case {
        const char* folder;
        Core::ErrorCode code;
        std::string message;
    };
    const Case cases[] = {
        {"no-rule-data", Core::ErrorCode::Io, "cannot open " + (packs / "no-rule-data" / "reguli_date_gpkg.json").string()},
        {"rules-object", Core::ErrorCode::Verification, "reguli_date_gpkg.json must be a JSON array of rule records"},
        {"format-2", Core::ErrorCode::Verification, "manifest packFormatVersion must be 1"},
        {"plan-lowercase", Core::ErrorCode::Verification, "manifest planType must be PUG|PUZ|PUD|PATJ"},
        {"broken-manifest", Core::ErrorCode::Parse, "invalid JSON in " + (packs / "broken-manifest" / "manifest.json").string()},
        {"manifest-tampered", Core::ErrorCode::Verification, "manifest signature invalid (tampered or wrong key)"},
        {"vocab-changed", Core::ErrorCode::Verification,
         "payload sha256 mismatch for 'vocab/tipzona.json' (tampered or stale rule-pack)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        auto pack = PackResolver::resolve({packs}, c.folder);
        ASSERT_FALSE(pack.has_value());
        EXPECT_EQ(pack.error().code, c.code);
        EXPECT_EQ(pack.error().message, c.message);
    }
    // Broken packs are still listed (all but the one whose manifest cannot be read): listing does not verify.
    EXPECT_EQ(PackResolver::listAll({packs}).size(), 6u);
}

TEST(DemoPack, replacementsAndShadowedCopies) {
    const PackRoots chain{negatives() / "chain"};
    EXPECT_EQ(PackResolver::replacementFor(chain, "X"), "Y");
    ASSERT_EQ(PackResolver::listInstalled(chain).size(), 1u);
    EXPECT_EQ(PackResolver::listInstalled(chain)[0].id, "Y");
    const PackRoots cycle{negatives() / "cycle"};
    EXPECT_EQ(PackResolver::replacementFor(cycle, "X"), "Y");
    EXPECT_EQ(PackResolver::listInstalled(cycle).size(), 2u);

    auto pack = PackResolver::resolve({negatives() / "shadow-a", negatives() / "shadow-b"}, kDemo);
    ASSERT_TRUE(pack.has_value()) << pack.error().message;
    ASSERT_EQ((*pack)->warnings().size(), 1u);
    EXPECT_EQ((*pack)->warnings()[0].code, "packShadowed");
    EXPECT_EQ((*pack)->warnings()[0].params["kept"], (negatives() / "shadow-a" / kDemo).string());
}

TEST(DemoPack, aValidationRunReportsAndArchives) {
    auto pack = PackResolver::resolve({demoRoot()}, kDemo);
    ASSERT_TRUE(pack.has_value());
    Store::TestUtil::OpenStore store;
    ASSERT_TRUE(store.store.upsertFeature(Store::TestUtil::zone(1, 1)).has_value());
    ExecutorRegistry registry;
    RuleRunner runner(registry, store.store);
    ReportSink sink;
    runner.setSink(&sink);
    runner.run(*pack, nullptr, {}, nullptr, nullptr, nullptr);
    EXPECT_EQ(sink.lastState(), 2);
    const auto rows = sink.model().rows();
    ASSERT_EQ(rows.size(), (*pack)->dataRules().size());
    const auto order = RuleRunner::orderRules((*pack)->dataRules());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].number, order[i]->numar_regula);
    const auto rule49 = std::find_if(rows.begin(), rows.end(), [](const ReportRow& r) { return r.ruleTypeId == 49; });
    ASSERT_NE(rule49, rows.end());
    EXPECT_EQ(rule49->status, "Error");
    EXPECT_EQ(rule49->verify, "rule type 49 not implemented locally — run the official validator");

    sink.model().appendVersionRow((*pack)->packId, (*pack)->templateVersion, static_cast<std::int32_t>((*pack)->planType));
    QV::Test::TempDir project;
    ASSERT_TRUE(sink.model().writeCsv(project / "raport.csv").has_value());
    const json summary = {{"runId", 1}, {"tier", 1}, {"packId", (*pack)->packId}};
    auto archived = SnapshotArchiver::archive(0, {{}, project / "raport.csv", summary.dump(2)}, project.path());
    ASSERT_TRUE(archived.has_value()) << archived.error().message;
    EXPECT_EQ(QV::Test::readText(*archived / "raport.csv"), QV::Test::readText(project / "raport.csv"));
    EXPECT_NE(QV::Test::readText(*archived / "raport.csv").find("Versiune Pachet Validate: quorvia-demo-puz"),
              std::string::npos);
}

}  // namespace
}  // namespace QV::Rules
