#include "addon/export/AttachmentService.hpp"

#include <gtest/gtest.h>

#include "acbridge/common/detail/AddOnObjectStoreImpl.hpp"
#include "api/Host.hpp"
#include "export/AttachmentFiles.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Svc {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Core::Export::Attachment;

Bytes serviceTestBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

class AttachmentServiceTest : public ::testing::Test {
protected:
    QV::Test::TempDir dir;
    fs::path folder = dir / "attachments";
    Host::Host host;
    AcBridge::detail::AddOnObjectStoreImpl objects{host};
    AttachmentService service{objects, [this] { return Core::Result<fs::path>(folder); }};

    void SetUp() override { fs::create_directories(folder); }

    Attachment entry(std::string title, std::string sourcePath = "") {
        Attachment a;
        a.subfolder = "2_Piese_scrise";
        a.title = std::move(title);
        a.sourcePath = std::move(sourcePath);
        return a;
    }
    std::vector<Attachment> list() {
        auto l = service.readList();
        EXPECT_TRUE(l) << l.error().message;
        return l.value_or(std::vector<Attachment>{});
    }
    std::vector<std::string> blobNames() {
        std::vector<std::string> names;
        auto all = objects.listByPrefix("Quorvia.Deliverable.Pdf.");
        for (const auto& e : *all) names.push_back(e.name);
        std::sort(names.begin(), names.end());
        return names;
    }
    // The stored list as written, to compare before and after a failed change.
    Bytes storedList() { return objects.readUnique("Quorvia.Deliverable.Attachments").value_or(Bytes{}); }
};

TEST_F(AttachmentServiceTest, aFirstDocumentCreatesTheListAndKeepsItsBytes) {
    EXPECT_TRUE(list().empty());
    const Bytes pdf = serviceTestBytes("%PDF-1.7 memoriu");
    ASSERT_TRUE(service.add(entry("Memoriu", (folder / "a.pdf").string()), pdf));
    const auto stored = list();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0].blob.starts_with("Quorvia.Deliverable.Pdf."));
    EXPECT_EQ(stored[0].blob.size(), std::string("Quorvia.Deliverable.Pdf.").size() + 36);
    EXPECT_EQ(stored[0].sha256, Core::sha256Hex(pdf));
    EXPECT_EQ(stored[0].size, pdf.size());
    EXPECT_EQ(*objects.read(stored[0].blob), pdf);
    EXPECT_EQ(storedList().front(), '[');
}

TEST_F(AttachmentServiceTest, theCapIsOneHundredMebibytesExactly) {
    Bytes big(kAttachmentCap + 1, 0);
    auto over = service.add(entry("Mare"), big);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message, "attachment is larger than the per-document cap");
    EXPECT_EQ(over.error().codeNumber(), 12);
    EXPECT_EQ(over.error().where, "AttachmentService::add");
    EXPECT_TRUE(blobNames().empty());
    EXPECT_FALSE(objects.readUnique("Quorvia.Deliverable.Attachments")) << "nothing written";
    ASSERT_TRUE(service.add(entry("Exact"), std::span<const std::uint8_t>(big).first(kAttachmentCap)));
    EXPECT_EQ(list().at(0).size, kAttachmentCap);
}

