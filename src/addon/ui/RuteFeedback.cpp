// The user's report of a problem, sent to the maker's GIS web service with the versions of the
// add-on and the host and the facts the reporting window chose to attach.

#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "acbridge/common/IAcHost.hpp"
#include "addon/net/Autentificare.hpp"
#include "addon/net/GisApiClient.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/ui/Replies.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;

namespace {

constexpr std::string_view kFeedbackAlbe = " \t\r\n";

std::string notaRaportului(const json& request) {
    if (!request.is_object()) return {};
    const auto it = request.find("note");
    return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The facts the window attached: texts as they are, numbers in decimal; anything else is left out.
void perechiDinContext(const json& request, Core::GisApi::PerechiContext& perechi) {
    if (!request.is_object()) return;
    const auto it = request.find("context");
    if (it == request.end() || !it->is_object()) return;
    for (const auto& [cheie, valoare] : it->items()) {
        if (valoare.is_string())
            perechi.emplace_back(cheie, valoare.get<std::string>());
        else if (valoare.is_number())
            perechi.emplace_back(cheie, valoare.dump());
    }
}

}  // namespace

json JsBridgeRouter::handleSendUxFeedback(const json& request) {
    const std::string nota = notaRaportului(request);
    // A note of blanks only is as empty as none: the service would refuse it unsent.
    if (nota.find_first_not_of(kFeedbackAlbe) == std::string::npos)
        return errorReply("E_INVALID", "scrie ce nu merge inainte sa trimiți");

    Core::GisApi::PerechiContext perechi = {
        {"versiune add-on", std::string(kVersiuneAddOn)},
        {"versiune Archicad", std::to_string(in_.host.hostInfo().mainVersion)},
        {"sistem", "Windows"},
    };
    perechiDinContext(request, perechi);

    const std::unique_ptr<Core::GisApi::IGisApiClient> client = gisClient();
    if (!client) {
        Core::Net::HttpResponse fara;
        fara.error = "no HTTP transport";
        return gisApiErrorReply(fara, false);
    }
    const Core::GisApi::GisApiResult r =
        client->sendFeedback(in_.gisApiBase, tokenProvider().accessToken(), nota, perechi);
    if (r.ok) return okReply(json{{"sent", true}});
    // The reply mapper reads a transport answer: one came exactly when a status did.
    Core::Net::HttpResponse raspuns;
    raspuns.ok = r.status != 0;
    raspuns.status = r.status;
    raspuns.body = r.body;
    raspuns.error = r.error;
    return gisApiErrorReply(raspuns, false);
}

}  // namespace QV::Addon::Ui
