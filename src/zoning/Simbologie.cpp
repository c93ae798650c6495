#include "zoning/Simbologie.hpp"

#include <algorithm>
#include <array>

namespace QV::Simbologie {
namespace {

constexpr std::string_view kPrefix = "QV 1022 \xC2\xB7 ";

template <std::size_t N>
bool esteUnul(const std::string& w, const std::array<std::string_view, N>& familie) {
    return std::find(familie.begin(), familie.end(), w) != familie.end();
}

constexpr std::array<std::string_view, 4> kColective{"colectiv", "colectiva", "colective",
                                                      "colectivelor"};
constexpr std::array<std::string_view, 4> kSemicolective{"semicolectiv", "semicolectiva",
                                                          "semicolective", "semicolectivelor"};
constexpr std::array<std::string_view, 4> kIndividuale{"individual", "individuala", "individuale",
                                                        "individualelor"};

}  // namespace

std::string_view Prefix() { return kPrefix; }

std::string NumeCuPrefix(std::string_view text) {
    std::string nume;
    nume.reserve(kPrefix.size() + text.size());
    nume.append(kPrefix);
    nume.append(text);
    return nume;
}

const Rand* CautaDupaCheie(std::string_view cheie) {
    if (cheie.empty()) return nullptr;
    for (const Rand& r : Tabel())
        if (r.cheie == cheie) return &r;
    return nullptr;
}

std::int32_t CreionDupaCheie(std::string_view cheie) {
    const Rand* r = CautaDupaCheie(cheie);
    return r ? r->creion : 0;
}

std::vector<std::string> Cuvinte(std::string_view text) {
    std::vector<std::string> cuvinte;
    std::string cuvant;
    auto incheie = [&] {
        if (!cuvant.empty()) cuvinte.push_back(std::move(cuvant));
        cuvant.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            cuvant.push_back(static_cast<char>(c - 'A' + 'a'));
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            cuvant.push_back(static_cast<char>(c));
        } else if (i + 1 < text.size() && (c == 0xC8 || c == 0xC5)) {
            // Ț ț (comma below, C8 9A/9B) and Ţ ţ (cedilla, C5 A2/A3): both spellings occur.
            const auto d = static_cast<unsigned char>(text[i + 1]);
            if ((c == 0xC8 && (d == 0x9A || d == 0x9B)) || (c == 0xC5 && (d == 0xA2 || d == 0xA3))) {
                cuvant.push_back('t');
                ++i;
            } else {
                incheie();
            }
        } else {
            incheie();
        }
    }
    incheie();
    return cuvinte;
}

std::optional<std::string_view> VariantaLocuinte(std::string_view text) {
    const std::vector<std::string> w = Cuvinte(text);
    bool semi = false, colective = false, individuale = false;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const bool urmeaza = i + 1 < w.size();
        if (w[i] == "semi" && urmeaza && esteUnul(w[i + 1], kColective)) {
            semi = true;
            ++i;
        } else if (esteUnul(w[i], kSemicolective)) {
            semi = true;
        } else if (w[i] == "putine" && urmeaza && w[i + 1] == "apartamente") {
            semi = true;
        } else if (esteUnul(w[i], kColective)) {
            colective = true;
        } else if (esteUnul(w[i], kIndividuale)) {
            individuale = true;
        }
    }
    if (semi) return "semicolective";
    if (colective && individuale) return std::nullopt;
    if (colective) return "colective";
    if (individuale) return "individuale";
    return std::nullopt;
}

const Rand* Cauta(std::string_view cod, std::string_view text) {
    if (cod.empty()) return nullptr;
    const std::optional<std::string_view> varianta = VariantaLocuinte(text);
    const Rand* primul = nullptr;
    const Rand* implicit = nullptr;
    for (const Rand& r : Tabel()) {
        if (r.cod != cod) continue;
        if (varianta && r.varianta == *varianta) return &r;
        if (!primul) primul = &r;
        if (!implicit && r.implicitPentruCod) implicit = &r;
    }
    return implicit ? implicit : primul;
}

}  // namespace QV::Simbologie
