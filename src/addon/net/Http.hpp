#pragma once
// The add-on's HTTP transport as its web clients see it: one request in, one response out. The
// transport itself (time-outs, https rules) comes with the web clients; this is its interface.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace QV::Core::Net {

struct HttpHeader {
    std::string name;
    std::string value;
    friend bool operator==(const HttpHeader&, const HttpHeader&) = default;
};

struct HttpResponse {
    bool transportOk = false;  // false: no answer at all (no connection, time-out …)
    std::int32_t status = 0;
    std::string body;
    std::string error;         // the transport's text when transportOk is false
};

class IHttpClient {
public:
    virtual ~IHttpClient() = default;
    virtual HttpResponse request(std::string_view method, std::string_view url, const std::vector<HttpHeader>& headers,
                                 std::string_view body) = 0;
};

// The user's Romanian text for a failed GIS-service answer, by its status.
std::string MesajRetea(const HttpResponse& response);

}  // namespace QV::Core::Net

namespace QV::Core::Update {

// The notice of an upgrade-required answer: the body's "ultima" and "minima" versions (the later
// one that parses is offered) and the add-on's own version.
std::string MesajVersiuneNoua(std::string_view versiuneCurenta, std::string_view corp);

}  // namespace QV::Core::Update
