#include "rules/PackResolver.hpp"

#include <gtest/gtest.h>

#include "rules/PackFixture.hpp"
#include "support/TestSupport.hpp"

namespace QV::Rules {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class PackResolverTest : public ::testing::Test {
protected:
    // A pack folder; the manifest's packId differs from the folder name on purpose.
    fs::path install(const fs::path& dir, json extra = json::object(), const std::string& notes = "") {
        json m = PackFx::minimalManifest("manifest-of-" + dir.filename().string());
        if (extra.is_object()) m.update(extra);
        if (!notes.empty()) m["notes"] = notes;
        PackFx::writePack(dir, m);
        return dir;
    }
    static std::vector<std::string> ids(const std::vector<PackSummary>& packs) {
        std::vector<std::string> out;
        for (const auto& p : packs) out.push_back(p.id);
        return out;
    }
    QV::Test::TempDir tmp;
    fs::path a = tmp.path() / "A";
    fs::path b = tmp.path() / "B";
    PackFx::TestKey key;
};

TEST_F(PackResolverTest, aCopyInAnEarlierRootWinsAndDifferentCopiesAreReported) {
    install(a / "X", {}, "copy A");
    install(b / "X", {}, "copy B");
    const PackRoots roots{a, b};
    EXPECT_EQ(PackResolver::candidateDirs(roots, "X"), (std::vector<fs::path>{a / "X", b / "X"}));
    auto pack = PackResolver::resolve(roots, "X", key.trust());
    ASSERT_TRUE(pack.has_value()) << pack.error().message;
    EXPECT_EQ((*pack)->packDir(), a / "X");
    EXPECT_EQ((*pack)->packId, "manifest-of-X");
    ASSERT_EQ((*pack)->warnings().size(), 1u);
    EXPECT_EQ((*pack)->warnings()[0].code, "packShadowed");
    EXPECT_EQ((*pack)->warnings()[0].params,
              (json{{"id", "X"}, {"ignored", (b / "X").string()}, {"kept", (a / "X").string()}}));

    // Byte-identical manifests are no shadowing.
    fs::copy_file(a / "X" / "manifest.json", b / "X" / "manifest.json", fs::copy_options::overwrite_existing);
    EXPECT_TRUE(PackResolver::shadowWarnings(roots, "X").empty());
}

TEST_F(PackResolverTest, rootsComeBeforePositionsAndDirectFoldersBeforeGroups) {
    install(a / "G" / "X");
    install(b / "X");
    EXPECT_EQ(PackResolver::findPackDir({a, b}, "X"), a / "G" / "X");
    install(a / "X");
    EXPECT_EQ(PackResolver::findPackDir({a, b}, "X"), a / "X");
    // A folder without a manifest is no candidate; a missing or empty root changes nothing.
    fs::create_directories(a / "H" / "X");
    EXPECT_EQ(PackResolver::candidateDirs({fs::path(), tmp.path() / "none", a, b}, "X").size(), 3u);
}

TEST_F(PackResolverTest, unsafeIdsAreNeverInstalled) {
    install(tmp.path() / "outside");  // beside the roots
    install(a / "inside");
    PackFx::put(a / "manifest.json", PackFx::minimalManifest().dump());  // the root itself looks like a pack
    const PackRoots roots{a};
    const std::string withNul("inside\0x", 8);
    for (const std::string& id : {std::string(".."), std::string("."), std::string("../outside"),
                                 (tmp.path() / "outside").string(), std::string("G/inside"), std::string("..\\outside"),
                                 withNul}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(PackResolver::isSafePackId(id));
        EXPECT_TRUE(PackResolver::candidateDirs(roots, id).empty());
        auto pack = PackResolver::resolve(roots, id, key.trust());
        ASSERT_FALSE(pack.has_value());
        EXPECT_EQ(pack.error().code, Core::ErrorCode::NotFound);
        EXPECT_EQ(pack.error().message, "rule-pack '" + id + "' not installed (stale pin)");
    }
    EXPECT_TRUE(PackResolver::resolve(roots, "inside", key.trust()).has_value());
}

TEST_F(PackResolverTest, resolveErrors) {
    const auto empty = PackResolver::resolve({a}, "", key.trust());
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error().message, "no rule-pack id given");
    EXPECT_EQ(empty.error().where, "PackResolver::resolve");
    const auto stale = PackResolver::resolve({a}, "gone", key.trust());
    ASSERT_FALSE(stale.has_value());
    EXPECT_EQ(stale.error().code, Core::ErrorCode::NotFound);
    EXPECT_EQ(stale.error().message, "rule-pack 'gone' not installed (stale pin)");

