#include "addon/scene/detail/Utf8.hpp"

namespace QV::AcBridge::detail {

std::string TaieLaUnitatiUtf16(std::string_view text, std::size_t limita) {
    std::size_t unitati = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (esteContinuare(c)) continue;
        const std::size_t n = c >= 0xF0 ? 2 : 1;
        if (unitati + n > limita) return std::string(text.substr(0, i));
        unitati += n;
    }
    return std::string(text);
}

std::string Utf8Valid(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t n = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            cp = c & 0x07;
        }
        bool bun = n > 0 && i + n <= text.size();
        for (std::size_t k = 1; bun && k < n; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if (!esteContinuare(d)) bun = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        if (bun && ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                    (cp >= 0xD800 && cp <= 0xDFFF))) {
            bun = false;
        }
        if (bun) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out.append("\xEF\xBF\xBD");
            ++i;
            while (i < text.size() && esteContinuare(static_cast<unsigned char>(text[i]))) ++i;
        }
    }
    return out;
}

}  // namespace QV::AcBridge::detail
