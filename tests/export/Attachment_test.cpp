#include "export/Attachment.hpp"
#include "export/AttachmentFiles.hpp"
#include "export/AttachmentStaging.hpp"
#include "export/Deliverable.hpp"
#include "export/PdfSlots.hpp"

#include <map>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "acbridge/common/AddOnObjectStore.hpp"
#include "support/TestSupport.hpp"

namespace QV::Core::Export {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Zip::PdfSlotManager;

Bytes attachmentTestBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The project's named objects, in memory: enough for the export's reading of the list and blobs.
class AttachmentTestObjects : public AcBridge::IAddOnObjectStore {
public:
    std::map<std::string, Bytes, std::less<>> objects;
    int reads = 0;

    Result<Bytes> readUnique(std::string_view name) override { return read(name); }
    Status writeUnique(std::string_view name, std::span<const std::uint8_t> contents) override {
        return write(name, contents);
    }
    Result<Bytes> read(std::string_view name) override {
        ++reads;
        auto it = objects.find(name);
        if (it == objects.end()) return fail(ErrorCode::NotFound, "no such AddOnObject", "read");
        return it->second;
    }
    Result<std::vector<AcBridge::AddOnObjectEntry>> listByPrefix(std::string_view) override { return {}; }
    Status write(std::string_view name, std::span<const std::uint8_t> contents) override {
        objects[std::string(name)] = Bytes(contents.begin(), contents.end());
        return {};
    }
    Status remove(std::string_view name) override {
        objects.erase(std::string(name));
        return {};
    }
    Status reserve(std::span<const std::string>) override { return {}; }
    Status release(std::span<const std::string>) override { return {}; }
};

TEST(AttachmentList, roundTripsAndReadsLooseValuesAsTheFormatSays) {
    EXPECT_EQ(attachmentsToJson({}), "[]");
    Attachment full{"4_Avize_acorduri", "C", "Aviz ISU ș", "/p/a.pdf", "Quorvia.Deliverable.Pdf.x", "ab", 12,
                    "Cluj", "ISU", "aviz.pdf"};
    Attachment bare{"2_Piese_scrise", "", "Memoriu", "", "", "", 0, "", "", ""};
    const std::string text = attachmentsToJson({full, bare});
    EXPECT_NE(text.find("Aviz ISU ș"), std::string::npos) << "UTF-8 kept";
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const auto written = nlohmann::json::parse(text);
    EXPECT_TRUE(written[0].contains("institutie"));
    EXPECT_FALSE(written[1].contains("loc")) << "empty optional texts are left out";
    auto back = attachmentsFromJson(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (std::vector<Attachment>{full, bare}));

    struct Case {
        std::string text;
        std::uint64_t size;  // of the one entry read
    };
    for (const auto& c : std::vector<Case>{{R"([{"size":12.0}])", 0},
                                           {R"([{"size":-1}])", 0},
                                           {R"([{"size":"7"}])", 0},
                                           {R"([{"size":7,"extra":[1]}])", 7},
                                           {R"([{"title":null}])", 0}}) {
        auto list = attachmentsFromJson(c.text);
        ASSERT_TRUE(list) << c.text;
        ASSERT_EQ(list->size(), 1u);
        EXPECT_EQ((*list)[0].size, c.size) << c.text;
    }
    struct Bad {
        std::string text, message;
    };
    for (const auto& c : std::vector<Bad>{{"not json", "attachment manifest is not a JSON array"},
                                          {R"({"a":1})", "attachment manifest is not a JSON array"},
                                          {R"([{}, 3])", "attachment entry is not an object"},
                                          {R"([{"title":5}])", ""}}) {
        auto list = attachmentsFromJson(c.text);
        ASSERT_FALSE(list) << c.text;
        EXPECT_EQ(list.error().codeNumber(), 7);
        EXPECT_EQ(list.error().where, "attachmentsFromJson");
        if (!c.message.empty()) {
            EXPECT_EQ(list.error().message, c.message);
        }
    }
}

TEST(AttachmentFiles, readsDigestsAndCopies) {
    QV::Test::TempDir dir;
    QV::Test::writeFile(dir / "empty", "");
    auto empty = readFileBytes(dir / "empty");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    auto missing = readFileBytes(dir / "nope");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "cannot open " + (dir / "nope").string());

