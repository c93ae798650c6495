#include "addon/net/GisApiClient.hpp"

#include <array>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/Digest.hpp"

namespace QV::Core::GisApi {

namespace {

using nlohmann::json;

GisApiResult refuzGis(std::string error) {
    GisApiResult r;
    r.error = std::move(error);
    return r;
}

// The configuration check every operation makes first; empty when the call may go on.
std::string lipsaGis(const std::string& base, const std::string& token) {
    if (base.empty()) return "no dad-ivi endpoint configured";
    if (token.empty()) return "not signed in (no dad-ivi token)";
    return {};
}

std::vector<Net::HttpHeader> anteteJsonGis(const std::string& token, const std::string& machine) {
    std::vector<Net::HttpHeader> h = {{"Authorization", "Bearer " + token}, {"Accept", "application/json"}};
    if (!machine.empty()) h.push_back({"X-QV-Machine", machine});
    return h;
}

void adaugaAntetGis(std::vector<Net::HttpHeader>& h, const char* name, const std::string& value) {
    if (!value.empty()) h.push_back({name, value});
}

std::string adresaContextGis(const std::string& base, const ContextRequest& r, bool count) {
    std::string url;
    if (!r.feature.empty()) {
        url = base + "/context?feature=" + Net::percentEncode(r.feature);
    } else if (!r.siruta.empty() && r.features.empty()) {
        url = base + "/context?siruta=" + Net::percentEncode(r.siruta);
        if (!r.layers.empty()) url += "&layers=" + Net::percentEncode(r.layers);
    } else {
        url = base + "/context";
        if (!r.layers.empty()) url += "?layers=" + Net::percentEncode(r.layers);
    }
    url += url.find('?') != std::string::npos ? "&precision=4" : "?precision=4";
    if (count) url += "&count=1";
    return url;
}

std::vector<Net::HttpHeader> anteteContextGis(const std::string& token, const std::string& machine, const ContextRequest& r) {
    std::vector<Net::HttpHeader> h = anteteJsonGis(token, machine);
    adaugaAntetGis(h, "X-QV-Extent", r.extent);
    adaugaAntetGis(h, "X-QV-Features", r.features);
    adaugaAntetGis(h, "If-None-Match", r.etag);
    adaugaAntetGis(h, "X-QV-Anchor", r.anchor);
    return h;
}

std::vector<Net::HttpHeader> anteteTerenGis(const std::string& token, const std::string& machine, const TerrainRequest& r) {
    std::vector<Net::HttpHeader> h = anteteJsonGis(token, machine);
    adaugaAntetGis(h, "X-QV-Extent", r.extent);
    return h;
}

std::vector<Net::HttpHeader> anteteImagineGis(const std::string& token, const std::string& machine,
                                        const OrthophotoRequest& r) {
    std::vector<Net::HttpHeader> h = {
        {"Authorization", "Bearer " + token}, {"Accept", "image/jpeg, image/png"}, {"Cache-Control", "no-cache"}};
    adaugaAntetGis(h, "X-QV-Machine", machine);
    adaugaAntetGis(h, "X-QV-Extent", r.extent);
    return h;
}

const std::vector<std::string>& anteteCeruteImagineGis() {
    static const std::vector<std::string> k = {"X-QV-Extent", "X-QV-Pixeli", "X-QV-Acoperire-Pct", "X-QV-Loturi",
                                               "X-QV-Loturi-Necitite"};
    return k;
}

std::string_view faraAlbeNotaGis(std::string_view s) {
    constexpr std::string_view albe = " \t\r\n";
    const std::size_t a = s.find_first_not_of(albe);
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(albe) - a + 1);
}

}  // namespace

HttpGisApiClient::HttpGisApiClient(Net::IHttpClient& transport, std::string machine)
    : transport_(transport), machine_(std::move(machine)) {}

