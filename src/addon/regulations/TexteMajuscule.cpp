#include "addon/regulations/TexteMajuscule.hpp"

#include "acbridge/common/WideText.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace QV::AcBridge {

namespace {

// Compared after upper-casing into ASCII.
constexpr std::array<std::string_view, 23> kAcronimeMajuscule = {
    "UTR", "PUZ", "PUG", "PUD", "RLU", "RGU", "POT", "CUT", "CF", "CFR", "ANL", "HCL",
    "SRL", "SA",  "ONG", "IT",  "TV",  "AC",  "ADC", "ZCP", "ZRS", "ZF",  "SZF"};

bool esteSpatiuMajuscule(char32_t c) {
    return (c >= 9 && c <= 13) || c == 32 || c == 160 || c == 5760 || (c >= 8192 && c <= 8202) || c == 8232 ||
           c == 8233 || c == 8239 || c == 8287 || c == 12288 || c == 65279;
}

bool esteCifraMajuscule(char32_t c) { return c >= U'0' && c <= U'9'; }

// The characters that make up the core of a word; the rest of a run is punctuation around it.
bool esteMiezMajuscule(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || esteCifraMajuscule(c) || (c >= 192 && c <= 214) ||
           (c >= 216 && c <= 246) || (c >= 248 && c <= 591);
}

bool esteMinuscula(char32_t c) {
    return MajusculaCaracterului(c) != c || c == 223 || c == 305 || c == 312 || c == 329 || c == 383;
}

char32_t minusculaMajuscule(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= 192 && c <= 222 && c != 215) return c + 32;
    const bool par = c % 2 == 0;
    if (par && ((c >= 256 && c <= 303) || (c >= 306 && c <= 311) || (c >= 330 && c <= 375))) return c + 1;
    if (!par && ((c >= 313 && c <= 328) || (c >= 377 && c <= 382))) return c + 1;
    if (c == 304) return U'i';
    if (c == 376) return 255;
    if (c == 536 || c == 538) return c + 1;
    return c;
}

// The core in ASCII capitals is one of the acronyms; a character without an ASCII capital ends
// the test.
bool esteAcronim(std::u32string_view miez) {
    std::string ascii;
    for (char32_t c : miez) {
        const char32_t mare = MajusculaCaracterului(c);
        if (mare > 127) return false;
        ascii.push_back(static_cast<char>(mare));
    }
    return std::find(kAcronimeMajuscule.begin(), kAcronimeMajuscule.end(), ascii) != kAcronimeMajuscule.end();
}

// One run of non-blank characters of an all-capitals name, as it is written back.
std::u32string cuvantMajuscule(std::u32string_view cuvant, bool primul) {
    const auto inceput = std::find_if(cuvant.begin(), cuvant.end(), esteMiezMajuscule);
    if (inceput == cuvant.end()) return std::u32string(cuvant);
    const auto sfarsit = std::find_if(cuvant.rbegin(), cuvant.rend(), esteMiezMajuscule).base();
    const std::u32string_view miez(&*inceput, static_cast<std::size_t>(sfarsit - inceput));
    if (miez.size() <= 4 && esteAcronim(miez)) return std::u32string(cuvant);
    const bool areCifra = std::any_of(miez.begin(), miez.end(), esteCifraMajuscule);
    const bool areLitera =
        std::any_of(miez.begin(), miez.end(), [](char32_t c) { return esteMiezMajuscule(c) && !esteCifraMajuscule(c); });
    if (areCifra || !areLitera) return std::u32string(cuvant);
    std::u32string out;
    out.reserve(cuvant.size());
    for (char32_t c : cuvant) out.push_back(minusculaMajuscule(c));
    if (primul) {
        auto litera = std::find_if(out.begin(), out.end(),
                                   [](char32_t c) { return esteMiezMajuscule(c) && !esteCifraMajuscule(c); });
        if (litera != out.end()) *litera = MajusculaCaracterului(*litera);
    }
    return out;
}

}  // namespace

std::string CuVirgulita(std::string_view text) {
    // In UTF-8 the four cedilla letters are 0xC5 followed by 0x9E, 0x9F, 0xA2 or 0xA3; their
    // comma-below forms are 0xC8 followed by 0x98 to 0x9B.
    std::string out(text);
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        if (static_cast<unsigned char>(out[i]) != 0xC5) continue;
        const auto urm = static_cast<unsigned char>(out[i + 1]);
        char inlocuit = 0;
        if (urm == 0x9E) inlocuit = static_cast<char>(0x98);
        else if (urm == 0x9F) inlocuit = static_cast<char>(0x99);
        else if (urm == 0xA2) inlocuit = static_cast<char>(0x9A);
        else if (urm == 0xA3) inlocuit = static_cast<char>(0x9B);
        if (!inlocuit) continue;
        out[i] = static_cast<char>(0xC8);
        out[i + 1] = inlocuit;
        ++i;
    }
    return out;
}

char32_t MajusculaCaracterului(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c >= 224 && c <= 254 && c != 247) return c - 32;
    if (c == 255) return 376;
    const bool impar = c % 2 == 1;
    if (impar && ((c >= 257 && c <= 303) || (c >= 307 && c <= 311) || (c >= 331 && c <= 375))) return c - 1;
    if (!impar && ((c >= 314 && c <= 328) || (c >= 378 && c <= 382))) return c - 1;
    if (c == 305) return U'I';
    if (c == 537 || c == 539) return c - 1;
    return c;
}

std::string DinMajuscule(std::string_view text) {
    const std::u32string tot = Utf32DinUtf8(CuVirgulita(text));
    const auto inceput = std::find_if_not(tot.begin(), tot.end(), esteSpatiuMajuscule);
    if (inceput == tot.end()) return {};
    const auto sfarsit = std::find_if_not(tot.rbegin(), tot.rend(), esteSpatiuMajuscule).base();
    const std::u32string_view nume(&*inceput, static_cast<std::size_t>(sfarsit - inceput));
    if (std::any_of(nume.begin(), nume.end(), esteMinuscula)) return Utf8DinUtf32(nume);

    std::u32string out;
    out.reserve(nume.size());
    bool primul = false;
    std::size_t i = 0;
    while (i < nume.size()) {
        const bool spatiu = esteSpatiuMajuscule(nume[i]);
        std::size_t j = i;
        while (j < nume.size() && esteSpatiuMajuscule(nume[j]) == spatiu) ++j;
        const std::u32string_view bucata = nume.substr(i, j - i);
        if (spatiu) {
            out += bucata;
        } else {
            out += cuvantMajuscule(bucata, !primul);
            primul = true;
        }
        i = j;
    }
    return Utf8DinUtf32(out);
}

}  // namespace QV::AcBridge
