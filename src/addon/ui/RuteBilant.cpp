// The territorial balance route: the kept or freshly computed balance of the working store.

#include <nlohmann/json.hpp>

#include "addon/export/BilantPastrat.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/ui/Replies.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;

json JsBridgeRouter::handleGetBilantTeritorial(const json& request) {
    if (!in_.bilant) return errorReply("E_NOT_READY", "territorial balance service not wired");
    // Only the JSON value true asks for the kept answer; "true", 1 or a missing member do not.
    bool ultimul = false;
    if (request.is_object()) {
        auto it = request.find("ultimul");
        ultimul = it != request.end() && it->is_boolean() && it->get<bool>();
    }
    auto raspuns = in_.bilant->bilantTeritorial(ultimul);
    if (!raspuns) return errorReply("E_NOT_READY", raspuns.error().message);
    return okReply(std::move(*raspuns));
}

}  // namespace QV::Addon::Ui
