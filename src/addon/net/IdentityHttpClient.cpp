#include "addon/net/IdentityHttpClient.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "addon/net/GisApiClient.hpp"
#include "core/Limba.hpp"

namespace QV::Core::GisApi {

namespace {

bool sameNameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace

std::vector<Net::HttpHeader> IdentityHeaders(std::string_view version, std::string_view platform,
                                            std::int32_t archicadMainVersion, std::uint8_t brand) {
    std::vector<Net::HttpHeader> out;
    if (!version.empty()) out.push_back({"X-QV-Version", std::string(version)});
    if (!platform.empty()) out.push_back({"X-QV-Platform", std::string(platform)});
    if (archicadMainVersion > 0) {
        char digits[16];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, archicadMainVersion);
        (void)ec;
        out.push_back({"X-QV-Archicad", std::string(digits, end)});
    }
    if (brand == 1) out.push_back({"X-QV-Product", "vinzo"});
    return out;
}

std::string_view PlatformName() { return "win"; }

namespace HttpHeaders {
bool contains(const std::vector<Net::HttpHeader>& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const Net::HttpHeader& h) { return sameNameAscii(h.name, name); });
}
}  // namespace HttpHeaders

IdentityHttpClient::IdentityHttpClient(Net::IHttpClient& inner, HeaderProvider headers)
    : inner_(inner), headers_(std::move(headers)) {}

std::vector<Net::HttpHeader> IdentityHttpClient::mergeHeaders(const std::vector<Net::HttpHeader>& headers) const {
    std::vector<Net::HttpHeader> all = headers;
    if (!headers_) return all;
    for (Net::HttpHeader& h : headers_())
        if (!HttpHeaders::contains(all, h.name)) all.push_back(std::move(h));
    return all;
}

Net::HttpResponse IdentityHttpClient::request(const std::string& method, const std::string& url,
                                              const std::vector<Net::HttpHeader>& headers, const std::string& body) {
    return inner_.request(method, url, mergeHeaders(headers), body);
}

Net::HttpResponse IdentityHttpClient::requestWithHeaders(const std::string& method, const std::string& url,
                                                         const std::vector<Net::HttpHeader>& headers,
                                                         const std::string& body, const std::vector<std::string>& wanted) {
    return inner_.requestWithHeaders(method, url, mergeHeaders(headers), body, wanted);
}

Net::HttpResponse IdentityHttpClient::requestCancellable(const std::string& method, const std::string& url,
                                                         const std::vector<Net::HttpHeader>& headers,
                                                         const std::string& body, const std::vector<std::string>& wanted,
                                                         const std::atomic<bool>* cancel) {
    return inner_.requestCancellable(method, url, mergeHeaders(headers), body, wanted, cancel);
}

Net::HttpResponse IdentityHttpClient::requestCancellableWithTimeout(const std::string& method, const std::string& url,
                                                                    const std::vector<Net::HttpHeader>& headers,
                                                                    const std::string& body,
                                                                    const std::vector<std::string>& wanted,
                                                                    const std::atomic<bool>* cancel, int timeoutSeconds) {
    return inner_.requestCancellableWithTimeout(method, url, mergeHeaders(headers), body, wanted, cancel, timeoutSeconds);
}

Net::HttpResponse IdentityHttpClient::requestWithTimeout(const std::string& method, const std::string& url,
                                                         const std::vector<Net::HttpHeader>& headers,
                                                         const std::string& body, int timeoutSeconds) {
    return inner_.requestWithTimeout(method, url, mergeHeaders(headers), body, timeoutSeconds);
}

Net::HttpResponse IdentityHttpClient::download(const std::string& url, const std::vector<Net::HttpHeader>& headers,
                                               const Net::HttpDownloadSink& sink) {
    return inner_.download(url, mergeHeaders(headers), sink);
}

}  // namespace QV::Core::GisApi

namespace QV::Core::Net {

// One text for the router's and the GIS client's failures alike.
std::string MesajRetea(const HttpResponse& r) {
    GisApi::GisApiResult result = GisApi::GisApiResultDin(r);
    result.ok = false;  // the router asks only about failed answers
    return GisApi::MesajRetea(result);
}

}  // namespace QV::Core::Net

namespace QV::Core::Update {

namespace {

// Groups of 1 to 9 decimal digits separated by single dots; anything else does not parse.
std::optional<std::vector<std::uint32_t>> versiuneDinText(std::string_view t) {
    std::vector<std::uint32_t> parts;
    if (t.empty()) return std::nullopt;
    std::size_t i = 0;
    while (true) {
        std::size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        const std::size_t n = i - start;
        if (n == 0 || n > 9) return std::nullopt;
        std::uint32_t v = 0;
        std::from_chars(t.data() + start, t.data() + i, v);
        parts.push_back(v);
        if (i == t.size()) return parts;
        if (t[i] != '.') return std::nullopt;
        ++i;
        if (i == t.size()) return std::nullopt;
    }
}

int compara(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    for (std::size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
        const std::uint32_t x = k < a.size() ? a[k] : 0, y = k < b.size() ? b[k] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

std::string textDin(const nlohmann::json& j, const char* name) {
    if (!j.is_object()) return {};
    auto it = j.find(name);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string MesajVersiuneNoua(std::string_view curenta, std::string_view corp) {
    std::string oferita;
    const nlohmann::json j = nlohmann::json::parse(corp, nullptr, false);
    if (j.is_object()) {
        const std::string ultima = textDin(j, "ultima"), minima = textDin(j, "minima");
        const auto u = versiuneDinText(ultima), m = versiuneDinText(minima);
        if (u && m) oferita = compara(*u, *m) < 0 ? minima : ultima;
        else if (u) oferita = ultima;
        else if (m) oferita = minima;
    }
    const std::string cur(curenta);
    std::string text;
    if (Limba::Curenta() == Limba::kEngleza) {
        text = cur.empty() ? std::string("Your version is no longer accepted.") : "Your version (" + cur + ") is no longer accepted.";
        text += " ";
        text += oferita.empty() ? std::string("Download the new version from Nimbara.") : "Download " + oferita + " from Nimbara.";
    } else {
        text = cur.empty() ? std::string("Versiunea ta nu mai e acceptată.") : "Versiunea ta (" + cur + ") nu mai e acceptată.";
        text += " ";
        text += oferita.empty() ? std::string("Descarcă versiunea nouă de pe Nimbara.") : "Descarcă " + oferita + " de pe Nimbara.";
    }
    return text;
}

}  // namespace QV::Core::Update
