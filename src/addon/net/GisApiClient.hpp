#pragma once
// The client of the maker's GIS web service (named Pelmar in texts): one HTTP request per
// operation over the add-on's transport, answered as a plain record. The client keeps no address
// and no token: each operation gets the service's base address and the bearer token. It never
// reads answer bodies; callers read the JSON or image bytes themselves.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "addon/net/Http.hpp"

namespace QV::Core::GisApi {

struct GisApiResult {
    bool ok = false;          // an answer with a status from 200 to 299
    std::int32_t status = 0;  // 0 when no answer came or nothing was sent
    std::string body;
    std::string error;        // empty when ok
    std::vector<Net::HttpHeader> headers;  // the answer headers the operation asked for
};

// Empty texts mean "not given".
struct ContextRequest {
    std::string siruta{};
    std::string extent{};    // "X-QV-Extent"
    std::string layers{};    // comma list, the "layers" query parameter
    std::string feature{};   // one feature: the request asks for it alone
    std::string features{};  // "X-QV-Features"; the request is then not made per SIRUTA
    std::string anchor{};    // "X-QV-Anchor"
    std::string etag{};      // "If-None-Match"
};

struct TerrainRequest {
    std::string extent{};
    std::int32_t marja = 0;  // metres around the box
    std::int32_t pas = 0;    // grid step, metres
};

struct OrthophotoRequest {
    std::string extent{};
    std::int32_t marja = 0;
    double pas = 0;  // pixel size, metres
};

using PerechiContext = std::vector<std::pair<std::string, std::string>>;

class IGisApiClient {
public:
    virtual ~IGisApiClient() = default;
    virtual GisApiResult search(const std::string& base, const std::string& token, const std::string& query) = 0;
    virtual GisApiResult parcel(const std::string& base, const std::string& token, const std::string& id) = 0;
    virtual GisApiResult bringParcel(const std::string& base, const std::string& token, const std::string& siruta,
                                     const std::string& cad) = 0;
    virtual GisApiResult parcelByRef(const std::string& base, const std::string& token, const std::string& siruta,
                                     const std::string& cad) = 0;
    virtual GisApiResult zone(const std::string& base, const std::string& token, const std::string& id) = 0;
    virtual GisApiResult context(const std::string& base, const std::string& token, const ContextRequest& request) = 0;
    virtual GisApiResult contextCount(const std::string& base, const std::string& token,
                                      const ContextRequest& request) = 0;
    virtual GisApiResult terrain(const std::string& base, const std::string& token, const TerrainRequest& request) = 0;
    virtual GisApiResult terrainCoverage(const std::string& base, const std::string& token,
                                         const TerrainRequest& request) = 0;
    virtual GisApiResult orthophoto(const std::string& base, const std::string& token,
                                    const OrthophotoRequest& request) = 0;
    virtual GisApiResult orthophotoCoverage(const std::string& base, const std::string& token,
                                            const OrthophotoRequest& request) = 0;
    virtual GisApiResult uatLimit(const std::string& base, const std::string& token, const std::string& siruta) = 0;
    virtual GisApiResult sendFeedback(const std::string& base, const std::string& token, const std::string& note,
                                      const PerechiContext& context) = 0;
};

// Built for one use. A missing base or token answers at once ("no dad-ivi endpoint configured",
// "not signed in (no dad-ivi token)") and sends nothing. A request body whose texts are not valid
// UTF-8 throws (nlohmann::json's type_error); the caller's boundary turns it into an error reply.
class HttpGisApiClient final : public IGisApiClient {
public:
    // `transport` must outlive the client; `machine` is the text by which the service knows this
    // computer ("X-QV-Machine"), empty when there is none.
    HttpGisApiClient(Net::IHttpClient& transport, std::string machine);

    GisApiResult search(const std::string& base, const std::string& token, const std::string& query) override;
    GisApiResult parcel(const std::string& base, const std::string& token, const std::string& id) override;
    GisApiResult bringParcel(const std::string& base, const std::string& token, const std::string& siruta,
                             const std::string& cad) override;
    GisApiResult parcelByRef(const std::string& base, const std::string& token, const std::string& siruta,
                             const std::string& cad) override;
    GisApiResult zone(const std::string& base, const std::string& token, const std::string& id) override;
    GisApiResult context(const std::string& base, const std::string& token, const ContextRequest& request) override;
    GisApiResult contextCount(const std::string& base, const std::string& token, const ContextRequest& request) override;
    GisApiResult terrain(const std::string& base, const std::string& token, const TerrainRequest& request) override;
    GisApiResult terrainCoverage(const std::string& base, const std::string& token,
                                 const TerrainRequest& request) override;
    GisApiResult orthophoto(const std::string& base, const std::string& token, const OrthophotoRequest& request) override;
    GisApiResult orthophotoCoverage(const std::string& base, const std::string& token,
                                    const OrthophotoRequest& request) override;
    GisApiResult uatLimit(const std::string& base, const std::string& token, const std::string& siruta) override;
    GisApiResult sendFeedback(const std::string& base, const std::string& token, const std::string& note,
                              const PerechiContext& context) override;

private:
    Net::IHttpClient& transport_;
    std::string machine_;
};

// The result of a transport answer: ok for 200-299 only; "http " and the status otherwise; the
// transport's text (else "transport failure") when no answer came.
GisApiResult GisApiResultDin(const Net::HttpResponse& response);

// The user's Romanian text for a failed result; empty for a successful one.
std::string MesajRetea(const GisApiResult& result);

// The bodies the client sends: compact JSON, keys in ascending order, UTF-8 unescaped.
std::string CerereAducereParcela(const std::string& siruta, const std::string& cad);
std::string CorpNota(const std::string& note, const PerechiContext& context);

// "0.2", "0.25", "0.5" or "1": the first step within 0.001 of `pas`, else "0.2".
std::string TextPasOrtofoto(double pas);

}  // namespace QV::Core::GisApi
