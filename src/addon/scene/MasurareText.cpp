#include "addon/scene/MasurareText.hpp"

#include <algorithm>

#include "addon/scene/detail/FonturiGazda.hpp"
#include "addon/scene/detail/Utf8.hpp"

namespace QV::AcBridge {

float MasoaraTextul(std::string_view text, FontPaleta font) {
    // The host's text functions take "&" as a mnemonic marker; measuring it as "H" keeps the
    // width on the safe side.
    std::string copie = detail::Utf8Valid(text);
    std::replace(copie.begin(), copie.end(), '&', 'H');
    const double latime = detail::LatimeGazda(copie, font);
    if (latime <= 0 && !text.empty()) return EstimeazaLatimea(text, font);
    const double scara = font == FontPaleta::Titlu ? detail::kScaraTitlu : 1.0;
    return static_cast<float>(latime * scara);
}

float EstimeazaLatimea(std::string_view text, FontPaleta font) {
    const bool mic = font == FontPaleta::Mic || font == FontPaleta::MicBold;
    const bool bold = font == FontPaleta::MicBold || font == FontPaleta::Bold || font == FontPaleta::Titlu;
    const float unitate = mic ? 5.6f : 7.0f;
    float suma = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (detail::esteContinuare(c)) continue;
        float pondere = 1;
        if (c == 'M' || c == 'W' || c == 'm' || c == 'w') {
            pondere = 1.5f;
        } else if (c >= 'A' && c <= 'Z') {
            pondere = 1.25f;
        } else if (c == 'i' || c == 'j' || c == 'l' || c == ' ' || c == '\'' || c == ',' || c == '.' || c == ':') {
            pondere = 0.55f;
        }
        suma += pondere * unitate;
    }
    if (bold) suma *= 1.08f;
    if (font == FontPaleta::Titlu) suma *= 1.2f;
    return suma;
}

float LatimeDinCache(CacheLatimi& cache, std::string_view text, FontPaleta font) {
    const auto cheie = std::pair<std::string_view, FontPaleta>{text, font};
    if (const auto it = cache.find(cheie); it != cache.end()) return it->second;
    const float latime = MasoaraTextul(text, font);
    cache.emplace(std::pair<std::string, FontPaleta>{std::string(text), font}, latime);
    return latime;
}

}  // namespace QV::AcBridge
