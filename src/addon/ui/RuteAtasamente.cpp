// The hand-over palette's documents: attaching a PDF to a deliverable folder, listing and removing
// attachments, and which document slots of the deliverable are filled.

#include <fstream>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "acbridge/common/IAcHost.hpp"
#include "core/Log.hpp"
#include "addon/export/AttachmentService.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/ui/Replies.hpp"
#include "addon/ui/detail/Parametri.hpp"
#include "export/AttachmentFiles.hpp"
#include "export/Deliverable.hpp"
#include "export/PdfSlots.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;

namespace {

namespace fs = std::filesystem;
using Core::Zip::PdfSlotManager;

constexpr std::size_t kMaxAvize = 30;

bool takesAttachments(const std::string& subfolder) {
    const auto& folders = Core::Export::Deliverable::folderNames();
    for (std::size_t i = 1; i < folders.size(); ++i)
        if (folders[i] == subfolder) return true;
    return false;
}

bool teamworkOffline(AcBridge::IAcHost& host) {
    const auto state = host.teamworkState();
    return state.partajat && !state.conectat;
}

json attachmentsNotWired() { return errorReply("E_NOT_READY", "attachment service not wired"); }

// The copy an attachment record names, when it may be deleted: a regular file (not a link, not a
// folder) lying directly in the project's attachment folder. The record comes from the shared
// list, so any other path is left alone.
fs::path deletableCopy(const std::string& sourcePath, const fs::path& folder) {
    if (sourcePath.empty()) return {};
    std::error_code ec;
    const fs::path copy(sourcePath);
    if (!fs::is_regular_file(fs::symlink_status(copy, ec)) || ec) return {};
    const fs::path parent = fs::weakly_canonical(copy, ec).parent_path();
    if (ec) return {};
    const fs::path root = fs::canonical(folder, ec);
    if (ec || parent != root) return {};
    return copy;
}

}  // namespace

json JsBridgeRouter::handleAttachDocument(const json& request) {
    if (!in_.attachments) return attachmentsNotWired();
    const std::string path = detail::stringParam(request, "path");
    const std::string subfolder = detail::stringParam(request, "subfolder");
    const std::string title = detail::stringParam(request, "title");
    std::string category = detail::stringParam(request, "category");
    if (path.empty()) return errorReply("E_INVALID", "path is required");
    // A relative path would be read against the program's working folder, which nobody chose.
    if (!fs::path(path).is_absolute()) return errorReply("E_INVALID", "the document's path must be absolute: " + path);
    if (!takesAttachments(subfolder)) return errorReply("E_INVALID", "unknown deliverable subfolder: " + subfolder);
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return errorReply("E_INVALID", "file not found: " + path);
        std::uint8_t head[8] = {};
        in.read(reinterpret_cast<char*>(head), sizeof head);
        if (!PdfSlotManager::isPdf(std::span<const std::uint8_t>(head, static_cast<std::size_t>(in.gcount()))))
            return errorReply("E_INVALID", "the file is not a PDF (missing %PDF magic)");
    }
    if (subfolder == Core::Export::Deliverable::kAvize) {
        if (category != "L" && category != "C") return errorReply("E_INVALID", "an aviz needs category 'L' or 'C'");
        if (auto list = in_.attachments->readList()) {
            std::size_t avize = 0;
            for (const auto& a : *list) avize += a.subfolder == Core::Export::Deliverable::kAvize ? 1 : 0;
            if (avize >= kMaxAvize) return errorReply("E_INVALID", "maximum 30 avize (rule 12)");
        }
    } else {
        category.clear();
    }
    if (teamworkOffline(in_.host)) return errorReply("E_TEAMWORK_OFFLINE", "Teamwork server unreachable");
    auto bytes = Core::Export::readFileBytes(path);
    if (!bytes) return errorReply("E_INVALID", "file not readable: " + path);
    if (bytes->size() > Svc::kAttachmentCap)
        return errorReply("E_TOO_LARGE", "the PDF is larger than the per-document cap");
    auto folder = Svc::dosarAtasamente(in_.project);
    if (!folder) return teamworkOrErrorReply("E_SAVE_FAILED", folder.error());
    auto copy = Core::Export::stageDeliverablePdf(path, *folder);
    if (!copy) return errorReply("E_SAVE_FAILED", copy.error().message);

    Core::Export::Attachment entry;
    entry.subfolder = subfolder;
    entry.category = category;
    entry.title = title;
    entry.sourcePath = copy->string();
    if (auto added = in_.attachments->add(std::move(entry), *bytes); !added) {
        std::error_code ignored;
        fs::remove(*copy, ignored);
        return teamworkOrErrorReply("E_SAVE_FAILED", added.error());
    }
    return okReply(json{{"attached", true}});
}

