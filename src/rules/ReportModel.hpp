#pragma once
// The report of one validation run: one row per rule outcome in run order, then one version row
// naming the pack, the template and the plan type. Written as "raport.csv".

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"
#include "rules/RuleRecord.hpp"

namespace QV::Rules {

struct ReportRow {
    // The eight cells of "raport.csv", in column order.
    std::string number;
    std::string status;        // "Pass", "Fail", "Error"
    std::string alertKind;     // "Blocker" for alert kind 1, else "Warning"
    std::string rule;          // descriere
    std::string definition;    // definitie_tehnica
    std::string message;       // the alert text of the status
    std::string change;        // "-" for a pass
    std::string verify;        // "-" for a pass, else the outcome's message
    // For the service's answers; not written.
    std::vector<std::string> featureUuids;
    std::int32_t ruleTypeId = 0;
    std::string layer;         // formula_regula
};

class ReportModel {
public:
    void addPass(const RuleRecord& rule);
    void addFail(const RuleRecord& rule, std::string message, std::vector<std::string> featureUuids);
    void addError(const RuleRecord& rule, std::string message, std::vector<std::string> featureUuids);
    void appendVersionRow(std::string_view packId, std::string_view templateVersion, std::int32_t planType);
    // Copies of the rows just before the first version row, or at the end when there is none.
    void insertBeforeVersionRow(std::span<const ReportRow> rows);

    std::span<const ReportRow> rows() const { return rows_; }

    // Header and rows, ',' between cells, one LF after each line, no BOM. Code 1 "cannot open
    // report file for writing" or "write error while serializing the report".
    Core::Status writeCsv(const std::filesystem::path& path) const;
    // The cell unchanged, or in double quotes with quotes doubled when it holds ',', '"', CR or LF.
    static std::string csvField(std::string_view text);

private:
    std::vector<ReportRow> rows_;
};

}  // namespace QV::Rules