GisApiResult GisApiResultDin(const Net::HttpResponse& response) {
    GisApiResult r;
    r.status = response.status;
    r.body = response.body;
    r.headers = response.headers;
    if (response.ok) {
        r.ok = static_cast<std::uint32_t>(response.status - 200) <= 99u;
        if (!r.ok) r.error = "http " + std::to_string(response.status);
    } else {
        r.error = response.error.empty() ? std::string("transport failure") : response.error;
    }
    return r;
}

std::string MesajRetea(const GisApiResult& r) {
    if (r.ok) return {};
    const std::int32_t s = r.status;
    if (s == 0) return "Nu ajung la server. Verifică legătura la internet și mai încearcă.";
    if (s >= 500) return "Serverul nu răspunde acum. Mai încearcă peste un minut.";
    if (s == 429) return "Prea multe cereri deodată. Așteaptă un minut și mai încearcă.";
    if (s == 404) return "Nu am găsit ce am cerut pe server. Dacă se repetă, spune-ne.";
    if (s < 400) return "Serverul a răspuns neașteptat (cod " + std::to_string(s) + "). Dacă se repetă, spune-ne.";
    return "Serverul a refuzat cererea (cod " + std::to_string(s) + "). Dacă se repetă, spune-ne.";
}

std::string CerereAducereParcela(const std::string& siruta, const std::string& cad) {
    return json{{"cad", cad}, {"siruta", siruta}}.dump();
}

std::string CorpNota(const std::string& note, const PerechiContext& context) {
    json ctx = json::object();
    for (const auto& [k, v] : context)
        if (!k.empty() && !v.empty()) ctx[k] = v;
    json body{{"note", note}};
    if (!ctx.empty()) body["context"] = std::move(ctx);
    return body.dump();
}

std::string TextPasOrtofoto(double pas) {
    constexpr std::array<std::pair<double, const char*>, 4> trepte = {
        {{0.2, "0.2"}, {0.25, "0.25"}, {0.5, "0.5"}, {1.0, "1"}}};
    for (const auto& [valoare, text] : trepte)
        if (std::fabs(pas - valoare) < 0.001) return text;
    return "0.2";
}

GisApiResult HttpGisApiClient::search(const std::string& base, const std::string& token, const std::string& query) {
    if (auto e = lipsaGis(base, token); !e.empty()) return refuzGis(std::move(e));
    return GisApiResultDin(transport_.request(
        "GET", base + "/search?q=" + Net::percentEncode(query) + "&limit=50", anteteJsonGis(token, machine_), ""));
}

GisApiResult HttpGisApiClient::parcel(const std::string& base, const std::string& token, const std::string& id) {
    if (auto e = lipsaGis(base, token); !e.empty()) return refuzGis(std::move(e));
    return GisApiResultDin(transport_.request("GET", base + "/parcela/" + Net::percentEncode(id), anteteJsonGis(token, machine_), ""));
}

GisApiResult HttpGisApiClient::bringParcel(const std::string& base, const std::string& token, const std::string& siruta,
                                           const std::string& cad) {
    if (auto e = lipsaGis(base, token); !e.empty()) return refuzGis(std::move(e));
    std::vector<Net::HttpHeader> h = anteteJsonGis(token, machine_);
    h.push_back({"Content-Type", "application/json"});
    return GisApiResultDin(transport_.request("POST", base + "/parcela/adu", h, CerereAducereParcela(siruta, cad)));
}

GisApiResult HttpGisApiClient::parcelByRef(const std::string& base, const std::string& token, const std::string& siruta,
                                           const std::string& cad) {
    if (auto e = lipsaGis(base, token); !e.empty()) return refuzGis(std::move(e));
    const std::string url = base + "/parcela/by-ref?siruta=" + Net::percentEncode(siruta) + "&cad=" + Net::percentEncode(cad) +
                            "&layerId=TERENURI_ACTIVE";
    return GisApiResultDin(transport_.request("GET", url, anteteJsonGis(token, machine_), ""));
}

GisApiResult HttpGisApiClient::zone(const std::string& base, const std::string& token, const std::string& id) {
    if (auto e = lipsaGis(base, token); !e.empty()) return refuzGis(std::move(e));
    return GisApiResultDin(transport_.request("GET", base + "/zona/" + Net::percentEncode(id), anteteJsonGis(token, machine_), ""));
}

