#include "export/ExportRequest.hpp"

namespace QV::Addon::Svc {

using nlohmann::json;

std::string jsonText(const json& value, std::string_view name) {
    if (!value.is_object()) return {};
    auto it = value.find(name);
    if (it == value.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

ExportRequest parseExportRequest(const json& request) {
    ExportRequest r;
    if (!request.is_object()) return r;
    r.outputDir = jsonText(request, "outputDir");
    auto it = request.find("override");
    if (it != request.end() && it->is_object()) {
        ExportOverride o{jsonText(*it, "reason"), jsonText(*it, "user"), jsonText(*it, "ts")};
        if (!o.reason.empty()) r.override = std::move(o);
    }
    return r;
}

json exportOutcomeJson(const ExportOutcome& o) {
    json slots = json::array();
    for (const auto& s : o.documentSlots)
        slots.push_back(json{{"subfolder", s.subfolder}, {"required", s.required}, {"filled", s.filled}});
    const json calcSkipped = {{"elements", o.calcSkipped.elements},
                              {"heldBy", o.calcSkipped.heldBy},
                              {"layers", o.calcSkipped.layers},
                              {"offline", o.calcSkipped.offline},
                              {"other", o.calcSkipped.other}};
    json out = {{"deliverableZip", o.deliverableZip.string()},
                {"report", o.report.string()},
                {"archiveDir", o.archiveDir.string()},
                {"attachedDocuments", o.attachedDocuments},
                {"documentSlots", std::move(slots)},
                {"calcSkipped", calcSkipped}};
    if (!o.bilant.is_null()) out["bilant"] = o.bilant;
    if (!o.rosturi.empty()) out["rosturi"] = o.rosturi;
    if (o.gasite > 0) out["rosturiCifre"] = json{{"gasite", o.gasite}, {"inchise", o.inchise}};
    return out;
}

const char* exportErrorCode(std::uint16_t errorCode) {
    switch (errorCode) {
        case 7: return "E_INVALID";
        case 9: return "E_NOT_READY";
        case 10: return "E_BLOCKED";
        case 11: return "E_CANCELLED";
        case 23: return "E_DOCUMENT_MISSING";
        case 24: return "E_DUPLICATE_VALUE";
        default: return "E_EXPORT_FAILED";
    }
}

}  // namespace QV::Addon::Svc
