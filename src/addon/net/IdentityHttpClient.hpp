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

class IdentityHttpClient final : public Net::IHttpClient {
public:
    using HeaderProvider = std::function<std::vector<Net::HttpHeader>()>;

    // `inner` must outlive this client; the provider is asked on every request.
    IdentityHttpClient(Net::IHttpClient& inner, HeaderProvider headers);

    Net::HttpResponse request(std::string_view method, std::string_view url, const std::vector<Net::HttpHeader>& headers,
                              std::string_view body) override;

private:
    Net::IHttpClient& inner_;
    HeaderProvider headers_;
};

}  // namespace QV::Core::GisApi
