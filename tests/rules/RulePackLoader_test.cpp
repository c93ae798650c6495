#include "rules/RulePackLoader.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <filesystem>

#include "core/Digest.hpp"
#include "rules/PackFixture.hpp"
#include "store/SchemaModel.hpp"
#include "support/TestSupport.hpp"

namespace QV::Rules {
namespace {

using nlohmann::json;
using QV::Test::TempDir;

class RulePackLoaderTest : public ::testing::Test {
protected:
    Core::Result<RulePackPtr> load(const std::filesystem::path& dir, std::vector<PackWarning> warnings = {}) {
        return RulePackLoader::load(dir, key.trust(), std::move(warnings));
    }
    PackFx::TestKey key;
    TempDir tmp;
};

TEST_F(RulePackLoaderTest, aManifestAndAnEmptyRuleFileMakeAnEmptyPack) {
    const auto dir = tmp.path() / "folder-name";
    json manifest = PackFx::minimalManifest("manifest-id");
    manifest.erase("validatorLine");
    PackFx::writePack(dir, manifest);
    auto pack = load(dir);
    ASSERT_TRUE(pack.has_value()) << pack.error().message;
    const RulePack& p = **pack;
    EXPECT_EQ(p.packId, "manifest-id");
    EXPECT_EQ(p.planType, PlanType::PUZ);
    EXPECT_EQ(p.channel, "official");
    EXPECT_EQ(p.validatorLine, "");
    EXPECT_EQ(p.packDir(), dir);
    EXPECT_TRUE(p.zipRules().empty() && p.dataRules().empty() && p.structureRules().empty() && p.ownRules().empty());
    EXPECT_TRUE(p.vocabularies().empty());
    EXPECT_EQ(p.templateSchema(), nullptr);
    EXPECT_TRUE(p.warnings().empty());
    EXPECT_EQ(p.fileText("manifest.json"), manifest.dump());
    EXPECT_EQ(p.fileText("reguli_date_gpkg.json"), "[]");
    EXPECT_EQ(p.fileText("absent.json"), "");
}

TEST_F(RulePackLoaderTest, manifestAndRuleFileFailures) {
    struct Case {
        const char* name;
        std::string manifest;
        std::optional<std::string> rules;  // none: no rule-data file
        Core::ErrorCode code;
        std::string message;  // a prefix; "<dir>" stands for the pack folder
    };
    auto m = [](auto edit) {
        json j = PackFx::minimalManifest();
        edit(j);
        return j.dump();
    };
    const Case cases[] = {
        {"no rule-data file", m([](json&) {}), std::nullopt, Core::ErrorCode::Io, "cannot open <dir>/reguli_date_gpkg.json"},
        {"rules not an array", m([](json&) {}), "{}", Core::ErrorCode::Verification,
         "reguli_date_gpkg.json must be a JSON array of rule records"},
        {"rules not JSON", m([](json&) {}), "[", Core::ErrorCode::Parse, "invalid JSON in <dir>/reguli_date_gpkg.json"},
        {"format version 2", m([](json& j) { j["packFormatVersion"] = 2; }), "[]", Core::ErrorCode::Verification,
         "manifest packFormatVersion must be 1"},
        {"no format version", m([](json& j) { j.erase("packFormatVersion"); }), "[]", Core::ErrorCode::Verification,
         "manifest packFormatVersion must be 1"},
        {"empty pack id, rules never read", m([](json& j) { j["packId"] = ""; }), "{", Core::ErrorCode::Verification,
         "manifest packId is required"},
        {"lower-case plan type", m([](json& j) { j["planType"] = "puz"; }), "[]", Core::ErrorCode::Verification,
         "manifest planType must be PUG|PUZ|PUD|PATJ"},
        {"broken manifest", "{\"packId\":", "[]", Core::ErrorCode::Parse, "invalid JSON in <dir>/manifest.json"},
        {"manifest an array", "[]", "[]", Core::ErrorCode::Verification, "manifest.json must be a JSON object"},
        {"pack id a number", m([](json& j) { j["packId"] = 5; }), "[]", Core::ErrorCode::Verification,
         "manifest.json: key \"packId\" must be a JSON string"},
        {"channel null", m([](json& j) { j["channel"] = nullptr; }), "[]", Core::ErrorCode::Verification,
         "manifest.json: key \"channel\" must be a JSON string"},
        {"format version a text", m([](json& j) { j["packFormatVersion"] = "1"; }), "[]", Core::ErrorCode::Verification,
         "manifest.json: key \"packFormatVersion\" must be a JSON number"},
        {"rule type a text", m([](json&) {}), R"([{"tip_regula_id":"23"}])", Core::ErrorCode::Verification,
         "reguli_date_gpkg.json: key \"tip_regula_id\" must be a JSON number"},
        {"rule text null", m([](json&) {}), R"([{"descriere":null}])", Core::ErrorCode::Verification,
         "reguli_date_gpkg.json: key \"descriere\" must be a JSON string"},
        {"rule not an object", m([](json&) {}), R"([{}, 3])", Core::ErrorCode::Verification,
         "reguli_date_gpkg.json: rule record 1 is not a JSON object"},
        {"rule type beyond 32 bits", m([](json&) {}), R"([{"tip_regula_id":1e12}])", Core::ErrorCode::Verification,
         "reguli_date_gpkg.json: key \"tip_regula_id\" must be a 32-bit integer"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = tmp.path() / ("p" + std::to_string(n++));
        PackFx::put(dir / "manifest.json", c.manifest);
        if (c.rules) PackFx::put(dir / "reguli_date_gpkg.json", *c.rules);
        auto pack = load(dir);
        ASSERT_FALSE(pack.has_value());
        std::string expected = c.message;
        if (auto at = expected.find("<dir>"); at != std::string::npos) expected.replace(at, 5, dir.string());
        EXPECT_EQ(pack.error().code, c.code);
        EXPECT_EQ(pack.error().message, expected);
        EXPECT_EQ(pack.error().where, "RulePackLoader::load");
    }
}

// A folder where a file belongs opens like a file and throws on the first read: the load fails
// with the file's name instead of ending the process.
TEST_F(RulePackLoaderTest, aFolderInPlaceOfAPackFileFailsTheLoad) {
    for (const char* name : {"manifest.json", "reguli_date_gpkg.json"}) {
        SCOPED_TRACE(name);
        const auto dir = tmp.path() / (std::string("folder-") + name);
        PackFx::writePack(dir, PackFx::minimalManifest());
        std::filesystem::remove(dir / name);
        std::filesystem::create_directories(dir / name);
        auto pack = load(dir);
        ASSERT_FALSE(pack.has_value());
        EXPECT_EQ(pack.error().code, Core::ErrorCode::Io);
        EXPECT_EQ(pack.error().message, "cannot open " + (dir / name).string());
    }
}

TEST_F(RulePackLoaderTest, ruleRecordsAreReadAndSortedIntoTheirLists) {
    const auto dir = tmp.path() / "p";
    PackFx::writePack(dir, PackFx::minimalManifest(), R"([
        {"numar_regula": 12, "tip_regula_id": 16, "tip_alerta_id": 1, "valoare_regula": {"a": [1]},
         "formula_regula": "PlanSpatial", "descriere": "d", "definitie_tehnica": "t", "pass_alerta": "p",
         "fail_alerta": "f", "error_alerta": "e", "mesaj_modificare": "m", "eroare_modificare": "em"},
        {"numar_regula": "12", "tip_regula_id": 7},
        {"numar_regula": 12.9, "tip_regula_id": 20.7, "tip_alerta_id": 0},
        {"numar_regula": true, "tip_regula_id": false, "tip_alerta_id": 3},
        {"numar_regula": -4, "tip_regula_id": 50, "tip_alerta_id": 1.0},
        {}
    ])");
    PackFx::put(dir / "reguli_structura_zip.json", R"([{"numar_regula": "z1", "tip_regula_id": 1}])");
    PackFx::put(dir / "reguli_structura_gpkg.json", R"([{"numar_regula": "s1", "tip_regula_id": 17}])");
    PackFx::put(dir / "reguli_quorvia.json", R"([{"numar_regula": "q1", "tip_regula_id": 99}])");
    auto pack = load(dir);
    ASSERT_TRUE(pack.has_value()) << pack.error().message;
    const RulePack& p = **pack;

    ASSERT_EQ(p.dataRules().size(), 4u);
    const RuleRecord& full = p.dataRules()[0];
    EXPECT_EQ(full.numar_regula, "12");
    EXPECT_EQ(full.tip_regula_id, 16);
    EXPECT_EQ(full.tip_alerta_id, 1);
    EXPECT_EQ(full.valoare_regula, (json{{"a", {1}}}));
    EXPECT_EQ(full.formula_regula, "PlanSpatial");
    EXPECT_EQ(full.eroare_modificare, "em");
    EXPECT_EQ(p.dataRules()[1].numar_regula, "12");
    EXPECT_EQ(p.dataRules()[1].tip_regula_id, 20);
    EXPECT_EQ(p.dataRules()[1].tip_alerta_id, 2);
    EXPECT_EQ(p.dataRules()[2].numar_regula, "");
    EXPECT_EQ(p.dataRules()[2].tip_regula_id, 0);  // false reads as 0
    EXPECT_EQ(p.dataRules()[3].tip_regula_id, 0);  // an empty record keeps the defaults
    EXPECT_TRUE(p.dataRules()[3].valoare_regula.is_null());
    EXPECT_EQ(p.dataRules()[3].tip_alerta_id, 2);

    // ZIP types from the data file come first, in file order, then the ZIP file's records.
    ASSERT_EQ(p.zipRules().size(), 3u);
    EXPECT_EQ(p.zipRules()[0].tip_regula_id, 7);
    EXPECT_EQ(p.zipRules()[1].numar_regula, "-4");
    EXPECT_EQ(p.zipRules()[1].tip_alerta_id, 1);
    EXPECT_EQ(p.zipRules()[2].numar_regula, "z1");
    ASSERT_EQ(p.structureRules().size(), 1u);
    ASSERT_EQ(p.ownRules().size(), 1u);
    EXPECT_FALSE(p.fileText("reguli_quorvia.json").empty());
}

TEST_F(RulePackLoaderTest, aBrokenOptionalRuleFileFailsTheLoad) {
    const auto dir = tmp.path() / "p";
    json manifest = PackFx::minimalManifest();
    manifest["signature"] = "broken";  // verification would fail too, but comes after every file is read
    PackFx::writePack(dir, manifest);
    PackFx::put(dir / "reguli_structura_gpkg.json", R"({"x":1})");
    auto pack = load(dir);
    ASSERT_FALSE(pack.has_value());
    EXPECT_EQ(pack.error().message, "reguli_structura_gpkg.json must be a JSON array of rule records");
}

TEST_F(RulePackLoaderTest, vocabulariesOfThePackComeBeforeSharedOnes) {
    // root/_shared/vocab and root/group/_shared/vocab: the grandparent's is the one used.
    const auto root = tmp.path();
    const auto dir = root / "group" / "pack";
    PackFx::writePack(dir, PackFx::minimalManifest());
    PackFx::put(dir / "vocab" / "tipzona.json", R"([{"definitie":"ZF-pack"}])");
    PackFx::put(dir / "vocab" / "broken.json", R"([{"definitie":)");
    PackFx::put(dir / "vocab" / "object.json", R"({"definitie":"x"})");
    PackFx::put(dir / "vocab" / "notes.txt", R"([{"definitie":"x"}])");
    std::filesystem::create_directories(dir / "vocab" / "sub.json");
    PackFx::put(root / "_shared" / "vocab" / "tipzona.json", R"([{"definitie":"ZF-shared"}])");
    PackFx::put(root / "_shared" / "vocab" / "siruta.json", R"([{"definitie":"54975","definite_lung":"Cluj-Napoca"}])");
    PackFx::put(root / "group" / "_shared" / "vocab" / "parent.json", R"([{"definitie":"p"}])");
    auto pack = load(dir);
    ASSERT_TRUE(pack.has_value()) << pack.error().message;
    const Vocabularies& v = (*pack)->vocabularies();
    std::vector<std::string> names;
    for (const auto& [name, entries] : v) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"siruta", "tipzona"}));
    EXPECT_EQ(v.at("tipzona").front().definitie, "ZF-pack");
    EXPECT_EQ(v.at("siruta").front().definite_lung, "Cluj-Napoca");
    // Texts of the pack's own vocabulary files are kept, the broken one too; shared ones are not.
    EXPECT_EQ((*pack)->fileText("vocab/broken.json"), R"([{"definitie":)");
    EXPECT_FALSE((*pack)->fileText("vocab/object.json").empty());
    EXPECT_TRUE((*pack)->fileText("vocab/notes.txt").empty());
    EXPECT_TRUE((*pack)->fileText("vocab/siruta.json").empty());

    // Without a grandparent's folder the parent's is used.
    std::filesystem::remove_all(root / "_shared");
    auto again = load(dir);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE((*again)->vocabularies().contains("parent"));
    EXPECT_FALSE((*again)->vocabularies().contains("siruta"));
}

