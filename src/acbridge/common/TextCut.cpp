#include "acbridge/common/TextCut.hpp"

namespace QV::AcBridge {

namespace {

// Length of the UTF-8 sequence that starts with `lead`; 1 for a stray byte so that malformed
// input still makes progress and is cut byte by byte.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

}  // namespace

std::string CutUtf8Bytes(std::string_view text, std::size_t maxBytes) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t len = sequenceLength(static_cast<unsigned char>(text[end]));
        if (end + len > maxBytes || end + len > text.size()) break;
        end += len;
    }
    return std::string(text.substr(0, end));
}

std::string CutUtf16Units(std::string_view text, std::size_t maxUnits) {
    std::size_t end = 0;
    std::size_t units = 0;
    while (end < text.size()) {
        const std::size_t len = sequenceLength(static_cast<unsigned char>(text[end]));
        if (end + len > text.size()) break;
        const std::size_t need = len == 4 ? 2 : 1;  // beyond the basic plane: a surrogate pair
        if (units + need > maxUnits) break;
        units += need;
        end += len;
    }
    return std::string(text.substr(0, end));
}

}  // namespace QV::AcBridge
