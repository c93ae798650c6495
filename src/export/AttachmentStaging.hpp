#pragma once
// The attached documents of a deliverable export, placed into the staged tree: each entry of the
// project's attachment list is resolved to a file, checked as a PDF into its folder's slot and
// staged under its archive name.

#include <filesystem>
#include <vector>

#include "core/Error.hpp"
#include "export/ExportStage.hpp"
#include "export/PdfSlots.hpp"

namespace QV::AcBridge {
class IAddOnObjectStore;
}

namespace QV::Core::Export {

// Reads "Quorvia.Deliverable.Attachments" (missing: nothing to stage) and appends one staged file
// per entry, in list order: permits of "4_Avize_acorduri" as PdfSlotManager::fileName with a
// counter from 1, other documents as their slugged title and ".pdf". Two documents of one folder
// never share a name: a repeated name gets "_2", "_3" … before ".pdf", in list order (compared
// without ASCII case, as the file systems the deliverable is unpacked on do). Context
// "ExportService::exportDeliverable" for its own errors (code 1 an unreadable file, code 7 a
// folder without a slot); the errors of the resolution and the slot check come back unchanged.
Status stageAttachments(AcBridge::IAddOnObjectStore& objects, ExportStage& stage,
                        std::vector<Zip::PdfSlotManager::Slot>& slots, const std::filesystem::path& attachmentsFolder);

}  // namespace QV::Core::Export
