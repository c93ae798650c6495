#pragma once
// What the deliverable export shares with its two callers, the palette route "exportPackage" and
// the named command "ExportDeliverable": the request they read, the outcome they answer and the
// error code text they answer instead when the export fails.
//
// Included by the export service and its callers only: the outcome carries the balance answer as
// a JSON value.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace QV::Addon::Svc {

// The user's override of a blocked gate; `ts` may be empty (the export then stamps the time).
struct ExportOverride {
    std::string reason;
    std::string user;
    std::string ts;
    friend bool operator==(const ExportOverride&, const ExportOverride&) = default;
};

struct ExportRequest {
    std::string outputDir;  // UTF-8; empty when the request names none
    std::optional<ExportOverride> override;
    friend bool operator==(const ExportRequest&, const ExportRequest&) = default;
};

// One PDF slot of the deliverable as it stands after the attachments were staged.
struct DocumentSlotState {
    std::string subfolder;
    bool required = false;
    bool filled = false;
};

// The elements the calculated-field sync could not write, summarised.
struct CalcSkipSummary {
    std::uint32_t elements = 0;        // distinct elements
    std::vector<std::string> heldBy;   // distinct holders' names
    std::vector<std::string> layers;   // distinct hidden or locked layers
    bool offline = false;
    std::uint32_t other = 0;
};

struct ExportOutcome {
    std::filesystem::path deliverableZip;
    std::filesystem::path report;
    std::filesystem::path archiveDir;
    std::uint32_t attachedDocuments = 0;
    std::vector<DocumentSlotState> documentSlots;
    CalcSkipSummary calcSkipped;
    nlohmann::json bilant;  // the balance answer, or {"eroare": message}
    std::string rosturi;    // the message about the gaps between zones
    std::uint64_t gasite = 0;
    std::uint64_t inchise = 0;
};

// The string member `name` of an object; empty for a missing member, a member that is not a
// string or a value that is not an object.
std::string jsonText(const nlohmann::json& value, std::string_view name);

// Never fails: anything it cannot use reads as an empty output folder without override. An
// override counts only with a non-empty reason. An empty output folder is for the caller to refuse.
ExportRequest parseExportRequest(const nlohmann::json& request);

// The outcome document; keys in byte order (the JSON library keeps objects sorted).
nlohmann::json exportOutcomeJson(const ExportOutcome& outcome);

// The error code text for a failed export or selection export, chosen by the error's code alone:
// 7 "E_INVALID", 9 "E_NOT_READY", 10 "E_BLOCKED", 11 "E_CANCELLED", 23 "E_DOCUMENT_MISSING",
// 24 "E_DUPLICATE_VALUE", any other "E_EXPORT_FAILED".
const char* exportErrorCode(std::uint16_t errorCode);

}  // namespace QV::Addon::Svc
