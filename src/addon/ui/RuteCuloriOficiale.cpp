// The official colours route: reads, puts or removes the add-on's pen set with the official zone
// colours and the plan view that shows it.

#include <string>

#include <nlohmann/json.hpp>

#include "acbridge/common/IAcHost.hpp"
#include "addon/net/SetPublicare.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/ui/Replies.hpp"
#include "addon/ui/detail/Parametri.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;

json JsBridgeRouter::handleCuloriOficiale(const json& request) {
    using Ce = AcBridge::IAcHost::CeCuloriOficiale;
    const std::string ce = detail::stringParam(request, "ce");
    Ce mod = Ce::Citeste;
    if (ce == "pune") mod = Ce::Pune;
    else if (ce == "scoate") mod = Ce::Scoate;
    else if (!ce.empty() && ce != "citeste") return errorReply("E_INVALID", "ce: citeste, pune sau scoate");
    const auto stare = in_.host.culoriOficiale(mod, Svc::NumeSetPublicare());
    if (!stare) return teamworkOrErrorReply("E_CULORI", stare.error());
    return okReply(Svc::StareSetPublicare(*stare));
}

}  // namespace QV::Addon::Ui
