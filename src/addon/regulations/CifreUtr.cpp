#include "addon/regulations/CifreUtr.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "acbridge/common/StraturiZone.hpp"
#include "addon/regulations/TexteMajuscule.hpp"

namespace QV::AcBridge {

namespace {

// The base value; the upper bound only when present and different from the base. Without a
// base, the upper member stands in for it.
void perecheUtr(const nlohmann::json& utr, std::string_view baza, std::string_view maxim, std::optional<double>& valoare,
                std::optional<double>& limita) {
    const std::optional<double> b = NumarOptionalDinJson(utr, baza);
    const std::optional<double> m = NumarOptionalDinJson(utr, maxim);
    if (b) {
        valoare = b;
        if (m && *m != *b) limita = m;
    } else {
        valoare = m;
    }
}

}  // namespace

std::optional<double> NumarOptionalDinJson(const nlohmann::json& value, std::string_view member) {
    if (!value.is_object()) return std::nullopt;
    const auto it = value.find(member);
    if (it == value.end() || !it->is_number()) return std::nullopt;
    const double d = it->get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<CifreUtr> CitesteUtr(const nlohmann::json& data) {
    if (!data.is_object()) return std::nullopt;
    const auto it = data.find("utr");
    if (it == data.end() || !it->is_object()) return std::nullopt;
    const nlohmann::json& utr = *it;
    CifreUtr c;
    c.codUtr = TextDinJson(utr, "cod_utr");
    const std::string denumire = TextDinJson(utr, "denumire");
    if (c.codUtr.empty() && denumire.empty()) return std::nullopt;
    c.denumire = DinMajuscule(denumire);
    perecheUtr(utr, "pot_baza_pct", "pot_max_pct", c.pot, c.potMaxim);
    perecheUtr(utr, "cut_baza", "cut_max", c.cut, c.cutMaxim);
    perecheUtr(utr, "h_baza_m", "h_max_m", c.hMax, c.hMaxMaxim);
    c.hCornisa = NumarOptionalDinJson(utr, "h_cornisa_baza_m");
    c.regimInaltime = TextDinJson(utr, "regim_inaltime");
    c.sursaIndici = TextDinJson(utr, "indici_source");
    c.siruta = TextDinJson(utr, "siruta");
    return c;
}

}  // namespace QV::AcBridge