TEST_F(RulePackLoaderTest, warningsAreKeptAfterTheCallersOnes) {
    const auto dir = tmp.path() / "p";
    json manifest = PackFx::minimalManifest();
    manifest["engineCompatRange"] = ">=0.6";
    PackFx::writePack(dir, manifest);
    PackWarning shadow{"packShadowed", {{"id", "p"}, {"ignored", "b"}, {"kept", "a"}}};
    auto pack = load(dir, {shadow});
    ASSERT_TRUE(pack.has_value());
    ASSERT_EQ((*pack)->warnings().size(), 2u);
    EXPECT_EQ((*pack)->warnings()[0].code, "packShadowed");
    EXPECT_EQ((*pack)->warnings()[1].code, "engineCompat");
    EXPECT_EQ((*pack)->warnings()[1].params["range"], ">=0.6");
}

TEST_F(RulePackLoaderTest, templateSchemaWhenTheTemplateIsAGeoPackage) {
    const auto dir = tmp.path() / "p";
    PackFx::writePack(dir, PackFx::minimalManifest());
    PackFx::put(dir / "template.gpkg", "not a GeoPackage");
    auto notGpkg = load(dir);
    ASSERT_TRUE(notGpkg.has_value()) << notGpkg.error().message;
    EXPECT_EQ((*notGpkg)->templateSchema(), nullptr);

    std::filesystem::remove(dir / "template.gpkg");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "template.gpkg").c_str(), &db), SQLITE_OK);
    const char* sql =
        "CREATE TABLE gpkg_contents(table_name TEXT PRIMARY KEY, data_type TEXT, identifier TEXT, description TEXT,"
        " last_change TEXT, min_x REAL, min_y REAL, max_x REAL, max_y REAL, srs_id INTEGER);"
        "CREATE TABLE gpkg_geometry_columns(table_name TEXT, column_name TEXT, geometry_type_name TEXT, srs_id INTEGER,"
        " z TINYINT, m TINYINT);"
        "CREATE TABLE RLU(fid INTEGER PRIMARY KEY, Cod_ZF TEXT, POT REAL);"
        "INSERT INTO gpkg_contents(table_name, data_type) VALUES('RLU','attributes');";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    auto pack = load(dir);
    ASSERT_TRUE(pack.has_value());
    ASSERT_NE((*pack)->templateSchema(), nullptr);
    const auto* layer = (*pack)->templateSchema()->findLayer("RLU");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->columns.size(), 2u);
}

