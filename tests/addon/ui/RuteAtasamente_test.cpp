// The hand-over palette's document routes through the page's call path, over the application on
// the stand-in host.

#include "addon/ui/RouterFixture.hpp"

#include "addon/svc/ProjectService.hpp"
#include "core/Dosare.hpp"
#include "export/Attachment.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

namespace fs = std::filesystem;

class Atasamente : public RouterFixture {
protected:
    fs::path folder;
    ::QV::Test::TempDir picked;  // where the user's files lie

    void SetUp() override {
        RouterFixture::SetUp();
        Core::Model::ProjectPins pins;
        pins.projectGuid = *Core::Uuid::parse("0b7e3c1e-3f0e-4d5a-9a55-2a1f0f7c9d11");
        ASSERT_TRUE(app->project().savePins(pins));
        folder = Dosare::Proiect(pins.projectGuid) / "attachments";
    }
    std::string pdf(const std::string& name, const std::string& bytes = "%PDF-1.7\n1 0 obj") {
        ::QV::Test::writeFile(picked / name, bytes);
        return (picked / name).string();
    }
    json attach(const std::string& path, const std::string& subfolder, const std::string& title = "Doc",
                const std::string& category = "") {
        return callJson("attachDocument",
                        {{"path", path}, {"subfolder", subfolder}, {"title", title}, {"category", category}});
    }
    json attachments() { return callJson("listAttachments").at("data").at("attachments"); }
    std::size_t copies() {
        std::size_t n = 0;
        std::error_code ec;
        for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); ++it) ++n;
        return n;
    }
    static std::string refusal(const json& reply) {
        EXPECT_FALSE(reply.at("ok").get<bool>()) << reply.dump();
        return reply.at("error").at("code").get<std::string>() + " " + reply.at("error").at("message").get<std::string>();
    }
};

TEST_F(Atasamente, attachListAndSlots) {
    EXPECT_EQ(attachments(), json::array());
    ASSERT_TRUE(attach(pdf("memoriu.pdf"), "2_Piese_scrise", "Memoriu").at("ok").get<bool>());
    ASSERT_TRUE(attach(pdf("isu.pdf"), "4_Avize_acorduri", "Aviz ISU", "C").at("ok").get<bool>());
    // A study's category is not kept: only permits have one.
    ASSERT_TRUE(attach(pdf("studiu.pdf"), "1_Studii_fundamentare", "Studiu", "L").at("ok").get<bool>());

    const json list = attachments();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["title"], "Memoriu");
    EXPECT_EQ(list[1]["category"], "C");
    EXPECT_EQ(list[2]["category"], "");
    for (const auto& a : list) {
        EXPECT_TRUE(a["inProject"].get<bool>());
        EXPECT_TRUE(a["available"].get<bool>());
        EXPECT_EQ(fs::path(a["sourcePath"].get<std::string>()).parent_path(), folder);
        EXPECT_EQ(a.size(), 6u);
    }
    EXPECT_EQ(copies(), 3u);

    // The bytes are in the project: the entry stays available when its local copy is gone.
    fs::remove(list[0]["sourcePath"].get<std::string>());
    EXPECT_TRUE(attachments()[0]["available"].get<bool>());

    const json slots = callJson("listDocumentSlots").at("data").at("documentSlots");
    EXPECT_EQ(slots, json::parse(R"([
        {"subfolder":"1_Studii_fundamentare","required":true,"filled":true},
        {"subfolder":"2_Piese_scrise","required":true,"filled":true},
        {"subfolder":"3_Piese_desenate","required":true,"filled":false},
        {"subfolder":"4_Avize_acorduri","required":true,"filled":true}])"));
}

