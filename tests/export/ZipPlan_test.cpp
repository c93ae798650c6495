#include "export/ZipPlan.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace QV::Core::Export {
namespace {

std::vector<std::string> names(const std::vector<ZipEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.archiveName);
    return out;
}

ExportStage stageOf(std::vector<std::string> files, std::vector<std::string> subfolders) {
    ExportStage s;
    s.archiveRootName = "R";
    for (auto& f : files) s.stagedFiles.push_back({f, "/src/" + f, 7});
    s.subfolders = std::move(subfolders);
    return s;
}

TEST(ZipPlan, foldersComeBeforeTheirFilesInTreeOrderAndUnrankedFilesLast) {
    const auto stage = stageOf({"1_B\\doc.pdf", "0_A/x.gpkg", "00.txt"}, {"0_A", "/1_B/"});
    const nlohmann::json tree = {{"1_B", nlohmann::json::array()}, {"0_A", nlohmann::json::array()}};
    auto plan = ZipPlan::planZipEntries(stage, tree);
    ASSERT_TRUE(plan) << plan.error().message;
    EXPECT_EQ(names(*plan), (std::vector<std::string>{"R/0_A/", "R/0_A/x.gpkg", "R/1_B/", "R/1_B/doc.pdf", "R/00.txt"}));
    EXPECT_TRUE((*plan)[0].isDirectory);
    EXPECT_EQ((*plan)[0].sizeBytes, 0u);
    EXPECT_FALSE((*plan)[1].isDirectory);
    EXPECT_EQ((*plan)[1].sizeBytes, 7u);
    EXPECT_EQ((*plan)[1].sourcePath, "/src/0_A/x.gpkg");

    auto flat = ZipPlan::planZipEntries(stage, nlohmann::json::object());
    ASSERT_TRUE(flat);
    EXPECT_EQ(names(*flat), (std::vector<std::string>{"R/00.txt", "R/0_A/", "R/0_A/x.gpkg", "R/1_B/", "R/1_B/doc.pdf"}));
}

TEST(ZipPlan, emptyAndDotSegmentsAreDropped) {
    auto plan = ZipPlan::planZipEntries(stageOf({"./0_A//./x.gpkg", "/lead.txt"}, {}), nlohmann::json::object());
    ASSERT_TRUE(plan);
    EXPECT_EQ(names(*plan), (std::vector<std::string>{"R/0_A/x.gpkg", "R/lead.txt"}));
}

TEST(ZipPlan, refusesNamesThatLeaveTheRoot) {
    struct Case {
        ExportStage stage;
        std::string message;
    };
    ExportStage noRoot = stageOf({"a.pdf"}, {});
    noRoot.archiveRootName.clear();
    const std::vector<Case> cases = {
        {noRoot, "empty archiveRootName: a deliverable needs exactly one root directory"},
        {stageOf({"C:\\x.pdf"}, {}), "absolute path not allowed in the archive: C:/x.pdf"},
        {stageOf({"a/../../etc/passwd"}, {}), "path escapes the archive root: a/../../etc/passwd"},
        {stageOf({"./"}, {}), "empty relative path in the staged tree"},
        {stageOf({}, {"//"}), "empty subfolder name in the staged tree"},
        {stageOf({}, {"a/b"}), "invalid subfolder name in the staged tree: a/b"},
        {stageOf({}, {"/../"}), "invalid subfolder name in the staged tree: /../"},
        // Extraction keeps one of two entries of one name: the other document would be lost.
        {stageOf({"0_A/x.pdf", "0_A//x.pdf"}, {}), "repeated entry name in the archive: R/0_A/x.pdf"},
        {stageOf({}, {"0_A", "/0_A/"}), "repeated entry name in the archive: R/0_A/"},
    };
    for (const auto& c : cases) {
        auto plan = ZipPlan::planZipEntries(c.stage, nlohmann::json::object());
        ASSERT_FALSE(plan) << c.message;
        EXPECT_EQ(plan.error().message, c.message);
        EXPECT_EQ(plan.error().codeNumber(), 1);
        EXPECT_EQ(plan.error().where, "ZipPlan::planZipEntries");
    }
}

}  // namespace
}  // namespace QV::Core::Export