    QV::Test::writeFile(dir / "abc", "abc");
    const std::string digest = sha256Hex(attachmentTestBytes("abc"));
    EXPECT_EQ(digest, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    std::string upper = digest;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(fileMatchesSha256(dir / "abc", digest));
    EXPECT_FALSE(fileMatchesSha256(dir / "abc", upper));
    EXPECT_FALSE(fileMatchesSha256(dir / "abc", ""));
    EXPECT_FALSE(fileMatchesSha256(dir / "nope", digest));

    auto copy = stageDeliverablePdf(dir / "abc", dir / "att/new");
    ASSERT_TRUE(copy) << copy.error().message;
    EXPECT_EQ(copy->parent_path(), dir / "att/new");
    EXPECT_EQ(copy->extension(), ".pdf");
    EXPECT_EQ(copy->stem().string().size(), 36u);
    EXPECT_EQ(QV::Test::readText(*copy), "abc");
    auto folder = stageDeliverablePdf(dir.path(), dir / "att");
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().message, "attachment source does not exist: " + dir.path().string());
    EXPECT_EQ(folder.error().where, "stageDeliverablePdf");
}

// An attachment folder with a local copy, a copy that changed since it was attached, and the
// project's bytes for both.
struct AttachmentFixture {
    QV::Test::TempDir dir;
    fs::path folder = dir / "attachments";
    std::string pdf = "%PDF-1.7 memoriu";
    std::string digest = sha256Hex(attachmentTestBytes(pdf));
    AttachmentTestObjects objects;
    AttachmentFixture() {
        fs::create_directories(folder);
        objects.objects["Quorvia.Deliverable.Pdf.1111"] = attachmentTestBytes(pdf);
    }
    Attachment entry(std::string sourcePath, std::string blob, std::string sha) const {
        return {"2_Piese_scrise", "", "Memoriu", std::move(sourcePath), std::move(blob), std::move(sha), 0, "", "", ""};
    }
    Result<fs::path> resolve(const Attachment& a) {
        return resolveAttachmentFile(a, folder, [this](std::string_view name) { return objects.read(name); });
    }
};

TEST(ResolveAttachmentFile, prefersAnUnchangedLocalCopyElseStagesTheProjectBytes) {
    AttachmentFixture f;
    QV::Test::writeFile(f.folder / "local.pdf", f.pdf);
    QV::Test::writeFile(f.folder / "changed.pdf", "%PDF-1.7 edited");
    const fs::path local = f.folder / "local.pdf";
    const fs::path fromBlob = f.folder / "1111.pdf";
    const fs::path fromDigest = f.folder / (f.digest + ".pdf");
    struct Case {
        std::string what;
        Attachment entry;
        fs::path expected;
        int reads;  // of the project's objects
    };
    const std::vector<Case> cases = {
        {"unchanged local copy", f.entry(local.string(), "Quorvia.Deliverable.Pdf.1111", f.digest), local, 0},
        {"no blob, local copy", f.entry(local.string(), "", ""), local, 0},
        {"no digest trusts the copy", f.entry((f.folder / "changed.pdf").string(), "Quorvia.Deliverable.Pdf.1111", ""),
         f.folder / "changed.pdf", 0},
        {"changed copy", f.entry((f.folder / "changed.pdf").string(), "Quorvia.Deliverable.Pdf.1111", f.digest),
         fromBlob, 1},
        {"placed before", f.entry("", "Quorvia.Deliverable.Pdf.1111", f.digest), fromBlob, 0},
        {"blob without the prefix", f.entry("", "Other.1111", f.digest), fromDigest, 1},
        // Placed under the digest by the case before: found there without reading the project.
        {"blob with a separator", f.entry("", "Quorvia.Deliverable.Pdf.a/b", f.digest), fromDigest, 0},
    };
    f.objects.objects["Other.1111"] = attachmentTestBytes(f.pdf);
    f.objects.objects["Quorvia.Deliverable.Pdf.a/b"] = attachmentTestBytes(f.pdf);
    for (const auto& c : cases) {
        f.objects.reads = 0;
        auto file = f.resolve(c.entry);
        ASSERT_TRUE(file) << c.what << ": " << file.error().message;
        EXPECT_EQ(*file, c.expected) << c.what;
        EXPECT_EQ(f.objects.reads, c.reads) << c.what;
        EXPECT_EQ(QV::Test::readText(*file).substr(0, 4), "%PDF") << c.what;
    }
    for (const auto& e : fs::directory_iterator(f.folder))
        EXPECT_NE(e.path().extension(), ".partial") << e.path();
}

