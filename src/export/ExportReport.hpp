#pragma once
// What one deliverable export records beside its archive: the validation report "raport.csv"
// and the export report "raport_export.json" (gate, override, pack identity, tier-1 counts and
// the gaps closed in the delivered copy).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Error.hpp"

namespace QV::Rules {
class ReportModel;
}

namespace QV::Core::Export {

struct ExportReport {
    std::string exportId;
    std::string projectGuid;
    std::string packId;
    std::string templateVersion;
    std::string validatorLine;
    std::string planType;  // "PUG", "PUZ", "PUD", "PATJ" or empty
    std::string deliverableName;
    std::string state;  // the gate state's text
    bool open = false;
    bool overrideUsed = false;
    // The override, filled when it was used.
    std::vector<std::string> overriddenRules;
    std::string reason;
    std::string author;
    std::string timestamp;
    std::uint64_t blockerCount = 0;
    std::uint64_t warningCount = 0;
    std::string watermark;  // the tier-1 result's change cursor in decimal
    // The gaps between zones at hand-over: found, their area (m²), the widest (m), whether they
    // were closed in the delivered copy, those left and their area, and the user's message.
    std::uint64_t gasite = 0;
    double arieMp = 0;
    double celMaiLatM = 0;
    bool inchise = false;
    std::uint64_t ramase = 0;
    double ramaseArieMp = 0;
    std::string rand;
};

namespace ExportReportWriter {

// The text of "raport_export.json": keys in byte order, indented by two blanks, UTF-8 (invalid
// sequences become U+FFFD), no line break at the end. "override" only when it was used, "rosturi"
// only when the gap message is not empty.
std::string json(const ExportReport& report);

// Creates `directory` (code 1 "cannot create report dir: <system text>"), writes "raport.csv" from
// the tier-1 report (its error unchanged, and then nothing more is written), then
// "raport_export.json" (code 1 "cannot write raport_export.json"). Context
// "ExportReportWriter::write".
Status write(const ExportReport& report, const Rules::ReportModel& tier1, const std::filesystem::path& directory);

}  // namespace ExportReportWriter

}  // namespace QV::Core::Export
