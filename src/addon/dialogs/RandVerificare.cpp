#include "addon/dialogs/RandVerificare.hpp"

#include <nlohmann/json.hpp>

#include "acbridge/common/StraturiZone.hpp"
#include "addon/dialogs/RaspunsuriComune.hpp"

namespace QV::AcBridge {

namespace {

bool esteHexRand(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// 8-4-4-4-12 hexadecimal digits of either case starting at `pos`.
bool urmeazaUuid(std::string_view text, std::size_t pos) {
    if (text.size() - pos < 36) return false;
    for (std::size_t i = 0; i < 36; ++i) {
        const char c = text[pos + i];
        const bool cratima = i == 8 || i == 13 || i == 18 || i == 23;
        if (cratima ? c != '-' : !esteHexRand(c)) return false;
    }
    return true;
}

}  // namespace

RandVerificare CitesteStareaVerificarii(const nlohmann::json& rand) {
    RandVerificare r;
    r.plan = TextDinJson(rand, "plan");
    r.nr = TextDinJson(rand, "nr");
    r.strat = TextDinJson(rand, "strat");
    r.status = TextDinJson(rand, "status");
    r.alerta = TextDinJson(rand, "alerta");
    r.mesaj = TextDinJson(rand, "mesaj");
    r.verifica = TextDinJson(rand, "verifica");
    TexteDinLista(rand, "featureUuids", r.featureUuids);
    return r;
}

std::string TextPanaLaSeparator(const RandVerificare& rand) {
    if (!rand.strat.empty() && rand.strat != "-") return rand.strat.substr(0, rand.strat.find_first_of("-,"));
    const std::string_view v = rand.verifica;
    for (std::size_t colon = v.find(':'); colon != std::string_view::npos; colon = v.find(':', colon + 1)) {
        if (!urmeazaUuid(v, colon + 1)) continue;
        const auto inainte = v.substr(0, colon);
        const auto sep = inainte.find_last_of(" ,");
        return std::string(sep == std::string_view::npos ? inainte : inainte.substr(sep + 1));
    }
    return {};
}

std::optional<std::string> DescrieProblemelePlanului(const RandVerificare&) { return std::nullopt; }

std::optional<ProblemaZonelor> DescrieProblemeleZonelor(const RandVerificare&, std::string_view) { return std::nullopt; }

std::string CuPunct(std::string_view text) {
    const auto ultim = text.find_last_not_of(' ');
    if (ultim == std::string_view::npos) return {};
    std::string out(text.substr(0, ultim + 1));
    if (out.back() != '.') out += '.';
    return out;
}

}  // namespace QV::AcBridge
