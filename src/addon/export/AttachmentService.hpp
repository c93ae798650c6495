#pragma once
// The documents attached to the deliverable, kept inside the project so that they travel with it
// to other computers and Teamwork members: the list as the unique add-on object
// "Quorvia.Deliverable.Attachments", each document's bytes as "Quorvia.Deliverable.Pdf.<uuid>".
// Nothing is cached; every call reads the stored list afresh. Runs on its caller's thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Error.hpp"
#include "export/Attachment.hpp"
#include "store/ProjectRecords.hpp"

namespace QV::AcBridge {
class IAddOnObjectStore;
}

namespace QV::Addon::Svc {

class ProjectService;

// The largest document kept in the project: 100 MiB.
inline constexpr std::uint64_t kAttachmentCap = 104'857'600;

class AttachmentService {
public:
    // The project's attachment folder, where local copies lie; an error when the project has none
    // yet (no pins, no project GUID).
    using AttachmentFolder = std::function<Core::Result<std::filesystem::path>()>;

    AttachmentService(AcBridge::IAddOnObjectStore& objects, AttachmentFolder folder);

    // An empty list when the project has none (the store's code 9).
    Core::Result<std::vector<Core::Export::Attachment>> readList();
    // Stores the bytes, then the list ending with the entry (its blob, sha256 and size filled).
    // More than kAttachmentCap bytes: code 12 "attachment is larger than the per-document cap",
    // context "AttachmentService::add", nothing read or written. A failed write leaves the stored
    // list as it was and removes the bytes stored by this call.
    Core::Status add(Core::Export::Attachment entry, std::span<const std::uint8_t> bytes);
    // Removes the entry and then its bytes (a blob that cannot be removed stays, unreferenced).
    // An index past the list: code 9 "attachment index out of range", context
    // "AttachmentService::removeAt". The local copy is the caller's.
    Core::Status removeAt(std::uint64_t index);

    // The project's UAT anchor (Svc::readUatAnchor over this service's store).
    Core::Result<std::optional<Core::Model::UatAnchor>> readUatAnchor();

private:
    // Entries with a local copy but no bytes in the project get their bytes before every rewrite.
    // The list is shared, so a copy counts only inside the project's attachment folder and only
    // when it is a PDF. Answers the names of the blobs created; failures are not reported.
    std::vector<std::string> embedLegacyBlobs(std::vector<Core::Export::Attachment>& list);
    Core::Status storeBlob(Core::Export::Attachment& entry, std::span<const std::uint8_t> bytes);
    Core::Status writeList(const std::vector<Core::Export::Attachment>& list);
    void removeBlobs(const std::vector<std::string>& names);

    AcBridge::IAddOnObjectStore& objects_;
    AttachmentFolder folder_;
};

// The project's attachment folder: its folder under the data root (by the pins' project GUID) and
// "attachments". The pins' error when they cannot be read.
Core::Result<std::filesystem::path> dosarAtasamente(ProjectService& project);

// 0 "PUG", 1 "PUZ", 2 "PUD", 3 "PATJ", any other number an empty text.
std::string planTypeCode(std::int32_t planType);

}  // namespace QV::Addon::Svc
