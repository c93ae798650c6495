#include "import/ImportReport.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace QV::Core::Import {

using nlohmann::json;

namespace {

json warningsJson(const std::vector<ImportWarning>& warnings) {
    json out = json::array();
    for (const auto& w : warnings) out.push_back({{"code", w.code}, {"count", w.count}, {"sample", w.sample}});
    return out;
}

std::string trimmed(const std::string& s) {
    const char* blanks = " \t\r\n\f\v";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

}  // namespace

json ImportReportWriter::toJson(const ImportReport& r) {
    json layers = json::array();
    for (const auto& l : r.layers)
        layers.push_back({{"schemaLayerId", l.schemaLayerId}, {"read", l.read}, {"created", l.created},
                          {"aspatialObjects", l.aspatialObjects}, {"skipped", l.skipped}, {"failed", l.failed},
                          {"mirrored", l.mirrored}, {"warnings", warningsJson(l.warnings)}});
    return {{"specVersion", r.specVersion},
            {"source", r.source},
            {"generatedAt", r.generatedAt},
            {"totals",
             {{"featuresRead", r.featuresRead}, {"created", r.created}, {"aspatialObjects", r.aspatialObjects},
              {"aspatialMirrored", r.aspatialMirrored}, {"skipped", r.skipped}, {"failed", r.failed},
              {"newFeatures", r.newFeatures}, {"updatedFeatures", r.updatedFeatures},
              {"unchangedFeatures", r.unchangedFeatures}}},
            {"layers", std::move(layers)},
            {"warnings", warningsJson(r.warnings)}};
}

std::string ImportReportWriter::toJsonText(const ImportReport& report) {
    return toJson(report).dump(2, ' ', false, json::error_handler_t::replace);
}

Status ImportReportWriter::write(const ImportReport& report, const std::filesystem::path& folder) {
    static constexpr const char* kWhere = "ImportReportWriter::write";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail(ErrorCode::Io, "cannot create report dir: " + ec.message(), kWhere);
    const std::string text = toJsonText(report);
    const auto final = folder / "raport_import.json";
    const auto partial = folder / "raport_import.json.partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(partial, ec);
            return fail(ErrorCode::Io, "cannot write raport_import.json", kWhere);
        }
    }
    std::filesystem::rename(partial, final, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return fail(ErrorCode::Io, "cannot write raport_import.json", kWhere);
    }
    return {};
}

std::vector<std::string> ImportRequestIds::fromFile(const std::filesystem::path& file) {
    std::vector<std::string> ids;
    std::ifstream in(file, std::ios::binary);
    if (!in) return ids;
    const json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return ids;
    const auto metadata = doc.find("metadata");
    if (metadata == doc.end() || !metadata->is_object()) return ids;
    const auto request = metadata->find("qvRequest");
    if (request == metadata->end() || !request->is_object()) return ids;
    for (const char* key : {"feature", "features", "anchor"}) {
        const auto member = request->find(key);
        if (member == request->end() || !member->is_string()) continue;
        const std::string& text = member->get_ref<const std::string&>();
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t comma = std::min(text.find(',', start), text.size());
            std::string piece = trimmed(text.substr(start, comma - start));
            if (!piece.empty() && std::find(ids.begin(), ids.end(), piece) == ids.end()) ids.push_back(std::move(piece));
            start = comma + 1;
        }
    }
    return ids;
}

}  // namespace QV::Core::Import
