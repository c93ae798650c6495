#include "acbridge/web/RegulaSchemei.hpp"

#include <array>

namespace QV::AcBridge {

std::string hostOfUrl(std::string_view url) {
    const std::size_t sep = url.find("://");
    if (sep == std::string_view::npos) return {};
    std::string_view rest = url.substr(sep + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) return {};
        return std::string(rest.substr(1, close - 1));
    }
    return std::string(rest.substr(0, rest.find(':')));
}

bool isLocalAddress(std::string_view host) {
    std::array<int, 4> parts{};
    std::size_t i = 0;
    for (int k = 0; k < 4; ++k) {
        if (k > 0) {
            if (i >= host.size() || host[i] != '.') return false;
            ++i;
        }
        const std::size_t start = i;
        int value = 0;
        while (i < host.size() && host[i] >= '0' && host[i] <= '9' && i - start < 3) {
            value = value * 10 + (host[i] - '0');
            ++i;
        }
        const std::size_t digits = i - start;
        if (digits == 0) return false;
        if (digits > 1 && host[start] == '0') return false;
        if (value > 255) return false;
        parts[static_cast<std::size_t>(k)] = value;
    }
    if (i != host.size()) return false;
    switch (parts[0]) {
        case 10:
        case 127: return true;
        case 172: return parts[1] >= 16 && parts[1] <= 31;
        case 192: return parts[1] == 168;
        default: return false;
    }
}

bool isLocalHost(std::string_view host) { return host == "localhost" || isLocalAddress(host); }

}  // namespace QV::AcBridge
