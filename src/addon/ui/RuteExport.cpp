// The export routes: the hand-in deliverable into a folder the page names, and the selected
// features (or the whole plan) to one file in a folder the user picks.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/IAcHost.hpp"
#include "acbridge/common/WideText.hpp"
#include "addon/export/ExportService.hpp"
#include "addon/features/FeatureService.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/ui/PachetFixat.hpp"
#include "addon/ui/Replies.hpp"
#include "addon/ui/detail/Parametri.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;

namespace {

std::filesystem::path caleExportDinUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// A text member that may be left out: its value, the default when missing, nothing when it is
// there but no text.
std::optional<std::string> textExportSauImplicit(const json& request, std::string_view key, const char* implicit) {
    const json* m = detail::member(request, key);
    if (!m) return std::string(implicit);
    if (!m->is_string()) return std::nullopt;
    return m->get<std::string>();
}

}  // namespace

json JsBridgeRouter::handleExportPackage(const json& request) {
    json identity = rulepackIdentity();
    auto withIdentity = [&identity](json reply) {
        reply["data"] = identity;
        return reply;
    };
    const Svc::ExportRequest parsed = Svc::parseExportRequest(request);
    if (parsed.outputDir.empty()) return withIdentity(errorReply("E_INVALID", "outputDir is required"));
    if (!in_.exportService) return withIdentity(errorReply("E_NOT_READY", "export service not wired"));
    auto outcome = in_.exportService->exportDeliverable(caleExportDinUtf8(parsed.outputDir),
                                                        parsed.override ? &*parsed.override : nullptr, {});
    if (!outcome)
        return withIdentity(errorReplyFrom(Svc::exportErrorCode(outcome.error().codeNumber()), outcome.error()));
    identity["export"] = Svc::exportOutcomeJson(*outcome);
    return okReply(std::move(identity));
}

json JsBridgeRouter::handleExportSelection(const json& request) {
    const auto format = textExportSauImplicit(request, "format", "gpkg");
    if (!format || (*format != "dxf" && *format != "gpkg"))
        return errorReply("E_INVALID", "format must be dxf or gpkg");
    const auto scope = textExportSauImplicit(request, "scope", "selection");
    if (!scope || (*scope != "selection" && *scope != "all"))
        return errorReply("E_INVALID", "scope must be selection or all");
    if (!in_.exportService) return errorReply("E_NOT_READY", "export service not wired");
    const bool all = *scope == "all";

    std::vector<Svc::ExportService::SelectionItem> items;
    if (!all) {
        auto selection = in_.host.currentSelection();
        if (!selection) return errorReply("E_NOT_READY", selection.error().message);
        for (const auto& f : in_.features.zoneCodesByElement(*selection, nullptr, true))
            items.push_back({f.featureUuid, f.layer});
        if (items.empty()) return errorReply("E_NO_SELECTION", "nothing exportable is selected");
    }
    // A project without a pinned pack gets one that carries the template; best effort.
    if (*format == "gpkg") (void)ensureRulepackPinned(in_.host, in_.project);

    auto folder = in_.host.browseForOutputFolder();
    if (!folder)
        return errorReply(folder.error().codeNumber() == 11 ? "E_CANCELLED" : "E_EXPORT_FAILED",
                          folder.error().message);
    auto written = in_.exportService->exportSelection(
        caleExportDinUtf8(AcBridge::Utf8DinWide(*folder)), items, *format,
        all ? Svc::ExportService::SelectionScope::All : Svc::ExportService::SelectionScope::Selection, {});
    if (!written) {
        const auto code = written.error().codeNumber();
        return errorReply(code == 7 ? "E_NO_SELECTION" : Svc::exportErrorCode(code), written.error().message);
    }
    return okReply(json{{"path", written->path.string()},
                        {"features", written->features},
                        {"format", *format},
                        {"scope", *scope}});
}

}  // namespace QV::Addon::Ui
