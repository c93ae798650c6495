#include "rules/exec/DeliverableName.hpp"

#include <cstdint>

namespace QV::Rules::Exec::Data {

namespace {

// Base letter (lower case) of U+00C0 + i, or '0' when the character has no canonical
// decomposition (Æ Ð × Ø Þ ß æ ð ÷ ø þ Đ đ Ħ ħ ı Ĳ ĳ ĸ Ŀ ŀ Ł ł ŉ Ŋ ŋ Œ œ Ŧ ŧ ſ).

constexpr std::string_view kLatinBase =
    "aaaaaa0ceeeeiiii0nooooo00uuuuy00aaaaaa0ceeeeiiii0nooooo00uuuuy0yaaaaaaccccccccdd00eeeeeeeeeegggg"
    "gggghh00iiiiiiiii000jjkk0llllll0000nnnnnn000oooooo00rrrrrrsssssssstttt00uuuuuuuuuuuuwwyyyzzzzzz0";

static_assert(kLatinBase.size() == 0x180 - 0xC0);

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | ((cp >> 18) & 0x07)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool isDocumentType(std::string_view upper) {
    return upper == "PUG" || upper == "PUZ" || upper == "PUD" || upper == "PATJ" || upper == "PMUD";
}

std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace

std::optional<DeliverableName> parseDeliverableName(std::string_view name) {
    std::vector<std::string> tokens;
    std::size_t start = 0;
    while (true) {
        const std::size_t pos = name.find('_', start);
        tokens.emplace_back(name.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
        if (pos == std::string_view::npos) break;
        start = pos + 1;
    }
    if (tokens.size() < 4) return std::nullopt;

    std::size_t typeAt = 0, sirutaAt = 0;
    for (std::size_t i = tokens.size() - 1; i >= 1; --i) {
        if (typeAt == 0) {
            if (isDocumentType(upperAscii(tokens[i]))) typeAt = i;
        } else {
            const auto& t = tokens[i];
            bool digits = !t.empty() && t.size() <= 6;
            for (char c : t) digits = digits && c >= '0' && c <= '9';
            if (digits) {
                sirutaAt = i;
                break;
            }
        }
    }
    if (typeAt == 0 || sirutaAt == 0 || sirutaAt < 2) return std::nullopt;

    DeliverableName parsed;
    parsed.countyPrefix = tokens[0];
    parsed.uatWords.assign(tokens.begin() + 1, tokens.begin() + static_cast<std::ptrdiff_t>(sirutaAt));
    parsed.siruta = tokens[sirutaAt];
    parsed.documentType = upperAscii(tokens[typeAt]);
    return parsed;
}

std::string foldUatName(std::string_view text) {
    std::string mapped;
    mapped.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = b0;
        std::size_t length = 1;
        const std::size_t left = text.size() - i;
        const auto cont = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i + k]) & 0x3F); };
        if (b0 >= 0xF0 && left >= 4) {
            cp = ((b0 & 0x07u) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
            length = 4;
        } else if (b0 >= 0xE0 && left >= 3) {
            cp = ((b0 & 0x0Fu) << 12) | (cont(1) << 6) | cont(2);
            length = 3;
        } else if (b0 >= 0xC0 && left >= 2) {
            cp = ((b0 & 0x1Fu) << 6) | cont(1);
            length = 2;
        }
        if (length == 1 && b0 >= 0x80) {
            mapped.push_back(static_cast<char>(b0));  // a stray byte stands for itself
        } else if (cp == '_' || cp == '-' || cp == 0xA0 || (cp >= 0x09 && cp <= 0x0D)) {
            mapped.push_back(' ');
        } else if (cp >= 0x300 && cp <= 0x36F) {
            // combining mark: dropped
        } else if (cp >= 'A' && cp <= 'Z') {
            mapped.push_back(static_cast<char>(cp - 'A' + 'a'));
        } else if (cp >= 0xC0 && cp <= 0x17F && kLatinBase[cp - 0xC0] != '0') {
            mapped.push_back(kLatinBase[cp - 0xC0]);
        } else if (cp == 0x218 || cp == 0x219) {
            mapped.push_back('s');
        } else if (cp == 0x21A || cp == 0x21B) {
            mapped.push_back('t');
        } else {
            appendUtf8(mapped, cp);
        }
        i += length;
    }
    std::string out;
    out.reserve(mapped.size());
    for (char c : mapped) {
        if (c == ' ') {
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace QV::Rules::Exec::Data