TEST(ResolveAttachmentFile, aDocumentInNeitherPlaceIsMissingAndNamesItsTitle) {
    AttachmentFixture f;
    f.objects.objects["Quorvia.Deliverable.Pdf.2222"] = attachmentTestBytes("%PDF-1.7 other bytes");
    struct Case {
        Attachment entry;
        std::string message;
    };
    const std::vector<Case> cases = {
        {f.entry("", "", ""), "attachment was added on another computer before 0.5.20 and is not in the project: "},
        {f.entry("/gone.pdf", "", ""),
         "attachment was added on another computer before 0.5.20 and is not in the project: /gone.pdf"},
        {f.entry("", "Quorvia.Deliverable.Pdf.9999", f.digest),
         "attachment is not on this computer and its blob is not in the project (Quorvia.Deliverable.Pdf.9999): no such "
         "AddOnObject"},
        {f.entry("", "Quorvia.Deliverable.Pdf.2222", f.digest),
         "attachment blob bytes do not match the manifest: Quorvia.Deliverable.Pdf.2222"},
    };
    for (const auto& c : cases) {
        auto file = f.resolve(c.entry);
        ASSERT_FALSE(file) << c.message;
        EXPECT_EQ(file.error().message, c.message);
        EXPECT_EQ(file.error().codeNumber(), 23);
        EXPECT_EQ(file.error().subiect, "Memoriu");
        EXPECT_EQ(file.error().where, "resolveAttachmentFile");
    }
    EXPECT_FALSE(fs::exists(f.folder / "2222.pdf"));
}

// The list is shared with every Teamwork member: a path in it names a local copy only inside the
// project's attachment folder, so a crafted entry cannot pack another file of this computer.
TEST(ResolveAttachmentFile, aSourcePathOutsideTheAttachmentFolderIsNoLocalCopy) {
    AttachmentFixture f;
    QV::Test::writeFile(f.dir / "secret.pdf", "%PDF private");
    fs::create_directories(f.folder / "sub");
    QV::Test::writeFile(f.folder / "sub/deeper.pdf", "%PDF deeper");
    fs::create_symlink(f.dir / "secret.pdf", f.folder / "link.pdf");
    for (const fs::path& path : {f.dir / "secret.pdf", f.folder / "link.pdf", f.folder / "../secret.pdf",
                                 f.folder / "sub/deeper.pdf", f.folder}) {
        auto noBlob = f.resolve(f.entry(path.string(), "", ""));
        ASSERT_FALSE(noBlob) << path;
        EXPECT_EQ(noBlob.error().codeNumber(), 23) << path;
        auto withBlob = f.resolve(f.entry(path.string(), "Quorvia.Deliverable.Pdf.1111", ""));
        ASSERT_TRUE(withBlob) << path;
        EXPECT_EQ(*withBlob, f.folder / "1111.pdf") << "the project's bytes, not " << path;
    }
    EXPECT_EQ(fileInAttachmentFolder((f.folder / "./sub/../x.pdf").string(), f.folder), fs::path());
    QV::Test::writeFile(f.folder / "x.pdf", "%PDF");
    EXPECT_EQ(fileInAttachmentFolder((f.folder / "./sub/../x.pdf").string(), f.folder), f.folder / "x.pdf");
}

