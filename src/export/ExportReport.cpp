#include "export/ExportReport.hpp"

#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "rules/ReportModel.hpp"

namespace QV::Core::Export::ExportReportWriter {

namespace {
constexpr const char* kReportWhere = "ExportReportWriter::write";
}

std::string json(const ExportReport& r) {
    nlohmann::json out = {
        {"deliverableName", r.deliverableName},
        {"exportId", r.exportId},
        {"gate", {{"open", r.open}, {"overrideUsed", r.overrideUsed}, {"state", r.state}}},
        {"packId", r.packId},
        {"planType", r.planType},
        {"projectGuid", r.projectGuid},
        {"templateVersion", r.templateVersion},
        {"tier1", {{"blockerCount", r.blockerCount}, {"warningCount", r.warningCount}}},
        {"validatorLine", r.validatorLine},
        {"watermark", r.watermark},
    };
    if (r.overrideUsed)
        out["override"] = {{"author", r.author},
                           {"overriddenRules", r.overriddenRules},
                           {"reason", r.reason},
                           {"timestamp", r.timestamp}};
    if (!r.rand.empty())
        out["rosturi"] = {{"arieMp", r.arieMp},   {"celMaiLatM", r.celMaiLatM}, {"gasite", r.gasite},
                          {"inchise", r.inchise}, {"ramase", r.ramase},         {"ramaseArieMp", r.ramaseArieMp},
                          {"rand", r.rand}};
    return out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

Status write(const ExportReport& report, const Rules::ReportModel& tier1, const std::filesystem::path& directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) return fail(ErrorCode::Io, "cannot create report dir: " + ec.message(), kReportWhere);
    if (auto csv = tier1.writeCsv(directory / "raport.csv"); !csv) return csv;
    const std::string text = json(report);
    std::ofstream out(directory / "raport_export.json", std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) return fail(ErrorCode::Io, "cannot write raport_export.json", kReportWhere);
    return {};
}

}  // namespace QV::Core::Export::ExportReportWriter