GisApiResult HttpGisApiClient::context(const std::string& base, const std::string& token, const ContextRequest& request) {
    if (auto e = lipsaGis(base, token); !e.empty()) return refuzGis(std::move(e));
    return GisApiResultDin(transport_.requestWithHeaders("GET", adresaContextGis(base, request, false),
                                                         anteteContextGis(token, machine_, request), "",
                                                         {"ETag", "Cache-Control"}));
}

GisApiResult HttpGisApiClient::contextCount(const std::string& base, const std::string& token,
                                            const ContextRequest& request) {
    if (auto e = lipsaGis(base, token); !e.empty()) return refuzGis(std::move(e));
    return GisApiResultDin(
        transport_.request("GET", adresaContextGis(base, request, true), anteteContextGis(token, machine_, request), ""));
}

GisApiResult HttpGisApiClient::terrain(const std::string& base, const std::string& token, const TerrainRequest& request) {
    if (auto e = lipsaGis(base, token); !e.empty()) return refuzGis(std::move(e));
    const std::string url =
        base + "/teren?marja=" + std::to_string(request.marja) + "&pas=" + std::to_string(request.pas);
    return GisApiResultDin(transport_.request("GET", url, anteteTerenGis(token, machine_, request), ""));
}

GisApiResult HttpGisApiClient::terrainCoverage(const std::string& base, const std::string& token,
                                               const TerrainRequest& request) {
    if (auto e = lipsaGis(base, token); !e.empty()) return refuzGis(std::move(e));
    const std::string url =
        base + "/teren/acoperire?marja=" + std::to_string(request.marja) + "&pas=" + std::to_string(request.pas);
    return GisApiResultDin(transport_.request("GET", url, anteteTerenGis(token, machine_, request), ""));
}

GisApiResult HttpGisApiClient::orthophoto(const std::string& base, const std::string& token,
                                          const OrthophotoRequest& request) {
    if (auto e = lipsaGis(base, token); !e.empty()) return refuzGis(std::move(e));
    const std::string url =
        base + "/orto?marja=" + std::to_string(request.marja) + "&pas=" + TextPasOrtofoto(request.pas);
    return GisApiResultDin(
        transport_.requestWithHeaders("GET", url, anteteImagineGis(token, machine_, request), "", anteteCeruteImagineGis()));
}

GisApiResult HttpGisApiClient::orthophotoCoverage(const std::string& base, const std::string& token,
                                                  const OrthophotoRequest& request) {
    if (auto e = lipsaGis(base, token); !e.empty()) return refuzGis(std::move(e));
    const std::string url =
        base + "/orto/acoperire?marja=" + std::to_string(request.marja) + "&pas=" + TextPasOrtofoto(request.pas);
    return GisApiResultDin(
        transport_.requestWithHeaders("GET", url, anteteImagineGis(token, machine_, request), "", anteteCeruteImagineGis()));
}

GisApiResult HttpGisApiClient::uatLimit(const std::string& base, const std::string& token, const std::string& siruta) {
    if (auto e = lipsaGis(base, token); !e.empty()) return refuzGis(std::move(e));
    return GisApiResultDin(
        transport_.request("GET", base + "/uat/" + Net::percentEncode(siruta) + "/limit", anteteJsonGis(token, machine_), ""));
}

GisApiResult HttpGisApiClient::sendFeedback(const std::string& base, const std::string& token, const std::string& note,
                                            const PerechiContext& context) {
    if (auto e = lipsaGis(base, token); !e.empty()) return refuzGis(std::move(e));
    const std::string_view nota = faraAlbeNotaGis(note);
    if (nota.empty()) return refuzGis("empty note");
    std::vector<Net::HttpHeader> h = anteteJsonGis(token, machine_);
    h.push_back({"Content-Type", "application/json"});
    return GisApiResultDin(transport_.request("POST", base + "/feedback", h, CorpNota(std::string(nota), context)));
}

}  // namespace QV::Core::GisApi