TEST(PdfSlots, derivesSortedSlotsFromTheTree) {
    struct Case {
        std::string tree;
        std::vector<std::string> slots;  // "folder|name|required"
    };
    const std::vector<Case> cases = {
        {R"({"0_Seturi_date_spatiale":[],"00_x":["a"],"A_docs":[]})", {"A_docs||1"}},
        {R"({"2_P":["Plan",{"name":"Memoriu","required":false},{"required":true},7]})",
         {"2_P||1", "2_P|Memoriu|0", "2_P|Plan|1"}},
        {R"({"2_P":[1,2]})", {}},
        {R"({"3_A":null,"1_B":{},"2_C":[]})", {"1_B||1", "2_C||1", "3_A||1"}},
    };
    for (const auto& c : cases) {
        auto slots = PdfSlotManager::slotsFromRule50(nlohmann::json::parse(c.tree));
        ASSERT_TRUE(slots) << c.tree;
        std::vector<std::string> got;
        for (const auto& s : *slots) got.push_back(s.folder + "|" + s.name + "|" + (s.required ? "1" : "0"));
        EXPECT_EQ(got, c.slots) << c.tree;
    }
    auto deliverable = PdfSlotManager::slotsFromRule50(Deliverable::folderTreeJson());
    ASSERT_TRUE(deliverable);
    EXPECT_EQ(deliverable->size(), 4u);
    auto notObject = PdfSlotManager::slotsFromRule50(nlohmann::json::array());
    ASSERT_FALSE(notObject);
    EXPECT_EQ(notObject.error().message, "rule-50 tree is not an object \xE2\x80\x94 cannot derive slots");
    EXPECT_EQ(notObject.error().codeNumber(), 7);
    EXPECT_FALSE(PdfSlotManager::findSlot(*deliverable, "2_piese_scrise"));
    EXPECT_EQ(PdfSlotManager::findSlot(*deliverable, "2_Piese_scrise"), 1u);
}

TEST(PdfSlots, assignsOnlyPdfFilesAndNamesDocuments) {
    QV::Test::TempDir dir;
    auto slots = *PdfSlotManager::slotsFromRule50(Deliverable::folderTreeJson());
    QV::Test::writeFile(dir / "short.pdf", "%PD");
    QV::Test::writeFile(dir / "lower.pdf", "%pdf-1.7");
    QV::Test::writeFile(dir / "good.pdf", "%PDF-1.7\n");
    struct Case {
        std::size_t position;
        fs::path file;
        int code;  // 0: assigned
        std::string message;
    };
    const std::vector<Case> cases = {
        {0, dir / "short.pdf", 1, "file is not a PDF (missing %PDF magic): " + (dir / "short.pdf").string()},
        {0, dir / "lower.pdf", 1, "file is not a PDF (missing %PDF magic): " + (dir / "lower.pdf").string()},
        {0, dir / "none.pdf", 1, "cannot open PDF for slot assignment: " + (dir / "none.pdf").string()},
        {4, dir / "good.pdf", 20, "slot index 4 out of range (4 slots)"},
        {0, dir / "good.pdf", 0, ""},
    };
    for (const auto& c : cases) {
        auto assigned = PdfSlotManager::assign(slots, c.position, c.file);
        if (c.code == 0) {
            ASSERT_TRUE(assigned) << assigned.error().message;
            EXPECT_EQ(slots[0].assigned, c.file);
        } else {
            ASSERT_FALSE(assigned) << c.file;
            EXPECT_EQ(assigned.error().codeNumber(), c.code);
            EXPECT_EQ(assigned.error().message, c.message);
            EXPECT_FALSE(slots[0].assigned) << "a failed assignment leaves the slot";
        }
    }

    EXPECT_EQ(PdfSlotManager::fileName("4_", 3, "c", "Aviz ISU"), "4_3_Aviz_C_Aviz_ISU.pdf");
    EXPECT_EQ(PdfSlotManager::fileName("4_", 0, "CC", "x"), "4_1_Aviz_L_x.pdf");
    EXPECT_EQ(PdfSlotManager::fileName("4_", 31, "l", "x"), "4_30_Aviz_L_x.pdf");
    EXPECT_EQ(PdfSlotManager::fileName("7_", 2, "L", "Aviz mediu"), "7_2_Aviz_L_Aviz_mediu.pdf");
    for (const auto& [title, slug] : std::vector<std::pair<std::string, std::string>>{
             {"  ", "document"}, {"Aviz (mediu)", "Aviz__mediu_"}, {"Șantier", "Santier"}, {"..", "document"},
             {"a/b\\c:d", "a_b_c_d"}, {"", "document"}, {"v1.2-final", "v1.2-final"},
             // Romanian letters fold as in the archive's own name, in their own case, comma and
             // cedilla forms alike; any other character is one '_', whatever its length in UTF-8.
             {"Memoriu ș", "Memoriu_s"}, {"Ștefan Țară", "Stefan_Tara"}, {"ÂÎĂȘȚŞŢ âîășțşţ", "AIASTST_aiastst"},
             {"café", "caf_"}, {"a€b😀c", "a_b_c"}, {"\xC8", "document"}, {"x\xC8", "x_"}, {"../..", "document"}})
        EXPECT_EQ(PdfSlotManager::slugTitle(title), slug) << title;
}

