#pragma once
// The HTTP client that tells the web services who is asking: the add-on's version, the platform,
// the host's main version and, for the second brand, the product. It adds each identity header the
// caller did not set itself and hands the request to the inner client.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "addon/net/Http.hpp"

namespace QV::Core::GisApi {

// "X-QV-Version" and "X-QV-Platform" when not empty, "X-QV-Archicad" when the main version is
// above 0, "X-QV-Product" "vinzo" for brand 1 only.
std::vector<Net::HttpHeader> IdentityHeaders(std::string_view version, std::string_view platform,
                                            std::int32_t archicadMainVersion, std::uint8_t brand);

// The platform word the services expect.
std::string_view PlatformName();

namespace HttpHeaders {
// True when a header of the list has the name, ASCII letters compared without case.
bool contains(const std::vector<Net::HttpHeader>& headers, std::string_view name);
}  // namespace HttpHeaders

// Every operation passes on to the same operation of the inner client with the merged headers,
// so a cancel flag, a time-out and a download sink reach the real transport.
class IdentityHttpClient final : public Net::IHttpClient {
public:
    using HeaderProvider = std::function<std::vector<Net::HttpHeader>()>;

    // `inner` must outlive this client; the provider is asked once per request, never cached.
    IdentityHttpClient(Net::IHttpClient& inner, HeaderProvider headers);

    // The caller's headers in order, then each identity header whose name is not there yet.
    std::vector<Net::HttpHeader> mergeHeaders(const std::vector<Net::HttpHeader>& headers) const;

    Net::HttpResponse request(const std::string& method, const std::string& url,
                              const std::vector<Net::HttpHeader>& headers, const std::string& body) override;
    Net::HttpResponse requestWithHeaders(const std::string& method, const std::string& url,
                                         const std::vector<Net::HttpHeader>& headers, const std::string& body,
                                         const std::vector<std::string>& wanted) override;
    Net::HttpResponse requestCancellable(const std::string& method, const std::string& url,
                                         const std::vector<Net::HttpHeader>& headers, const std::string& body,
                                         const std::vector<std::string>& wanted,
                                         const std::atomic<bool>* cancel) override;
    Net::HttpResponse requestCancellableWithTimeout(const std::string& method, const std::string& url,
                                                    const std::vector<Net::HttpHeader>& headers,
                                                    const std::string& body, const std::vector<std::string>& wanted,
                                                    const std::atomic<bool>* cancel, int timeoutSeconds) override;
    Net::HttpResponse requestWithTimeout(const std::string& method, const std::string& url,
                                         const std::vector<Net::HttpHeader>& headers, const std::string& body,
                                         int timeoutSeconds) override;
    Net::HttpResponse download(const std::string& url, const std::vector<Net::HttpHeader>& headers,
                               const Net::HttpDownloadSink& sink) override;

private:
    Net::IHttpClient& inner_;
    HeaderProvider headers_;
};

}  // namespace QV::Core::GisApi
