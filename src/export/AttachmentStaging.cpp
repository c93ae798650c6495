#include "export/AttachmentStaging.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <system_error>

#include "acbridge/common/AddOnObjectStore.hpp"
#include "export/Attachment.hpp"
#include "export/AttachmentFiles.hpp"
#include "export/Deliverable.hpp"

namespace QV::Core::Export {

namespace {

namespace fs = std::filesystem;
using Zip::PdfSlotManager;

constexpr const char* kStagingWhere = "ExportService::exportDeliverable";

std::string foldedKey(const std::string& folder, const std::string& name) {
    std::string key = folder + "/" + name;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return key;
}

// The name itself when the folder has no file of that name yet, else the first free "<stem>_<n>.pdf".
std::string uniqueName(const std::string& folder, const std::string& name, std::set<std::string>& taken) {
    if (taken.insert(foldedKey(folder, name)).second) return name;
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    for (std::size_t n = 2;; ++n) {
        std::string candidate = stem + "_" + std::to_string(n) + extension;
        if (taken.insert(foldedKey(folder, candidate)).second) return candidate;
    }
}

}  // namespace

Status stageAttachments(AcBridge::IAddOnObjectStore& objects, ExportStage& stage,
                        std::vector<PdfSlotManager::Slot>& slots, const fs::path& attachmentsFolder) {
    auto stored = objects.readUnique(kAttachmentListObject);
    if (!stored) {
        if (stored.error().code == ErrorCode::NotFound) return {};
        return fail(std::move(stored.error()));
    }
    auto list = attachmentsFromJson(std::string_view(reinterpret_cast<const char*>(stored->data()), stored->size()));
    if (!list) return fail(std::move(list.error()));

    const BlobReader readBlob = [&objects](std::string_view name) { return objects.read(name); };
    std::set<std::string> taken;
    for (const auto& staged : stage.stagedFiles) {
        const fs::path relative = staged.relativePath;
        taken.insert(foldedKey(relative.parent_path().generic_string(), relative.filename().string()));
    }
    std::int32_t permits = 0;
    // The permits are named with the deliverable's prefix for the plan type, which the archive's
    // rules look for ("7_" in a PATJ deliverable).
    const std::string permitPrefix = stage.avizePrefix.empty() ? Deliverable::prefixAvize(0) : stage.avizePrefix;
    for (const Attachment& entry : *list) {
        auto file = resolveAttachmentFile(entry, attachmentsFolder, readBlob);
        if (!file) return fail(std::move(file.error()));
        std::error_code ec;
        const auto size = fs::file_size(*file, ec);
        if (ec) return fail(ErrorCode::Io, "deliverable attachment is missing: " + file->string(), kStagingWhere);
        const auto slot = PdfSlotManager::findSlot(slots, entry.subfolder);
        if (!slot)
            return fail(ErrorCode::Parse, "deliverable attachment targets an unknown subfolder: " + entry.subfolder,
                        kStagingWhere);
        if (auto assigned = PdfSlotManager::assign(slots, *slot, *file); !assigned) return assigned;
        const std::string name = entry.subfolder == Deliverable::kAvize
                                     ? PdfSlotManager::fileName(permitPrefix, ++permits, entry.category, entry.title)
                                     : PdfSlotManager::slugTitle(entry.title) + ".pdf";
        stage.stagedFiles.push_back(
            {fs::path(entry.subfolder) / uniqueName(entry.subfolder, name, taken), *file, static_cast<std::uint64_t>(size)});
    }
    return {};
}

}  // namespace QV::Core::Export