// The template is never used unchecked: both digests a pack may declare for it, its line in
// "manifest.sha256" and the manifest's "templateSha256", are checked before the pack is answered.
TEST_F(RulePackLoaderTest, theTemplateMustMatchEveryDigestThePackDeclares) {
    const std::string templ = "a template's bytes";
    const std::string hex = Core::toHex(Core::sha256(std::string_view(templ)));
    std::string upper = hex;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string wrong(64, '0');
    const std::string listed = "payload sha256 mismatch for 'template.gpkg' (tampered or stale rule-pack)";
    const std::string declared = "template sha256 mismatch for 'template.gpkg' (tampered or stale rule-pack)";
    struct Case {
        const char* name;
        std::string templateSha256;  // empty: the manifest does not say
        std::string lines;           // manifest.sha256; empty: no such file
        bool withTemplate;
        std::string error;           // empty: the pack loads
    };
    const Case cases[] = {
        {"both digests right", hex, hex + "  template.gpkg\n", true, ""},
        {"manifest digest in capitals", upper, "", true, ""},
        {"listed digest wrong", hex, wrong + "  template.gpkg\n", true, listed},
        {"listed under ./", "", wrong + "  ./template.gpkg\n", true, "payload sha256 mismatch for './template.gpkg' (tampered or stale rule-pack)"},
        {"manifest digest wrong", wrong, hex + "  template.gpkg\n", true, declared},
        {"manifest digest wrong, no list", wrong, "", true, declared},
        {"no template: nothing to check", wrong, wrong + "  template.gpkg\n", false, ""},
        {"a name outside the pack is never read", "", wrong + "  ../p0/template.gpkg\n" + wrong + "  /etc/hostname\n", true, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = tmp.path() / ("p" + std::to_string(n++));
        json manifest = PackFx::minimalManifest();
        if (!c.templateSha256.empty()) manifest["templateSha256"] = c.templateSha256;
        PackFx::writePack(dir, manifest);
        if (c.withTemplate) PackFx::put(dir / "template.gpkg", templ);
        if (!c.lines.empty()) PackFx::put(dir / "manifest.sha256", c.lines);
        auto pack = load(dir);
        if (c.error.empty()) {
            EXPECT_TRUE(pack.has_value()) << pack.error().message;
        } else {
            ASSERT_FALSE(pack.has_value());
            EXPECT_EQ(pack.error().code, Core::ErrorCode::Verification);
            EXPECT_EQ(pack.error().message, c.error);
        }
    }
}

// A verified pack is answered again while its files keep their times and sizes, without being read
// again; any file that changes (the template included) makes the next load read and verify anew.
TEST_F(RulePackLoaderTest, aVerifiedPackIsKeptUntilOneOfItsFilesChanges) {
    namespace fs = std::filesystem;
    const auto dir = tmp.path() / "kept";
    const std::string templ = "template bytes v1";
    json manifest = PackFx::minimalManifest();
    manifest["templateSha256"] = Core::toHex(Core::sha256(std::string_view(templ)));
    PackFx::writePack(dir, manifest);
    PackFx::put(dir / "template.gpkg", templ);
    PackFx::put(dir / "vocab" / "tipzona.json", R"([{"definitie":"ZF"}])");
    PackFx::put(dir / "manifest.sha256", PackFx::sha256Lines(dir, {"manifest.json", "vocab/tipzona.json", "template.gpkg"}));
    // Files written a moment ago are never kept (one tick of the file clock can hide a rewrite).
    auto fresh1 = load(dir);
    auto fresh2 = load(dir);
    ASSERT_TRUE(fresh1 && fresh2);
    EXPECT_NE(fresh1->get(), fresh2->get());

    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    auto age = [&](const fs::path& file, std::chrono::seconds later = std::chrono::seconds(0)) {
        fs::last_write_time(file, old + later);
    };
    for (const char* f : {"manifest.json", "reguli_date_gpkg.json", "template.gpkg", "vocab/tipzona.json", "manifest.sha256"})
        age(dir / f);
    auto first = load(dir);
    ASSERT_TRUE(first.has_value()) << first.error().message;
    auto second = load(dir);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(first->get(), second->get()) << "the same pack, not read again";
    // Another trust or other warnings are another answer.
    EXPECT_NE(RulePackLoader::load(dir, key.trust(1), {}).has_value(), true) << "unsigned pack under required signature";
    auto warned = load(dir, {PackWarning{"packShadowed", json::object()}});
    ASSERT_TRUE(warned.has_value());
    EXPECT_NE(warned->get(), first->get());

    // Same size, same time: the kept pack stands (it is not read again).
    PackFx::put(dir / "template.gpkg", "template bytes v2");
    age(dir / "template.gpkg");
    auto unchanged = load(dir);
    ASSERT_TRUE(unchanged.has_value());
    EXPECT_EQ(unchanged->get(), first->get());
    // Its time changed: the template is checked again, and fails.
    age(dir / "template.gpkg", std::chrono::seconds(1));
    auto changed = load(dir);
    ASSERT_FALSE(changed.has_value());
    EXPECT_EQ(changed.error().message, "payload sha256 mismatch for 'template.gpkg' (tampered or stale rule-pack)");
    // Put back: read and verified anew, a new pack.
    PackFx::put(dir / "template.gpkg", templ);
    age(dir / "template.gpkg", std::chrono::seconds(2));
    auto restored = load(dir);
    ASSERT_TRUE(restored.has_value()) << restored.error().message;
    EXPECT_NE(restored->get(), first->get());
    // A file added beside the others changes the pack's look too.
    PackFx::put(dir / "vocab" / "tipru.json", R"([{"definitie":"X"}])");
    age(dir / "vocab" / "tipru.json");
    auto added = load(dir);
    ASSERT_TRUE(added.has_value());
    EXPECT_NE(added->get(), restored->get());
    EXPECT_TRUE((*added)->vocabularies().contains("tipru"));
}

}  // namespace
}  // namespace QV::Rules
