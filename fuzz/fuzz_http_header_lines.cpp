// The transport's reading of an answer's head: any server (or anything between) chooses these
// bytes. The input is cut into lines at each LF, kept with their line ends, as libcurl hands them
// over. A header's name holds no colon; its value is trimmed and always valid UTF-8 (Latin-1 bytes
// are widened), since the values go on into JSON texts and the user's messages; a status line
// starts the answer's headers afresh.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "acbridge/web/CurlHttpClient.hpp"

namespace {

// UTF-8 as the standard defines it: no overlong forms, no surrogates, nothing above U+10FFFF.
bool strictUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
        else return false;
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

bool space(char c) { return c == ' ' || c == '\t'; }
bool blank(char c) { return space(c) || c == '\r' || c == '\n'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    QV::AcBridge::CapRaspunsHttp cap;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find('\n', at);
        const std::string_view line = bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end + 1 - at);
        at += line.size();
        QV::AcBridge::CitesteLinieAntet(cap, line);
        if (line.rfind("HTTP/", 0) == 0 && !cap.antete.empty()) std::abort();
        if (cap.status < 0 || cap.status > 999) std::abort();
    }
    for (const auto& [name, value] : cap.antete) {
        if (name.find(':') != std::string::npos) std::abort();
        if (!strictUtf8(value)) std::abort();
        if (!value.empty() && (space(value.front()) || blank(value.back()))) std::abort();
    }
    return 0;
}
