#include "export/ZipAssembler.hpp"

#include <random>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "export/Deliverable.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Core::Export {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRoot = "CJ_CLUJ_NAPOCA_54975_PUZ_20250307";

std::string zipTestNoise(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(rng() & 0xFF);
    return bytes;
}

// A deliverable of a GeoPackage and two documents, staged out of archive order.
struct StagedDeliverable {
    QV::Test::TempDir dir;
    ExportStage stage;

    StagedDeliverable() {
        stage.stagingDir = dir.path();
        stage.archiveRootName = kRoot;
        for (const auto& f : Deliverable::folderNames()) stage.subfolders.push_back(f);
        add("2_Piese_scrise/Memoriu.pdf", "%PDF-1.7\n" + std::string(5000, 'a'));
        add(std::string("0_Seturi_date_spatiale/") + kRoot + ".gpkg", zipTestNoise(300'000, 1));
        add("4_Avize_acorduri/4_1_Aviz_L_Mediu.pdf", "%PDF-1.4\n" + zipTestNoise(70'000, 2));
    }
    void add(const std::string& relative, const std::string& bytes) {
        const fs::path source = dir / ("src-" + std::to_string(stage.stagedFiles.size()));
        QV::Test::writeFile(source, bytes);
        stage.stagedFiles.push_back({relative, source, bytes.size()});
    }
};

// The file's SHA-256 as sha256sum prints it; a failed run is a failure of the test, never an
// empty text that would equal another empty text.
std::string zipTestSha256(const fs::path& file) {
    std::string out;
    const int status = QV::Test::runCommand("sha256sum '" + file.string() + "'", &out);
    EXPECT_EQ(status, 0) << "sha256sum " << file << ": " << out;
    const std::string digest = out.substr(0, 64);
    EXPECT_EQ(digest.size(), 64u) << "sha256sum " << file << ": " << out;
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << "sha256sum " << file << ": " << out;
    return digest;
}

TEST(ZipAssembler, writesTheTreeThatInfoZipAndPythonRead) {
    StagedDeliverable d;
    const fs::path archive = d.dir / "out/new/deliverable.zip";
    auto written = ZipAssembler{}.assemble(d.stage, Deliverable::folderTreeJson(), archive, {});
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(*written, archive);
    for (const auto& entry : fs::directory_iterator(archive.parent_path()))
        EXPECT_EQ(entry.path().filename(), "deliverable.zip") << "nothing but the archive is left";

    QV_NEEDS(QV::Test::missingProgram("unzip"));
    std::string out;
    EXPECT_EQ(QV::Test::runCommand("unzip -t '" + archive.string() + "'", &out), 0) << out;
    EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;
    QV_NEEDS(QV::Test::missingProgram("zipinfo"));
    ASSERT_EQ(QV::Test::runCommand("zipinfo -v '" + archive.string() + "'", &out), 0);
    EXPECT_NE(out.find(std::string("\n  ") + kRoot + "/0_Seturi_date_spatiale/\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Unix file attributes (040755 octal):            drwxr-xr-x"), std::string::npos);
    EXPECT_NE(out.find("compression sub-type (deflation):               maximum"), std::string::npos);
    EXPECT_NE(out.find("compression method:                             none (stored)"), std::string::npos) << out;
    EXPECT_NE(out.find("compression method:                             deflated"), std::string::npos);

    const fs::path script = d.dir / "check.py";
    QV::Test::writeFile(script, R"(import sys, zipfile
root = sys.argv[2]
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    infos = z.infolist()
    names = [i.filename for i in infos]
    assert len({n.split("/")[0] for n in names}) == 1 and names[0].startswith(root + "/"), names
    folders = [i for i in infos if i.is_dir()]
    for i in folders:
        assert (i.create_system, i.create_version, i.flag_bits, i.compress_type, i.external_attr, i.file_size) == \
            (10, 45, 0x800, 0, 0x41ED0010, 0), (i.filename, i.create_system, i.create_version, i.flag_bits, hex(i.external_attr))
    for i in infos:
        if not i.is_dir():
            assert i.compress_type == zipfile.ZIP_DEFLATED and i.flag_bits & 0x800, i.filename
    for name, source in zip(sys.argv[3::2], sys.argv[4::2]):
        assert z.read(root + "/" + name) == open(source, "rb").read(), name
    print("\n".join(n[len(root) + 1:] for n in names))
)");
    std::string command = QV::Test::systemPython() + " " + script.string() + " " + archive.string() + " " + kRoot;
    for (const auto& f : d.stage.stagedFiles) command += " " + f.relativePath.string() + " " + f.sourcePath.string();
    QV_NEEDS(QV::Test::missingPython("zipfile"));
    ASSERT_EQ(QV::Test::runCommand(command, &out), 0) << out;
    EXPECT_EQ(out, std::string("0_Seturi_date_spatiale/\n0_Seturi_date_spatiale/") + kRoot +
                       ".gpkg\n1_Studii_fundamentare/\n2_Piese_scrise/\n2_Piese_scrise/Memoriu.pdf\n"
                       "3_Piese_desenate/\n4_Avize_acorduri/\n4_Avize_acorduri/4_1_Aviz_L_Mediu.pdf\n");
}

TEST(ZipAssembler, anEmptyPlanGivesAnEmptyArchive) {
    QV::Test::TempDir dir;
    ExportStage stage;
    stage.archiveRootName = "R";
    Threads::CancelSource cancelled;
    cancelled.cancel();  // a plan with no entries never reads the flag
    auto written = ZipAssembler{}.assemble(stage, nlohmann::json::object(), dir / "e.zip", cancelled.token());
    ASSERT_TRUE(written) << written.error().message;
    QV_NEEDS(QV::Test::missingPython("zipfile"));
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(QV::Test::systemPython() +
                                       " -c \"import zipfile,sys; print(len(zipfile.ZipFile(sys.argv[1]).namelist()))\" " +
                                       (dir / "e.zip").string(),
                                   &out),
              0);
    EXPECT_EQ(out, "0\n");
}

// A failed or cancelled assembly leaves no partial archive, and an earlier archive of the same name
// (the last good deliverable) stays as it was.
TEST(ZipAssembler, failuresLeaveNoPartialArchiveAndKeepTheEarlierOne) {
    QV_NEEDS(QV::Test::missingProgram("sha256sum"));
    struct Case {
        std::string what;
        std::function<void(StagedDeliverable&)> spoil;
        bool cancel;
        int code;
        std::string message;
        std::string where;
    };
    const std::vector<Case> cases = {
        {"cancelled", [](StagedDeliverable&) {}, true, 11, "export cancelled during ZIP assembly",
         "ZipAssembler::assemble"},
        {"missing source",
         [](StagedDeliverable& d) { fs::remove(d.stage.stagedFiles[2].sourcePath); },
         false, 1, "", "ZipAssembler"},
        {"repeated name",
         [](StagedDeliverable& d) { d.add("2_Piese_scrise/Memoriu.pdf", "%PDF-other"); },
         false, 1, std::string("repeated entry name in the archive: ") + kRoot + "/2_Piese_scrise/Memoriu.pdf",
         "ZipPlan::planZipEntries"},
    };
    for (const auto& c : cases) {
        StagedDeliverable d;
        const fs::path archive = d.dir / "out/d.zip";
        fs::create_directories(archive.parent_path());
        QV::Test::writeFile(d.dir / "out/keep.txt", "x");
        QV::Test::writeFile(archive, "the earlier deliverable");
        const std::string before = zipTestSha256(archive);
        c.spoil(d);
        Threads::CancelSource source;
        if (c.cancel) source.cancel();
        auto written = ZipAssembler{}.assemble(d.stage, Deliverable::folderTreeJson(), archive, source.token());
        ASSERT_FALSE(written) << c.what;
        EXPECT_EQ(written.error().codeNumber(), c.code) << c.what;
        if (!c.message.empty()) {
            EXPECT_EQ(written.error().message, c.message) << c.what;
        }
        EXPECT_EQ(written.error().where, c.where) << c.what;
        EXPECT_EQ(zipTestSha256(archive), before) << c.what;
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(archive.parent_path())) ++files;
        EXPECT_EQ(files, 2u) << c.what << ": no temporary archive is left";
    }
}

TEST(ZipAssembler, aMissingSourceIsNamedInTheError) {
    StagedDeliverable d;
    const fs::path gone = d.stage.stagedFiles[0].sourcePath;
    fs::remove(gone);
    auto written = ZipAssembler{}.assemble(d.stage, Deliverable::folderTreeJson(), d.dir / "x.zip", {});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, "mz_zip_writer_add_file '" + gone.string() + "' as '" + kRoot +
                                           "/2_Piese_scrise/Memoriu.pdf'");
    EXPECT_FALSE(fs::exists(d.dir / "x.zip"));
}

}  // namespace
}  // namespace QV::Core::Export

namespace QV::Core::Export {
namespace {

TEST(ZipAssembler, anArchiveNameTakenByAFolderIsReportedAndLeavesNothingBehind) {
    StagedDeliverable d;
    const fs::path taken = d.dir / "out/d.zip";
    fs::create_directories(taken);
    QV::Test::writeFile(taken / "inside.txt", "x");
    auto written = ZipAssembler{}.assemble(d.stage, Deliverable::folderTreeJson(), taken, {});
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().message.starts_with("cannot place " + taken.string() + ": "))
        << written.error().message;
    EXPECT_EQ(written.error().codeNumber(), 1);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(taken.parent_path())) ++entries;
    EXPECT_EQ(entries, 1u) << "only the folder, no temporary archive";
    EXPECT_TRUE(fs::exists(taken / "inside.txt"));
}

}  // namespace
}  // namespace QV::Core::Export
