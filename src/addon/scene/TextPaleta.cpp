#include "addon/scene/TextPaleta.hpp"

#include "addon/scene/detail/Utf8.hpp"
#include "core/Limba.hpp"

namespace QV::AcBridge {

namespace {
constexpr std::string_view kPuncteSuspensie = "\xE2\x80\xA6";  // U+2026
constexpr std::size_t kLimitaEditare = 4000;
}  // namespace

std::string ScurteazaTextul(std::string_view text, FontPaleta font, float latimeMaxima, const MasuraText& masura) {
    if (text.empty() || masura(text, font) <= latimeMaxima) return std::string(text);
    std::string copie(text);
    std::string candidat;
    while (!copie.empty()) {
        std::size_t taie = copie.size() - 1;
        while (taie > 0 && detail::esteContinuare(static_cast<unsigned char>(copie[taie]))) --taie;
        copie.resize(taie);
        while (!copie.empty() && copie.back() == ' ') copie.pop_back();
        candidat.assign(copie).append(kPuncteSuspensie);
        if (masura(candidat, font) <= latimeMaxima) return candidat;
    }
    return std::string(kPuncteSuspensie);
}

std::string TextDinTabel(std::span<const RandTabel> tabel, std::string_view cheie) {
    const bool engleza = Limba::Curenta() == Limba::kEngleza;
    for (const auto& rand : tabel) {
        if (rand.cheie == cheie) return std::string(engleza ? rand.en : rand.ro);
    }
    return std::string(cheie);
}

std::string TextDinEditare(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out.push_back(text[i]);
        } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
            out.push_back('\n');
        }
    }
    return detail::TaieLaUnitatiUtf16(out, kLimitaEditare);
}

std::string TextPentruEditare(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

}  // namespace QV::AcBridge