    // A manifest that is not JSON is not listed, but resolving the id reaches the loader.
    PackFx::put(a / "broken" / "manifest.json", "{");
    PackFx::put(a / "broken" / "reguli_date_gpkg.json", "[]");
    EXPECT_TRUE(ids(PackResolver::listAll({a})).empty());
    const auto broken = PackResolver::resolve({a}, "broken", key.trust());
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().message, "invalid JSON in " + (a / "broken" / "manifest.json").string());
}

TEST_F(PackResolverTest, summariesAndListing) {
    install(b / "zeta", {{"planType", "PUG"}, {"templateVersion", 3}, {"inlocuieste", {"alpha", 5, "beta"}}});
    fs::create_directories(b / "zeta");
    PackFx::put(b / "zeta" / "template.gpkg", "");
    install(a / "G" / "alpha");
    install(a / "beta", {{"validatorLine", "stable"}});
    install(b / "beta");  // a later copy of a taken id
    fs::create_directories(a / "empty-group");

    const auto all = PackResolver::listAll({a, b});
    EXPECT_EQ(ids(all), (std::vector<std::string>{"alpha", "beta", "zeta"}));
    EXPECT_EQ(all[1].dir, a / "beta");
    EXPECT_EQ(all[1].validatorLine, "stable");
    EXPECT_EQ(all[2].planType, "PUG");
    EXPECT_EQ(all[2].templateVersion, "");  // not a text
    EXPECT_TRUE(all[2].hasTemplate);
    EXPECT_FALSE(all[0].hasTemplate);
    EXPECT_EQ(all[2].replaces, (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(ids(PackResolver::listInstalled({a, b})), (std::vector<std::string>{"zeta"}));
}

TEST_F(PackResolverTest, replacementChains) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::vector<std::string>>> packs;  // id, what it replaces
        std::string asked;
        std::string replacement;
        std::vector<std::string> installed;
    };
    const Case cases[] = {
        {"Y replaces X", {{"X", {}}, {"Y", {"X"}}}, "X", "Y", {"Y"}},
        {"Z replaces Y replaces X", {{"X", {}}, {"Y", {"X"}}, {"Z", {"Y"}}}, "X", "Z", {"Z"}},
        {"X and Y replace each other", {{"X", {"Y"}}, {"Y", {"X"}}}, "X", "Y", {"X", "Y"}},
        {"replacing itself", {{"X", {"X"}}}, "X", "X", {"X"}},
        {"replacer not installed", {{"X", {}}}, "X", "X", {"X"}},
        {"replacing a pack not installed", {{"Y", {"X"}}}, "X", "Y", {"Y"}},
        {"two replacers: the last id wins", {{"X", {}}, {"B", {"X"}}, {"C", {"X"}}}, "X", "C", {"B", "C"}},
        {"a cycle further on", {{"X", {}}, {"Y", {"X", "Z"}}, {"Z", {"Y"}}}, "X", "Z", {"Y", "Z"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = tmp.path() / ("r" + std::to_string(n++));
        for (const auto& [id, replaces] : c.packs) install(root / id, {{"inlocuieste", replaces}});
        EXPECT_EQ(PackResolver::replacementFor({root}, c.asked), c.replacement);
        EXPECT_EQ(ids(PackResolver::listInstalled({root})), c.installed);
    }
    EXPECT_EQ(PackResolver::replacementFor({a}, ""), "");
}

TEST(PackResolverHash, fileSha256Hex) {
    QV::Test::TempDir tmp;
    QV::Test::writeFile(tmp / "abc", "abc");
    EXPECT_EQ(fileSha256Hex(tmp / "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(fileSha256Hex(tmp / "missing"), "");
    std::filesystem::create_directories(tmp / "folder");
    EXPECT_EQ(fileSha256Hex(tmp / "folder"), "");
}

// A folder named manifest.json opens like a file and throws on the first read: listing the packs
// passes it over.
TEST_F(PackResolverTest, aManifestThatIsAFolderIsNoPack) {
    install(a / "good");
    fs::create_directories(a / "odd" / "manifest.json");
    EXPECT_FALSE(PackResolver::readManifestSummary(a / "odd").has_value());
    EXPECT_EQ(ids(PackResolver::listAll({a})), (std::vector<std::string>{"good"}));
}

}  // namespace
}  // namespace QV::Rules
