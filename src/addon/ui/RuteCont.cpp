// The GIS account routes: the sign-in state the token provider reports, and a browser sign-in
// started on the page's request.

#include <nlohmann/json.hpp>

#include "addon/net/Autentificare.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/ui/Replies.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;

namespace {

// A router built without a provider answers as the provider of builds without sign-in does.
Core::GisApi::ITokenProvider& furnizorulRuterului(Core::GisApi::ITokenProvider* tokens) {
    static Core::GisApi::NullTokenProvider fara;
    return tokens ? *tokens : fara;
}

}  // namespace

json JsBridgeRouter::handleGisAuthStatus(const json&) {
    const Core::GisApi::StareCont stare = furnizorulRuterului(in_.tokens).status();
    return okReply(json{{"signedIn", stare.signedIn}, {"account", stare.account}, {"detail", stare.detail}});
}

json JsBridgeRouter::handleGisSignIn(const json&) {
    Core::GisApi::ITokenProvider& furnizor = furnizorulRuterului(in_.tokens);
    std::string motiv = furnizor.unavailableReason();
    // The provider carries the sign-in on; the page hears of its end through "gisAuthChanged".
    if (motiv.empty()) motiv = furnizor.startSignIn();
    if (!motiv.empty()) return errorReply("E_AUTH_UNAVAILABLE", motiv);
    return okReply(json{{"started", true}});
}

}  // namespace QV::Addon::Ui