TEST_F(Atasamente, refusedRequestsCopyAndStoreNothing) {
    const std::string good = pdf("good.pdf");
    ::QV::Test::writeFile(picked / "short.pdf", "%PD");
    ::QV::Test::writeFile(picked / "lower.pdf", "%pdf-1.7");
    struct Case {
        json request;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {{{"subfolder", "2_Piese_scrise"}}, "E_INVALID path is required"},
        {{{"path", good}, {"subfolder", "0_Seturi_date_spatiale"}},
         "E_INVALID unknown deliverable subfolder: 0_Seturi_date_spatiale"},
        {{{"path", good}, {"subfolder", "2_piese_scrise"}}, "E_INVALID unknown deliverable subfolder: 2_piese_scrise"},
        {{{"path", good}}, "E_INVALID unknown deliverable subfolder: "},
        {{{"path", (picked / "none.pdf").string()}, {"subfolder", "2_Piese_scrise"}},
         "E_INVALID file not found: " + (picked / "none.pdf").string()},
        {{{"path", (picked / "short.pdf").string()}, {"subfolder", "2_Piese_scrise"}},
         "E_INVALID the file is not a PDF (missing %PDF magic)"},
        {{{"path", (picked / "lower.pdf").string()}, {"subfolder", "2_Piese_scrise"}},
         "E_INVALID the file is not a PDF (missing %PDF magic)"},
        {{{"path", good}, {"subfolder", "4_Avize_acorduri"}, {"category", "l"}},
         "E_INVALID an aviz needs category 'L' or 'C'"},
        // The same readable PDF named relative to the working folder.
        {{{"path", fs::relative(good).string()}, {"subfolder", "2_Piese_scrise"}},
         "E_INVALID the document's path must be absolute: " + fs::relative(good).string()},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(callJson("attachDocument", c.request)), c.refusal) << c.request.dump();

    // A document one byte over the cap (a sparse file: only its head is written).
    const std::string big = pdf("big.pdf", "%PDF-1.7");
    fs::resize_file(big, 104'857'601);
    EXPECT_EQ(refusal(attach(big, "3_Piese_desenate")), "E_TOO_LARGE the PDF is larger than the per-document cap");

    host.teamwork().setShared(true);
    host.teamwork().setServerReachable(false);
    EXPECT_EQ(refusal(attach(good, "2_Piese_scrise")), "E_TEAMWORK_OFFLINE Teamwork server unreachable");
    EXPECT_EQ(refusal(callJson("removeAttachment", {{"index", 0}})), "E_TEAMWORK_OFFLINE Teamwork server unreachable");
    host.teamwork().setShared(false);

    EXPECT_EQ(attachments(), json::array());
    EXPECT_EQ(copies(), 0u);
}

TEST_F(Atasamente, aFailedStoreRemovesTheCopy) {
    host.test().failNth("addOnObjects.create", 1, Host::kErrRefused);
    const json reply = attach(pdf("a.pdf"), "2_Piese_scrise");
    EXPECT_EQ(reply.at("error").at("code"), "E_SAVE_FAILED") << reply.dump();
    EXPECT_EQ(copies(), 0u);
    EXPECT_EQ(attachments(), json::array());
}

TEST_F(Atasamente, thirtyPermitsAtMost) {
    std::vector<Core::Export::Attachment> avize(29);
    for (auto& a : avize) a.subfolder = "4_Avize_acorduri";
    const std::string text = Core::Export::attachmentsToJson(avize);
    host.addOnObjects().setContent(*host.addOnObjects().createUnique("Quorvia.Deliverable.Attachments"),
                                   std::vector<std::uint8_t>(text.begin(), text.end()));
    const std::string file = pdf("aviz.pdf");
    EXPECT_TRUE(attach(file, "4_Avize_acorduri", "30th", "L").at("ok").get<bool>());
    EXPECT_EQ(refusal(attach(file, "4_Avize_acorduri", "31st", "L")), "E_INVALID maximum 30 avize (rule 12)");
    EXPECT_TRUE(attach(file, "2_Piese_scrise").at("ok").get<bool>()) << "other folders have no such limit";
}

