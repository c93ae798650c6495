#include "acbridge/common/AcGuid.hpp"

namespace QV::AcBridge {

namespace {

constexpr bool isDashPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

int lowerHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool AcGuid::isNil() const {
    for (auto b : bytes)
        if (b != 0) return false;
    return true;
}

std::string TextDinGuid(const AcGuid& guid) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < guid.bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(kDigits[guid.bytes[i] >> 4]);
        out.push_back(kDigits[guid.bytes[i] & 0x0F]);
    }
    return out;
}

std::optional<AcGuid> GuidDinText(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    AcGuid guid;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (isDashPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        if (isDashPosition(i + 1)) return std::nullopt;
        const int hi = lowerHexValue(text[i]);
        const int lo = lowerHexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        guid.bytes[byte++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return guid;
}

}  // namespace QV::AcBridge
