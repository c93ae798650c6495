#include "rules/ReportModel.hpp"

#include <algorithm>
#include <fstream>

namespace QV::Rules {

namespace {

constexpr std::string_view kVersionPrefix = "Versiune Pachet Validate:";

ReportRow rowFor(const RuleRecord& rule) {
    ReportRow row;
    row.number = rule.numar_regula;
    row.alertKind = rule.tip_alerta_id == 1 ? "Blocker" : "Warning";
    row.rule = rule.descriere;
    row.definition = rule.definitie_tehnica;
    row.ruleTypeId = rule.tip_regula_id;
    row.layer = rule.formula_regula;
    return row;
}

}  // namespace

void ReportModel::addPass(const RuleRecord& rule) {
    ReportRow row = rowFor(rule);
    row.status = "Pass";
    row.message = rule.pass_alerta;
    row.change = "-";
    row.verify = "-";
    rows_.push_back(std::move(row));
}

void ReportModel::addFail(const RuleRecord& rule, std::string message, std::vector<std::string> featureUuids) {
    ReportRow row = rowFor(rule);
    row.status = "Fail";
    row.message = rule.fail_alerta;
    row.change = rule.mesaj_modificare;
    row.verify = std::move(message);
    row.featureUuids = std::move(featureUuids);
    rows_.push_back(std::move(row));
}

void ReportModel::addError(const RuleRecord& rule, std::string message, std::vector<std::string> featureUuids) {
    ReportRow row = rowFor(rule);
    row.status = "Error";
    row.message = rule.error_alerta;
    row.change = rule.eroare_modificare;
    row.verify = std::move(message);
    row.featureUuids = std::move(featureUuids);
    rows_.push_back(std::move(row));
}

void ReportModel::appendVersionRow(std::string_view packId, std::string_view templateVersion, std::int32_t planType) {
    ReportRow row;
    row.number = "Versiune Pachet Validate: " + std::string(packId);
    row.status = "Versiune Template: " + std::string(templateVersion);
    row.alertKind = "Tip Plan Urbanistic: " + std::string(planTypeText(planType));
    row.rule = row.definition = row.message = row.change = row.verify = "-";
    rows_.push_back(std::move(row));
}

void ReportModel::insertBeforeVersionRow(std::span<const ReportRow> rows) {
    const auto at = std::find_if(rows_.begin(), rows_.end(),
                                 [](const ReportRow& r) { return r.number.starts_with(kVersionPrefix); });
    rows_.insert(at, rows.begin(), rows.end());
}

std::string ReportModel::csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += "\"\"";
        else out.push_back(c);
    }
    out.push_back('"');
    return out;
}

Core::Status ReportModel::writeCsv(const std::filesystem::path& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return Core::fail(Core::ErrorCode::Io, "cannot open report file for writing",
                          "ReportModel::writeCsv(" + path.string() + ")");
    out << "Nr. Regula,Status,Tip Alerta,Regula,Definitie Tehnica,Mesaj,Modificare,Verifica\n";
    for (const ReportRow& r : rows_) {
        const std::string_view cells[] = {r.number, r.status, r.alertKind, r.rule,
                                          r.definition, r.message, r.change, r.verify};
        for (std::size_t i = 0; i < std::size(cells); ++i) {
            if (i) out << ',';
            out << csvField(cells[i]);
        }
        out << '\n';
    }
    out.flush();
    if (!out) return Core::fail(Core::ErrorCode::Io, "write error while serializing the report", "ReportModel::writeCsv");
    return {};
}

}  // namespace QV::Rules