// Removal deletes the record's copy only when it is a plain file directly in the project's
// attachment folder: the record comes from a list every Teamwork member can write.
TEST_F(Atasamente, removalDeletesOnlyCopiesInTheAttachmentFolder) {
    ASSERT_TRUE(attach(pdf("a.pdf"), "2_Piese_scrise", "A").at("ok").get<bool>());
    const std::string inside = attachments()[0]["sourcePath"];
    const std::string outside = pdf("keep.pdf");
    fs::create_symlink(outside, folder / "link.pdf");
    std::vector<Core::Export::Attachment> list(4);
    list[0].sourcePath = inside;
    list[1].sourcePath = outside;
    list[2].sourcePath = (folder / "link.pdf").string();
    list[3].sourcePath = (folder / ".." / "attachments" / ".." / ".." / fs::path(outside).filename()).string();
    for (auto& a : list) a.subfolder = "2_Piese_scrise";
    const std::string text = Core::Export::attachmentsToJson(list);
    ASSERT_EQ(Host::kOk, host.addOnObjects().setContent(*host.addOnObjects().findUnique("Quorvia.Deliverable.Attachments"),
                                                        std::vector<std::uint8_t>(text.begin(), text.end())));

    for (const json& bad : {json(1.0), json(-1), json("1"), json(nullptr)})
        EXPECT_EQ(refusal(callJson("removeAttachment", {{"index", bad}})),
                  "E_INVALID index (non-negative integer) is required")
            << bad.dump();
    EXPECT_EQ(refusal(callJson("removeAttachment", json::object())), "E_INVALID index (non-negative integer) is required");
    EXPECT_EQ(refusal(callJson("removeAttachment", {{"index", 4}})), "E_NOT_FOUND attachment index out of range");

    for (int i = 3; i >= 0; --i) ASSERT_TRUE(callJson("removeAttachment", {{"index", i}}).at("ok").get<bool>()) << i;
    EXPECT_EQ(attachments(), json::array());
    EXPECT_FALSE(fs::exists(inside));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::is_symlink(folder / "link.pdf")) << "a link is not deleted";
}

// The copy goes before the record: a copy that cannot be removed keeps its record, and a record
// that cannot be removed keeps its copy.
TEST_F(Atasamente, removalKeepsTheRecordWhenTheCopyStaysAndTheCopyWhenTheRecordStays) {
    ASSERT_TRUE(attach(pdf("a.pdf"), "2_Piese_scrise", "A").at("ok").get<bool>());
    const fs::path copy = attachments()[0]["sourcePath"].get<std::string>();
    ASSERT_TRUE(fs::exists(copy));

    // The copy cannot be moved out of the way: a folder holding a file stands where it would go.
    fs::path blocker = copy;
    blocker += ".removing";
    fs::create_directories(blocker);
    ::QV::Test::writeFile(blocker / "x", "x");
    const json refused = callJson("removeAttachment", {{"index", 0}});
    EXPECT_EQ(refused.at("error").at("code"), "E_SAVE_FAILED") << refused.dump();
    EXPECT_EQ(attachments().size(), 1u) << "the record stays while its copy does";
    EXPECT_TRUE(fs::exists(copy));
    fs::remove_all(blocker);

    // The list cannot be written: the copy is put back.
    host.test().failNth("addOnObjects.setContent", 1, Host::kErrRefused);
    const json unsaved = callJson("removeAttachment", {{"index", 0}});
    EXPECT_EQ(unsaved.at("error").at("code"), "E_SAVE_FAILED") << unsaved.dump();
    EXPECT_EQ(attachments().size(), 1u);
    EXPECT_TRUE(fs::exists(copy)) << "a kept record keeps its copy";
    EXPECT_TRUE(attachments()[0]["available"].get<bool>());

    ASSERT_TRUE(callJson("removeAttachment", {{"index", 0}}).at("ok").get<bool>());
    EXPECT_EQ(attachments(), json::array());
    EXPECT_EQ(copies(), 0u) << "nothing is left in the attachment folder";
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest
