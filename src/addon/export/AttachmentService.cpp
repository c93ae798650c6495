#include "addon/export/AttachmentService.hpp"

#include <utility>

#include "acbridge/common/AddOnObjectStore.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/svc/UatAnchorStore.hpp"
#include "core/Dosare.hpp"
#include "core/Uuid.hpp"
#include "export/AttachmentFiles.hpp"
#include "export/PdfSlots.hpp"
#include "rules/RuleRecord.hpp"

namespace QV::Addon::Svc {

namespace {

namespace fs = std::filesystem;
using Core::Export::Attachment;

std::span<const std::uint8_t> bytesOfText(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

AttachmentService::AttachmentService(AcBridge::IAddOnObjectStore& objects, AttachmentFolder folder)
    : objects_(objects), folder_(std::move(folder)) {}

Core::Result<std::vector<Attachment>> AttachmentService::readList() {
    auto stored = objects_.readUnique(Core::Export::kAttachmentListObject);
    if (!stored) {
        if (stored.error().code == Core::ErrorCode::NotFound) return std::vector<Attachment>{};
        return Core::fail(std::move(stored.error()));
    }
    return Core::Export::attachmentsFromJson(
        std::string_view(reinterpret_cast<const char*>(stored->data()), stored->size()));
}

Core::Status AttachmentService::storeBlob(Attachment& entry, std::span<const std::uint8_t> bytes) {
    std::string name = std::string(Core::Export::kBlobPrefix) + Core::Uuid::random().toString();
    if (auto written = objects_.write(name, bytes); !written) return written;
    entry.blob = std::move(name);
    entry.sha256 = Core::sha256Hex(bytes);
    entry.size = bytes.size();
    return {};
}

std::vector<std::string> AttachmentService::embedLegacyBlobs(std::vector<Attachment>& list) {
    std::vector<std::string> created;
    std::optional<fs::path> folder;
    for (Attachment& entry : list) {
        if (!entry.blob.empty() || entry.sourcePath.empty()) continue;
        if (!folder) {
            auto known = folder_ ? folder_() : Core::Result<fs::path>(fs::path());
            folder = known ? *known : fs::path();
        }
        const fs::path file = Core::Export::fileInAttachmentFolder(entry.sourcePath, *folder);
        if (file.empty()) continue;
        auto bytes = Core::Export::readFileBytes(file);
        if (!bytes || bytes->empty() || bytes->size() > kAttachmentCap) continue;
        if (!Core::Zip::PdfSlotManager::isPdf(*bytes)) continue;
        if (storeBlob(entry, *bytes)) created.push_back(entry.blob);
    }
    return created;
}

Core::Status AttachmentService::writeList(const std::vector<Attachment>& list) {
    const std::string text = Core::Export::attachmentsToJson(list);
    return objects_.writeUnique(Core::Export::kAttachmentListObject, bytesOfText(text));
}

void AttachmentService::removeBlobs(const std::vector<std::string>& names) {
    for (const auto& name : names) (void)objects_.remove(name);
}

Core::Status AttachmentService::add(Attachment entry, std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kAttachmentCap)
        return Core::fail(Core::ErrorCode::Invalid, "attachment is larger than the per-document cap",
                          "AttachmentService::add");
    auto list = readList();
    if (!list) return Core::fail(std::move(list.error()));
    std::vector<std::string> created = embedLegacyBlobs(*list);
    if (auto stored = storeBlob(entry, bytes); !stored) {
        removeBlobs(created);
        return stored;
    }
    created.push_back(entry.blob);
    list->push_back(std::move(entry));
    if (auto written = writeList(*list); !written) {
        removeBlobs(created);
        return written;
    }
    return {};
}

Core::Status AttachmentService::removeAt(std::uint64_t index) {
    auto list = readList();
    if (!list) return Core::fail(std::move(list.error()));
    if (index >= list->size())
        return Core::fail(Core::ErrorCode::NotFound, "attachment index out of range", "AttachmentService::removeAt");
    const std::string blob = (*list)[index].blob;
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
    const std::vector<std::string> created = embedLegacyBlobs(*list);
    if (auto written = writeList(*list); !written) {
        removeBlobs(created);
        return written;
    }
    if (!blob.empty()) {
        const std::vector<std::string> one{blob};
        if (objects_.reserve(one)) {
            (void)objects_.remove(blob);
            (void)objects_.release(one);
        }
    }
    return {};
}

Core::Result<std::optional<Core::Model::UatAnchor>> AttachmentService::readUatAnchor() {
    return Svc::readUatAnchor(objects_);
}

Core::Result<fs::path> dosarAtasamente(ProjectService& project) {
    auto pins = project.loadPins();
    if (!pins) return Core::fail(std::move(pins.error()));
    return Dosare::Proiect(pins->projectGuid) / "attachments";
}

std::string planTypeCode(std::int32_t planType) { return std::string(Rules::planTypeText(planType)); }

}  // namespace QV::Addon::Svc