json JsBridgeRouter::handleListAttachments(const json&) {
    if (!in_.attachments) return attachmentsNotWired();
    auto list = in_.attachments->readList();
    if (!list) return errorReply("E_INTERNAL", list.error().message);
    // A local copy counts only in the project's attachment folder, as it does for the export.
    const auto folder = Svc::dosarAtasamente(in_.project);
    json out = json::array();
    for (const auto& a : *list) {
        const bool inProject = !a.blob.empty();
        const bool local = folder && !Core::Export::fileInAttachmentFolder(a.sourcePath, *folder).empty();
        out.push_back({{"subfolder", a.subfolder},
                       {"category", a.category},
                       {"title", a.title},
                       {"sourcePath", a.sourcePath},
                       {"inProject", inProject},
                       {"available", inProject || local}});
    }
    return okReply(json{{"attachments", std::move(out)}});
}

json JsBridgeRouter::handleListDocumentSlots(const json&) {
    if (!in_.attachments) return attachmentsNotWired();
    auto slots = PdfSlotManager::slotsFromRule50(Core::Export::Deliverable::folderTreeJson());
    if (!slots) return errorReply("E_INTERNAL", slots.error().message);
    auto list = in_.attachments->readList();
    if (!list) return errorReply("E_INTERNAL", list.error().message);
    std::vector<bool> filled(slots->size(), false);
    for (const auto& a : *list)
        if (auto slot = PdfSlotManager::findSlot(*slots, a.subfolder)) filled[*slot] = true;
    json out = json::array();
    for (std::size_t i = 0; i < slots->size(); ++i)
        out.push_back({{"subfolder", (*slots)[i].folder}, {"required", (*slots)[i].required}, {"filled", filled[i]}});
    return okReply(json{{"documentSlots", std::move(out)}});
}

json JsBridgeRouter::handleRemoveAttachment(const json& request) {
    if (!in_.attachments) return attachmentsNotWired();
    const json* index = detail::member(request, "index");
    if (!index || !index->is_number_integer() || index->get<std::int64_t>() < 0)
        return errorReply("E_INVALID", "index (non-negative integer) is required");
    const auto position = static_cast<std::uint64_t>(index->get<std::int64_t>());
    if (teamworkOffline(in_.host)) return errorReply("E_TEAMWORK_OFFLINE", "Teamwork server unreachable");

    fs::path copy;
    if (auto list = in_.attachments->readList(); list && position < list->size())
        if (auto folder = Svc::dosarAtasamente(in_.project))
            copy = deletableCopy((*list)[position].sourcePath, *folder);
    // The copy goes first: it is set aside under a name of its own, so a copy that cannot be
    // removed keeps its record (no record is lost while its file stays behind), and a record that
    // cannot be removed gets its copy back.
    fs::path aside;
    if (!copy.empty()) {
        aside = copy;
        aside += ".removing";
        std::error_code ec;
        fs::rename(copy, aside, ec);
        if (ec) return errorReply("E_SAVE_FAILED", "cannot remove the attachment's copy " + copy.string() + ": " + ec.message());
    }
    if (auto removed = in_.attachments->removeAt(position); !removed) {
        if (!aside.empty()) {
            std::error_code ec;
            fs::rename(aside, copy, ec);
            if (ec) Log::warn("removeAttachment", "attachment copy left at " + aside.string() + ": " + ec.message());
        }
        if (removed.error().code == Core::ErrorCode::NotFound) return errorReply("E_NOT_FOUND", removed.error().message);
        return teamworkOrErrorReply("E_SAVE_FAILED", removed.error());
    }
    if (!aside.empty()) {
        std::error_code ec;
        fs::remove(aside, ec);
        if (ec) Log::warn("removeAttachment", "attachment copy left at " + aside.string() + ": " + ec.message());
    }
    return okReply(json{{"removed", true}});
}

}  // namespace QV::Addon::Ui