// Entries attached before documents were kept in the project get their bytes at the next rewrite,
// but the list is shared in Teamwork: only a PDF in the project's attachment folder is taken in.
TEST_F(AttachmentServiceTest, olderEntriesGainTheirBytesOnlyFromPdfsInTheAttachmentFolder) {
    QV::Test::writeFile(folder / "old.pdf", "%PDF-1.4 old");
    QV::Test::writeFile(folder / "empty.pdf", "");
    QV::Test::writeFile(folder / "key.pem", "-----BEGIN PRIVATE KEY-----");
    QV::Test::writeFile(dir / "outside.pdf", "%PDF-1.4 outside");
    fs::create_symlink(dir / "outside.pdf", folder / "link.pdf");
    const std::vector<Attachment> legacy = {
        entry("old", (folder / "old.pdf").string()),         entry("gone", (folder / "gone.pdf").string()),
        entry("empty", (folder / "empty.pdf").string()),     entry("key", (folder / "key.pem").string()),
        entry("outside", (dir / "outside.pdf").string()),    entry("link", (folder / "link.pdf").string()),
        entry("dots", (folder / "../outside.pdf").string()),
    };
    const std::string text = Core::Export::attachmentsToJson(legacy);
    ASSERT_TRUE(objects.writeUnique("Quorvia.Deliverable.Attachments", serviceTestBytes(text)));

    ASSERT_TRUE(service.add(entry("new"), serviceTestBytes("%PDF new")));
    const auto stored = list();
    ASSERT_EQ(stored.size(), legacy.size() + 1);
    EXPECT_FALSE(stored[0].blob.empty());
    EXPECT_EQ(*objects.read(stored[0].blob), serviceTestBytes("%PDF-1.4 old"));
    EXPECT_EQ(stored[0].sha256, Core::sha256Hex(serviceTestBytes("%PDF-1.4 old")));
    for (std::size_t i = 1; i < legacy.size(); ++i) {
        EXPECT_TRUE(stored[i].blob.empty()) << stored[i].title;
        EXPECT_EQ(stored[i], legacy[i]) << stored[i].title;
    }
    EXPECT_EQ(blobNames().size(), 2u);
}

TEST_F(AttachmentServiceTest, aFailedWriteKeepsTheOldListAndRemovesTheBytesOfTheCall) {
    QV::Test::writeFile(folder / "old.pdf", "%PDF-1.4 old");
    ASSERT_TRUE(service.add(entry("first"), serviceTestBytes("%PDF first")));
    auto withLegacy = list();
    withLegacy.push_back(entry("old", (folder / "old.pdf").string()));
    ASSERT_TRUE(objects.writeUnique("Quorvia.Deliverable.Attachments",
                                    serviceTestBytes(Core::Export::attachmentsToJson(withLegacy))));
    const Bytes before = storedList();
    const auto blobsBefore = blobNames();

    struct Case {
        const char* what;
        const char* op;  // the host call that fails
        int nth;
    };
    for (const Case& c : {Case{"list write", "addOnObjects.setContent", 1},
                          Case{"new bytes", "addOnObjects.create", 2}}) {
        host.test().failNth(c.op, c.nth, Host::kErrRefused);
        auto added = service.add(entry("second"), serviceTestBytes("%PDF second"));
        host.test().clearFaults();
        ASSERT_FALSE(added) << c.what;
        EXPECT_EQ(storedList(), before) << c.what;
        EXPECT_EQ(blobNames(), blobsBefore) << c.what << ": the embedded and the new bytes are gone again";
    }

    // Removal: the list stays when it cannot be written, and so do the bytes it names.
    host.test().failNth("addOnObjects.setContent", 1, Host::kErrRefused);
    ASSERT_FALSE(service.removeAt(0));
    host.test().clearFaults();
    EXPECT_EQ(storedList(), before);
    EXPECT_EQ(blobNames(), blobsBefore);
}

TEST_F(AttachmentServiceTest, removingShiftsTheRestAndDropsTheBytes) {
    for (const char* t : {"a", "b", "c"}) ASSERT_TRUE(service.add(entry(t), serviceTestBytes(std::string("%PDF ") + t)));
    const auto three = list();
    auto past = service.removeAt(3);
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error().message, "attachment index out of range");
    EXPECT_EQ(past.error().codeNumber(), 9);
    EXPECT_EQ(past.error().where, "AttachmentService::removeAt");
    EXPECT_EQ(list(), three);

    ASSERT_TRUE(service.removeAt(0));
    const auto two = list();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], three[1]);
    EXPECT_FALSE(objects.read(three[0].blob)) << "the removed entry's bytes are gone";
    EXPECT_EQ(blobNames().size(), 2u);
}

TEST_F(AttachmentServiceTest, theUatAnchorAndThePlanTypes) {
    auto anchor = service.readUatAnchor();
    ASSERT_TRUE(anchor);
    EXPECT_FALSE(anchor->has_value());
    for (const auto& [code, text] : std::vector<std::pair<int, std::string>>{
             {0, "PUG"}, {1, "PUZ"}, {2, "PUD"}, {3, "PATJ"}, {4, ""}, {-1, ""}})
        EXPECT_EQ(planTypeCode(code), text) << code;
}

}  // namespace
}  // namespace QV::Addon::Svc
