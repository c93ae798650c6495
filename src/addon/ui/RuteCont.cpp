// The GIS account routes: the sign-in state the token provider reports, a browser sign-in started
// on the page's request, and where the rendering and assistant keys come from. The keys go to the
// token provider, which keeps them in memory; they never travel to the page.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "addon/net/Autentificare.hpp"
#include "addon/net/CheiPlatforma.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/ui/Replies.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;

namespace {

json raspunsFaraCheieNimbara(std::int32_t cod) { return json{{"sursa", "niciuna"}, {"fel", ticketStateCode(cod)}}; }

}  // namespace

json JsBridgeRouter::handleGisAuthStatus(const json&) {
    const Core::GisApi::StareCont stare = tokenProvider().status();
    return okReply(json{{"signedIn", stare.signedIn}, {"account", stare.account}, {"detail", stare.detail}});
}

json JsBridgeRouter::handleGisSignIn(const json&) {
    Core::GisApi::ITokenProvider& furnizor = tokenProvider();
    std::string motiv = furnizor.unavailableReason();
    // The provider carries the sign-in on; the page hears of its end through "gisAuthChanged".
    if (motiv.empty()) motiv = furnizor.startSignIn();
    if (!motiv.empty()) return errorReply("E_AUTH_UNAVAILABLE", motiv);
    return okReply(json{{"started", true}});
}

json JsBridgeRouter::handleRandareCheieNimbara(const json&) {
    const Svc::CheieRandareCitita cheie = Svc::CitesteCheiaRandarii(
        [this] { return plansClient(); }, [this](const std::string& adresa) { return platformClient(adresa); });
    if (cheie.cod != 0 || cheie.cheie.empty()) return okReply(raspunsFaraCheieNimbara(cheie.cod));
    tokenProvider().puneCheiaRandarii(cheie.cheie);
    return okReply(json{{"sursa", "nimbara"}, {"fel", "ok"}, {"url", cheie.url}});
}

json JsBridgeRouter::handleAsistentCheieNimbara(const json&) {
    const Svc::CheieAsistentCitita cheie = Svc::CitesteCheiaAsistentului(
        [this] { return plansClient(); }, [this](const std::string& adresa) { return platformClient(adresa); });
    if (cheie.cod != 0 || cheie.cheie.empty()) {
        // A network failure leaves a key obtained earlier in place; any other failure forgets it.
        if (cheie.cod != StarePlatforma::kFaraConexiune) tokenProvider().puneCheiaAsistentului({}, {});
        return okReply(raspunsFaraCheieNimbara(cheie.cod));
    }
    tokenProvider().puneCheiaAsistentului(cheie.cheie, cheie.model);
    return okReply(json{{"sursa", "nimbara"}, {"fel", "ok"}, {"model", cheie.model}, {"baza", cheie.baza}});
}

}  // namespace QV::Addon::Ui
