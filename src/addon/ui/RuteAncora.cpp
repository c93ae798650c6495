// The compliance anchor's routes and the coverage routes' answers while no coverage analysis is
// wired into this build.

#include <string>

#include <nlohmann/json.hpp>

#include "addon/svc/ProjectService.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/ui/Replies.hpp"
#include "addon/ui/detail/Parametri.hpp"
#include "store/ProjectRecords.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;

json JsBridgeRouter::handleGetComplianceAnchor(const json&) {
    auto anchor = in_.project.loadComplianceAnchor();
    if (!anchor) return errorReply("E_READ_FAILED", anchor.error().message);
    json data = json{{"functiunePropusa", ""}, {"codZf", ""}, {"siruta", ""}};
    if (*anchor) {
        data["functiunePropusa"] = (*anchor)->functiunePropusa;
        data["codZf"] = (*anchor)->codZf;
        data["siruta"] = (*anchor)->siruta;
    }
    return okReply(std::move(data));
}

json JsBridgeRouter::handleSetComplianceAnchor(const json& request) {
    Core::Model::ComplianceAnchor anchor;
    anchor.functiunePropusa = detail::stringParam(request, "functiunePropusa");
    anchor.codZf = detail::stringParam(request, "codZf");
    anchor.siruta = detail::stringParam(request, "siruta");
    if (auto s = in_.project.saveComplianceAnchor(anchor); !s) return errorReply("E_WRITE_FAILED", s.error().message);
    return okReply(json{{"saved", true}});
}

// The coverage analysis belongs to the validation runs; until they wire it the routes answer as
// for a missing service.
json JsBridgeRouter::handleGetAcoperire(const json&) { return okReply(json{{"areAcoperire", false}}); }

json JsBridgeRouter::handleReparaAcoperirea(const json&) {
    return errorReply("E_NOT_READY", "coverage service not wired");
}

}  // namespace QV::Addon::Ui