TEST(StageAttachments, placesDocumentsUnderUniqueNamesAndFillsTheirSlots) {
    AttachmentFixture f;
    ExportStage stage;
    stage.stagedFiles.push_back({"0_Seturi_date_spatiale/R.gpkg", f.dir / "staging.gpkg", 10});
    auto slots = *PdfSlotManager::slotsFromRule50(Deliverable::folderTreeJson());

    // No list object: nothing to stage.
    ASSERT_TRUE(stageAttachments(f.objects, stage, slots, f.folder));
    EXPECT_EQ(stage.stagedFiles.size(), 1u);

    const auto blob = [&](const char* title, const char* folder, const char* category = "") {
        return Attachment{folder, category, title, "", "Quorvia.Deliverable.Pdf.1111", f.digest, 0, "", "", ""};
    };
    const std::vector<Attachment> list = {
        blob("Memoriu", "2_Piese_scrise"),   blob("Aviz ISU", "4_Avize_acorduri", "C"),
        blob("Memoriu()", "2_Piese_scrise"), blob("memoriu", "2_Piese_scrise"),
        blob("Memoriu_2", "2_Piese_scrise"), blob("Memoriu", "3_Piese_desenate"),
        blob("Aviz ISU", "4_Avize_acorduri", "C"), blob("Memoriu ș", "2_Piese_scrise"),
        blob("Memoriu s", "2_Piese_scrise"), blob("Ștefan Țară", "3_Piese_desenate"),
    };
    const std::string text = attachmentsToJson(list);
    f.objects.objects[std::string(kAttachmentListObject)] = attachmentTestBytes(text);
    ASSERT_TRUE(stageAttachments(f.objects, stage, slots, f.folder));
    std::vector<std::string> names;
    for (const auto& s : stage.stagedFiles) names.push_back(s.relativePath.generic_string());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "0_Seturi_date_spatiale/R.gpkg", "2_Piese_scrise/Memoriu.pdf",
                         "4_Avize_acorduri/4_1_Aviz_C_Aviz_ISU.pdf", "2_Piese_scrise/Memoriu__.pdf",
                         "2_Piese_scrise/memoriu_2.pdf", "2_Piese_scrise/Memoriu_2_2.pdf",
                         "3_Piese_desenate/Memoriu.pdf", "4_Avize_acorduri/4_2_Aviz_C_Aviz_ISU.pdf",
                         "2_Piese_scrise/Memoriu_s.pdf", "2_Piese_scrise/Memoriu_s_2.pdf",
                         "3_Piese_desenate/Stefan_Tara.pdf"}));
    EXPECT_EQ(stage.stagedFiles[1].sourcePath, f.folder / "1111.pdf");
    EXPECT_EQ(stage.stagedFiles[1].sizeBytes, f.pdf.size());
    std::vector<bool> filled;
    for (const auto& s : slots) filled.push_back(s.assigned.has_value());
    EXPECT_EQ(filled, (std::vector<bool>{false, true, true, true}));
}

