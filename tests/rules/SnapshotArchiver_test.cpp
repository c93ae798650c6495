#include "rules/SnapshotArchiver.hpp"

#include <gtest/gtest.h>

#include "support/TestSupport.hpp"

namespace QV::Rules {
namespace {

namespace fs = std::filesystem;

// 2026-12-17 10:20:30 in the local time zone of the test.
std::time_t aMoment() {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 17;
    t.tm_hour = 10;
    t.tm_min = 20;
    t.tm_sec = 30;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SnapshotArchiver, foldersAreNamedByTimeAndKindAndNeverShared) {
    QV::Test::TempDir tmp;
    const SnapshotArchiver::Input none;
    const auto root = tmp.path() / "Quorvia_Arhiva";
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        auto folder = SnapshotArchiver::archiveAt(0, none, tmp.path(), aMoment());
        ASSERT_TRUE(folder.has_value()) << folder.error().message;
        EXPECT_EQ(folder->parent_path(), root);
        names.push_back(folder->filename().string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"20261217-102030_tier1", "20261217-102030_tier1-1",
                                               "20261217-102030_tier1-2"}));
    // A file that holds a name takes it as well.
    QV::Test::writeFile(root / "20261217-102030_tier1-3", "");
    auto next = SnapshotArchiver::archiveAt(0, none, tmp.path(), aMoment());
    ASSERT_TRUE(next.has_value()) << next.error().message;
    EXPECT_EQ(next->filename().string(), "20261217-102030_tier1-4");
    const std::pair<SnapshotArchiver::Kind, const char*> kinds[] = {{1, "_tier2"}, {2, "_export"}, {7, "_run"}, {-1, "_run-1"}};
    for (const auto& [kind, suffix] : kinds) {
        auto folder = SnapshotArchiver::archiveAt(kind, none, tmp.path(), aMoment());
        ASSERT_TRUE(folder.has_value());
        EXPECT_EQ(folder->filename().string(), std::string("20261217-102030") + suffix);
        EXPECT_TRUE(fs::is_empty(*folder));
    }
}

TEST(SnapshotArchiver, copiesWhatIsGiven) {
    QV::Test::TempDir tmp;
    QV::Test::writeFile(tmp / "raport.src", "Nr. Regula\n");
    QV::Test::writeFile(tmp / "work.gpkg", "gpkg bytes");
    SnapshotArchiver::Input all{tmp / "work.gpkg", tmp / "raport.src", "{\n  \"runId\": 1\n}"};
    auto folder = SnapshotArchiver::archiveAt(2, all, tmp.path(), aMoment());
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(entries(*folder), (std::vector<std::string>{"manifest.json", "raport.csv", "snapshot.gpkg"}));
    EXPECT_EQ(QV::Test::readText(*folder / "manifest.json"), all.manifestText);
    EXPECT_EQ(QV::Test::readText(*folder / "snapshot.gpkg"), "gpkg bytes");

    // A snapshot that does not exist is skipped; a manifest alone makes a folder of one file.
    SnapshotArchiver::Input manifestOnly{tmp / "missing.gpkg", {}, "{}"};
    auto second = SnapshotArchiver::archiveAt(2, manifestOnly, tmp.path(), aMoment());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(entries(*second), (std::vector<std::string>{"manifest.json"}));
}

TEST(SnapshotArchiver, aFailedArchiveLeavesNoRunFolder) {
    QV::Test::TempDir tmp;
    const auto root = tmp.path() / "Quorvia_Arhiva";
    SnapshotArchiver::Input missingReport{{}, tmp / "missing.csv", "{}"};
    auto failed = SnapshotArchiver::archiveAt(0, missingReport, tmp.path(), aMoment());
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().code, Core::ErrorCode::Io);
    EXPECT_EQ(failed.error().message.rfind("cannot copy raport.csv: ", 0), 0u);
    EXPECT_EQ(failed.error().where, "SnapshotArchiver::archive");
    EXPECT_TRUE(fs::is_empty(root));

    // Every name taken up to -1001: refused, and nothing new is made.
    fs::create_directories(root / "20261217-102030_tier1");
    for (int n = 1; n <= 1001; ++n) fs::create_directory(root / ("20261217-102030_tier1-" + std::to_string(n)));
    auto full = SnapshotArchiver::archiveAt(0, {}, tmp.path(), aMoment());
    ASSERT_FALSE(full.has_value());
    EXPECT_EQ(full.error().message, "could not allocate a unique archive dir");
    EXPECT_EQ(entries(root).size(), 1002u);

    // An archive root that cannot be made.
    QV::Test::writeFile(tmp / "file", "x");
    auto noRoot = SnapshotArchiver::archiveAt(0, {}, tmp / "file", aMoment());
    ASSERT_FALSE(noRoot.has_value());
    EXPECT_EQ(noRoot.error().message.rfind("cannot create archive root: ", 0), 0u);
}

}  // namespace
}  // namespace QV::Rules
