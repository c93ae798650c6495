#include "acbridge/web/AdreseLocale.hpp"

#include <array>

namespace QV::AcBridge {

std::string hostOfUrl(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos) return {};
        return std::string(rest.substr(1, close - 1));
    }
    return std::string(rest.substr(0, rest.find(':')));
}

bool isLocalAddress(std::string_view host) {
    std::array<int, 4> parts{};
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (pos >= host.size() || host[pos] != '.') return false;
            ++pos;
        }
        const std::size_t start = pos;
        int value = 0;
        while (pos < host.size() && host[pos] >= '0' && host[pos] <= '9' && pos - start < 4) {
            value = value * 10 + (host[pos] - '0');
            ++pos;
        }
        const std::size_t digits = pos - start;
        if (digits < 1 || digits > 3) return false;
        if (digits > 1 && host[start] == '0') return false;
        if (value > 255) return false;
        parts[static_cast<std::size_t>(i)] = value;
    }
    if (pos != host.size()) return false;
    switch (parts[0]) {
        case 10:
        case 127: return true;
        case 172: return parts[1] >= 16 && parts[1] <= 31;
        case 192: return parts[1] == 168;
        default: return false;
    }
}

}  // namespace QV::AcBridge