// The permits of a deliverable take its plan type's prefix, which the archive's rules look for:
// "7_" in a county plan (PATJ), "4_" in the others; the folder is the same.
TEST(StageAttachments, permitsTakeThePlanTypesPrefix) {
    for (const std::int32_t planType : {0, 1, 2, 3}) {
        SCOPED_TRACE(planType);
        AttachmentFixture f;
        ExportStage stage;
        stage.avizePrefix = Deliverable::prefixAvize(planType);
        auto slots = *PdfSlotManager::slotsFromRule50(Deliverable::folderTreeJson());
        const std::vector<Attachment> list = {
            {"4_Avize_acorduri", "L", "Aviz mediu", "", "Quorvia.Deliverable.Pdf.1111", f.digest, 0, "", "", ""},
            {"2_Piese_scrise", "", "Memoriu", "", "Quorvia.Deliverable.Pdf.1111", f.digest, 0, "", "", ""},
            {"4_Avize_acorduri", "C", "Aviz ISU", "", "Quorvia.Deliverable.Pdf.1111", f.digest, 0, "", "", ""},
        };
        f.objects.objects[std::string(kAttachmentListObject)] = attachmentTestBytes(attachmentsToJson(list));
        ASSERT_TRUE(stageAttachments(f.objects, stage, slots, f.folder));
        std::vector<std::string> names;
        for (const auto& s : stage.stagedFiles) names.push_back(s.relativePath.generic_string());
        const std::string p = planType == 3 ? "7_" : "4_";
        EXPECT_EQ(names, (std::vector<std::string>{"4_Avize_acorduri/" + p + "1_Aviz_L_Aviz_mediu.pdf", "2_Piese_scrise/Memoriu.pdf",
                                                   "4_Avize_acorduri/" + p + "2_Aviz_C_Aviz_ISU.pdf"}));
    }
}

TEST(StageAttachments, refusesADocumentWithoutASlotOrAPdf) {
    struct Case {
        std::string folder;
        std::string bytes;
        int code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"0_Seturi_date_spatiale", "%PDF-1.7", 7,
         "deliverable attachment targets an unknown subfolder: 0_Seturi_date_spatiale"},
        {"2_piese_scrise", "%PDF-1.7", 7, "deliverable attachment targets an unknown subfolder: 2_piese_scrise"},
        {"2_Piese_scrise", "PK zip", 1, "file is not a PDF (missing %PDF magic): "},
    };
    for (const auto& c : cases) {
        AttachmentFixture f;
        QV::Test::writeFile(f.folder / "doc.pdf", c.bytes);
        const Attachment a{c.folder, "", "Doc", (f.folder / "doc.pdf").string(), "", "", 0, "", "", ""};
        f.objects.objects[std::string(kAttachmentListObject)] = attachmentTestBytes(attachmentsToJson({a}));
        ExportStage stage;
        auto slots = *PdfSlotManager::slotsFromRule50(Deliverable::folderTreeJson());
        auto staged = stageAttachments(f.objects, stage, slots, f.folder);
        ASSERT_FALSE(staged) << c.folder;
        EXPECT_EQ(staged.error().codeNumber(), c.code);
        EXPECT_TRUE(staged.error().message.starts_with(c.message)) << staged.error().message;
    }
}

}  // namespace
}  // namespace QV::Core::Export
