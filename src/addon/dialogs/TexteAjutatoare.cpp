#include "addon/dialogs/TexteAjutatoare.hpp"

#include <array>
#include <vector>

#include "addon/dialogs/TexteComune.hpp"

namespace QV::AcBridge {

namespace {

// Byte offsets at which each code point of `text` starts, then the text's size.
std::vector<std::size_t> inceputuriCaractere(std::string_view text) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) out.push_back(i);
    out.push_back(text.size());
    return out;
}

constexpr std::string_view kPuncteTaiere = "…";

}  // namespace

std::string NumarCuSubstantiv(std::uint64_t n, std::string_view singular, std::string_view plural) {
    if (n == 1) return std::string(singular);
    const std::uint64_t rest = n % 100;
    std::string out = std::to_string(n);
    out += n != 0 && (rest == 0 || rest >= 20) ? " de " : " ";
    out += plural;
    return out;
}

std::size_t NumarCaractere(std::string_view text) { return inceputuriCaractere(text).size() - 1; }

std::string TaieLaCaractere(std::string_view text, std::size_t n) {
    const auto inceputuri = inceputuriCaractere(text);
    const std::size_t caractere = inceputuri.size() - 1;
    if (caractere <= n) return std::string(text);
    std::string out(text.substr(0, inceputuri[n > 0 ? n - 1 : 0]));
    out += kPuncteTaiere;
    return out;
}

std::pair<std::string, std::string> RupeInRanduri(std::string_view text, std::size_t n) {
    const auto c = inceputuriCaractere(text);
    const std::size_t total = c.size() - 1;
    if (total <= n) return {std::string(text), {}};

    // The last blank among the first n+1 characters.
    std::size_t rupere = total;
    for (std::size_t i = 0; i <= n && i < total; ++i)
        if (text[c[i]] == ' ') rupere = i;
    std::string primul;
    std::size_t urmatorul = 0;
    if (rupere != total) {
        primul = text.substr(0, c[rupere]);
        urmatorul = rupere + 1;
    } else {
        primul = text.substr(0, c[n]);
        urmatorul = n;
    }
    while (urmatorul < total && text[c[urmatorul]] == ' ') ++urmatorul;
    if (total - urmatorul <= n) return {primul, std::string(text.substr(c[urmatorul]))};

    // Room for n-1 characters and "…": cut at the last blank that leaves at most n-1 before it.
    std::size_t sfarsit = urmatorul + (n > 0 ? n - 1 : 0);
    for (std::size_t i = urmatorul + (n > 0 ? n - 1 : 0); i > urmatorul; --i)
        if (text[c[i]] == ' ') {
            sfarsit = i;
            break;
        }
    std::string al2lea(text.substr(c[urmatorul], c[sfarsit] - c[urmatorul]));
    while (!al2lea.empty() && al2lea.back() == ' ') al2lea.pop_back();
    al2lea += kPuncteTaiere;
    return {primul, al2lea};
}

std::string MesajDinEroare(std::string_view code, std::string_view context) {
    struct Rand {
        std::string_view code;
        Bilingv text;
    };
    static constexpr std::array<Rand, 4> kTeamwork{{
        {"E_TEAMWORK_LOCKED",
         {"Teamwork: rezervat de un coleg. Cere eliberarea, apoi reia.",
          "Teamwork reservation held by a colleague. Ask for it to be released, then try again."}},
        {"E_TEAMWORK_FORBIDDEN",
         {"Teamwork: nu ai drept de modificare. Cere-l administratorului.",
          "Teamwork does not give you the right to modify this. Ask the administrator for it."}},
        {"E_TEAMWORK_OFFLINE",
         {"Teamwork: serverul nu răspunde. Intră online, apoi reia.",
          "Teamwork server does not respond. Go online, then try again."}},
        {"E_TEAMWORK_SEND_CANCELLED",
         {"Nu s-a schimbat nimic: Archicad cere întâi trimiterea schimbărilor pe server.",
          "Nothing changed, because Archicad first asks to send the changes to the server."}},
    }};
    for (const auto& rand : kTeamwork) {
        if (rand.code != code) continue;
        std::string out = TextBilingv("", rand.text);
        if (!context.empty() && out.size() + context.size() + 3 <= 80) {
            out += " [";
            out += context;
            out += ']';
        }
        return out;
    }
    return {};
}

std::string ExplicaEroareaCodului(std::string_view code, std::string_view text) {
    if (code != "E_TEAMWORK_LOCKED" || text.empty()) return {};
    return TextBilingv("", {"Teamwork: rezervat de ", "Reserved in Teamwork by "}) + std::string(text) +
           TextBilingv("", {". Cere-i eliberarea, apoi reia.", ". Ask them to release it, then try again."});
}

}  // namespace QV::AcBridge
