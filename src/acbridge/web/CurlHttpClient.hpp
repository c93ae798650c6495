#pragma once
// The HTTP transport over libcurl. Every call blocks its caller until the answer is read, the
// request fails or the caller's cancel flag turns true; failures are answered, never thrown.
//
// All instances share one process-wide state (created on first use, never torn down): a share of
// DNS answers and TLS sessions and a pool of idle connection caches, so an instance is free to
// create. Plain HTTP goes only to this machine or a private IPv4 network; TLS is always verified.
// Redirects are followed (at most 10 hops), each through the same rule and never from https to
// http; Authorization, Proxy-Authorization, Cookie and the identity headers ("X-QV-…") go to the
// first origin (scheme, host and port) only, and a redirect that would carry a body to another
// origin is not followed ("winhttp_receive_failed").
//
// Error texts: "crack_url_failed", "non_https_url", "bad_header" (a header holding CR, LF or NUL,
// or a name that is empty or holds a colon; nothing is sent), "winhttp_open_failed",
// "winhttp_connect_failed", "winhttp_openrequest_failed", "winhttp_send_failed" (no connection:
// name, connect or TLS failure), "winhttp_receive_failed" (no answer, time-out, a redirect that
// cannot be followed), "winhttp_query_data_failed" (the body stalled), "winhttp_read_failed"
// (the body broke off), "oprit" (cancelled, or the download sink answered false).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "addon/net/Http.hpp"

namespace QV::AcBridge {

// An answer's head as libcurl hands it over, one line at a time with its line end: a status line
// ("HTTP/...") starts a new answer (after a 1xx or a redirect's), a blank line ends the head, and
// any other line with a colon is a header, its value trimmed and read as UTF-8 (as Latin-1 when it
// is not valid UTF-8). Lines without a colon are skipped.
struct CapRaspunsHttp {
    int status = 0;        // of the last status line; 0 when it held no code
    bool complet = false;  // the head of a final (non-1xx) answer has ended (stays set)
    std::vector<std::pair<std::string, std::string>> antete;  // of the last answer, in order
};
void CitesteLinieAntet(CapRaspunsHttp& cap, std::string_view linie);

class CurlHttpClient final : public Core::Net::IHttpClient {
public:
    struct Optiuni {
        // A PEM file of further certificate authorities trusted beside the system's; empty: none.
        std::string fisierCa;
    };

    // The further CA file comes from the settings file.
    CurlHttpClient();
    explicit CurlHttpClient(Optiuni optiuni);

    Core::Net::HttpResponse request(const std::string& method, const std::string& url,
                                    const std::vector<Core::Net::HttpHeader>& headers, const std::string& body) override;
    Core::Net::HttpResponse requestWithHeaders(const std::string& method, const std::string& url,
                                               const std::vector<Core::Net::HttpHeader>& headers,
                                               const std::string& body, const std::vector<std::string>& wanted) override;
    Core::Net::HttpResponse requestCancellable(const std::string& method, const std::string& url,
                                               const std::vector<Core::Net::HttpHeader>& headers,
                                               const std::string& body, const std::vector<std::string>& wanted,
                                               const std::atomic<bool>* cancel) override;
    Core::Net::HttpResponse requestCancellableWithTimeout(const std::string& method, const std::string& url,
                                                          const std::vector<Core::Net::HttpHeader>& headers,
                                                          const std::string& body, const std::vector<std::string>& wanted,
                                                          const std::atomic<bool>* cancel, int timeoutSeconds) override;
    Core::Net::HttpResponse requestWithTimeout(const std::string& method, const std::string& url,
                                               const std::vector<Core::Net::HttpHeader>& headers,
                                               const std::string& body, int timeoutSeconds) override;
    Core::Net::HttpResponse download(const std::string& url, const std::vector<Core::Net::HttpHeader>& headers,
                                     const Core::Net::HttpDownloadSink& sink) override;

    // The scheme rule alone, connecting nowhere: "" when the URL may be requested, else
    // "crack_url_failed" or "non_https_url". Plain http passes only when written "http://" and
    // both this rule's host reading and libcurl's own URL parser name the same local host.
    static std::string verificaAdresa(const std::string& url);

    // True in builds made with tests: every connection to an address outside loopback is refused,
    // so no test can reach a real service.
    static bool doarLoopback();

private:
    Core::Net::HttpResponse perform(const std::string& method, const std::string& url,
                                    const std::vector<Core::Net::HttpHeader>& headers, const std::string& body,
                                    const std::vector<std::string>* wanted, const Core::Net::HttpDownloadSink* sink,
                                    const std::atomic<bool>* cancel, int timeoutSeconds);

    Optiuni optiuni_;
};

}  // namespace QV::AcBridge
