#include "addon/app/EndpointConfig.hpp"

#include <string_view>

#include "core/Setari.hpp"


namespace QV::Addon {

namespace {

constexpr std::string_view kRacHost = "https://rac.pelmar.ro";

std::string adresa(std::string_view implicit, std::string_view variabila, const CititorMediu& citeste) {
    if (!citeste) return std::string(implicit);
    auto v = citeste(variabila);
    if (!v || v->empty()) return std::string(implicit);
    return *v;
}

}  // namespace

EndpointConfig EndpointConfigImplicit() {
    const std::string rac(kRacHost);
    EndpointConfig c;
    c.feedbackAddress = rac + "/api/rac/feedback";
    c.tipologie = rac + "/api/regulament/utr/tipologie";
    c.lint = rac + "/api/regulament/utr/lint";
    c.schita = rac + "/api/schita";
    c.utrLookup = rac + "/api/parcel/urbanism";
    c.utrArea = rac + "/api/utr/intersect";
    c.utrLista = rac + "/api/utr/lista";
    c.gisApiBase = Setari::kGisApiImplicit;
    c.connectPage = Setari::kPaginaConectareImplicita;
    c.planuriBase = c.gisApiBase;
    return c;
}

EndpointConfig CitesteEndpointurile(const CititorMediu& citeste) {
    EndpointConfig c = EndpointConfigImplicit();
    c.feedbackAddress = adresa(c.feedbackAddress, "QUORVIA__RAC_FEEDBACK_ENDPOINT", citeste);
    if (citeste) {
        if (auto token = citeste("QUORVIA__RAC_FEEDBACK_TOKEN")) c.feedbackToken = *token;
    }
    c.tipologie = adresa(c.tipologie, "QUORVIA__RAC_TIPOLOGIE_ENDPOINT", citeste);
    c.lint = adresa(c.lint, "QUORVIA__RAC_LINT_ENDPOINT", citeste);
    c.utrLookup = adresa(c.utrLookup, "QUORVIA__RAC_UTRLOOKUP_ENDPOINT", citeste);
    c.schita = adresa(c.schita, "QUORVIA__RAC_SCHITA_ENDPOINT", citeste);
    c.utrArea = adresa(c.utrArea, "QUORVIA__RAC_UTRAREA_ENDPOINT", citeste);
    c.utrLista = adresa(c.utrLista, "QUORVIA__RAC_UTRLISTA_ENDPOINT", citeste);
    const Setari::AdreseWeb web = Setari::CitesteAdreseWeb();
    c.gisApiBase = web.gisApi;
    c.connectPage = web.paginaConectare;
    c.planuriBase = web.planuri;
    return c;
}

}  // namespace QV::Addon
