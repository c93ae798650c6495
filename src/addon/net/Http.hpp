#pragma once
// The one HTTP transport every web client of the add-on talks through. Decorators (identity
// headers, a slowed download) and substitutes implement the same interface, so callers depend on
// it alone. Calls are synchronous; failures come back as values, never as exceptions.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace QV::Core::Net {

struct HttpHeader {
    std::string name;
    std::string value;
    friend bool operator==(const HttpHeader&, const HttpHeader&) = default;
};

// A failed response is always: ok false, status 0, body empty, error set, headers empty.
struct HttpResponse {
    bool ok = false;          // an answer arrived and its body was read (or streamed) to the end
    std::int32_t status = 0;  // 0 when the call failed
    std::string body;         // empty when a 2xx body went to a download sink
    std::string error;        // the transport's fixed text when ok is false
    std::vector<HttpHeader> headers;  // the wanted response headers that came, in the order asked
};

// Receives a downloaded 2xx body piece by piece; answering false stops the download ("oprit").
// An empty callback counts as no sink.
struct HttpDownloadSink {
    std::function<bool(const std::uint8_t* bytes, std::size_t count)> onChunk;
};

// `wanted`: names of response headers to return (matched without regard to case, returned under
// the caller's spelling). `cancel`: the caller's flag, null when the call cannot be cancelled; the
// transport only reads it. `timeoutSeconds` <= 0 keeps the transport's own time-outs.
class IHttpClient {
public:
    virtual ~IHttpClient() = default;

    virtual HttpResponse request(const std::string& method, const std::string& url, const std::vector<HttpHeader>& headers,
                                 const std::string& body) = 0;
    // Defaults: ignore `wanted`, then `cancel`, then the time-out, ending in `request`.
    virtual HttpResponse requestWithHeaders(const std::string& method, const std::string& url,
                                            const std::vector<HttpHeader>& headers, const std::string& body,
                                            const std::vector<std::string>& wanted);
    virtual HttpResponse requestCancellable(const std::string& method, const std::string& url,
                                            const std::vector<HttpHeader>& headers, const std::string& body,
                                            const std::vector<std::string>& wanted, const std::atomic<bool>* cancel);
    virtual HttpResponse requestCancellableWithTimeout(const std::string& method, const std::string& url,
                                                       const std::vector<HttpHeader>& headers, const std::string& body,
                                                       const std::vector<std::string>& wanted,
                                                       const std::atomic<bool>* cancel, int timeoutSeconds);
    virtual HttpResponse requestWithTimeout(const std::string& method, const std::string& url,
                                            const std::vector<HttpHeader>& headers, const std::string& body,
                                            int timeoutSeconds);
    // Default: a GET through `request`; a 2xx body goes to the sink in one piece (also when empty)
    // and leaves `body` empty; any other answer comes back unchanged, body included.
    virtual HttpResponse download(const std::string& url, const std::vector<HttpHeader>& headers,
                                  const HttpDownloadSink& sink);
};

// The defaults live here, inline, so that a transport outside the add-on library needs no link to it.
inline HttpResponse IHttpClient::requestWithHeaders(const std::string& method, const std::string& url,
                                             const std::vector<HttpHeader>& headers, const std::string& body,
                                             const std::vector<std::string>&) {
    return request(method, url, headers, body);
}

inline HttpResponse IHttpClient::requestCancellable(const std::string& method, const std::string& url,
                                             const std::vector<HttpHeader>& headers, const std::string& body,
                                             const std::vector<std::string>& wanted, const std::atomic<bool>*) {
    return requestWithHeaders(method, url, headers, body, wanted);
}

inline HttpResponse IHttpClient::requestCancellableWithTimeout(const std::string& method, const std::string& url,
                                                        const std::vector<HttpHeader>& headers, const std::string& body,
                                                        const std::vector<std::string>& wanted,
                                                        const std::atomic<bool>* cancel, int) {
    return requestCancellable(method, url, headers, body, wanted, cancel);
}

inline HttpResponse IHttpClient::requestWithTimeout(const std::string& method, const std::string& url,
                                             const std::vector<HttpHeader>& headers, const std::string& body, int) {
    return request(method, url, headers, body);
}

inline HttpResponse IHttpClient::download(const std::string& url, const std::vector<HttpHeader>& headers,
                                   const HttpDownloadSink& sink) {
    HttpResponse r = request("GET", url, headers, std::string());
    if (!r.ok || r.status < 200 || r.status > 299) return r;
    if (sink.onChunk) {
        const bool more = sink.onChunk(reinterpret_cast<const std::uint8_t*>(r.body.data()), r.body.size());
        r.body.clear();
        if (!more) {
            r.ok = false;
            r.status = 0;
            r.error = "oprit";
        }
    }
    return r;
}

// The user's Romanian text for a failed GIS-service answer, by its status.
std::string MesajRetea(const HttpResponse& response);

}  // namespace QV::Core::Net

namespace QV::Core::Update {

// The notice of an upgrade-required answer: the body's "ultima" and "minima" versions (the later
// one that parses is offered) and the add-on's own version.
std::string MesajVersiuneNoua(std::string_view versiuneCurenta, std::string_view corp);

}  // namespace QV::Core::Update
