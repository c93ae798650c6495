#include "site/StilContext.hpp"

#include <cmath>
#include <fstream>
#include <system_error>
#include <variant>

#include "core/Dosare.hpp"

namespace QV::Site {

namespace {

std::filesystem::path fisierulDensitatii() { return Dosare::Context() / "densitate-loc.txt"; }

std::string textAtributContext(const Core::Model::AttributeMap& a, std::string_view cheie) {
    const auto* v = a.find(cheie);
    const auto* t = v ? std::get_if<std::string>(v) : nullptr;
    return t ? *t : std::string();
}

// The count grouped by thousands with its noun; " de " unless the count is 1 or ends in 01 to 19
// (so also for 0).
std::string NumarGrupatCuSubstantiv(std::uint64_t numar, std::string_view singular, std::string_view plural) {
    std::string cifre = std::to_string(numar);
    for (auto i = static_cast<std::ptrdiff_t>(cifre.size()) - 3; i > 0; i -= 3) cifre.insert(static_cast<std::size_t>(i), ".");
    const auto rest = numar % 100;
    const bool fara = numar == 1 || (rest >= 1 && rest <= 19);
    return cifre + (fara ? " " : " de ") + std::string(numar == 1 ? singular : plural);
}

}  // namespace

CuloareContext CuloareFolosintaTeren(std::string_view clasa) {
    if (clasa == "curti_constructii") return {220, 179, 148};
    if (clasa == "arabil") return {220, 204, 125};
    if (clasa == "livada") return {187, 166, 107};
    if (clasa == "faneata") return {165, 203, 162};
    if (clasa == "padure") return {101, 158, 120};
    if (clasa == "apa") return {115, 158, 196};
    if (clasa == "industrial") return {152, 141, 173};
    return {185, 189, 193};
}

StilStrat StilStratContext(std::string_view strat, const Core::Model::AttributeMap& atribute) {
    StilStrat s;
    if (strat == "curbe") {
        const auto* index = atribute.find("index");
        const auto* b = index ? std::get_if<bool>(index) : nullptr;
        return {1, -10, CuloareContext{150, 116, 82}, false, b && *b ? 0.35 : 0.13};
    }
    if (strat == "cladiri") return {0, 10, CuloareContext{77, 77, 77}, false, 0};
    if (strat == "parcele") return {1, 20, CuloareContext{106, 109, 114}, false, 0};
    if (strat == "intravilan") return {1, 30, CuloareContext{217, 123, 41}, false, 0.5};
    if (strat == "limita_uat") return {1, 40, CuloareContext{125, 63, 152}, false, 0.7};
    if (strat == "blocuri") return {0, 0, CuloareFolosintaTeren(textAtributContext(atribute, "landuse_class")), false, 0};
    if (strat == "drumuri") {
        const auto c = textAtributContext(atribute, "categorie");
        s = {1, 25, CuloareContext{154, 160, 166}, false, 0};
        if (c == "Autostrada") s.culoare = CuloareContext{125, 47, 36}, s.latimeMm = 0.9;
        else if (c == "DN") s.culoare = CuloareContext{160, 68, 52}, s.latimeMm = 0.7;
        else if (c == "DJ") s.culoare = CuloareContext{185, 138, 47}, s.latimeMm = 0.5;
        else if (c == "DC") s.culoare = CuloareContext{138, 127, 92}, s.latimeMm = 0.4;
        else if (c == "parau") s.culoare = CuloareContext{74, 134, 180}, s.latimeMm = 0.4;
        else if (c == "cale_ferata") s.culoare = CuloareContext{68, 74, 82}, s.latimeMm = 0.5, s.caleFerata = true;
        else if (c == "Strada") s.culoare = CuloareContext{111, 115, 121}, s.latimeMm = 0.35;
        return s;
    }
    return s;
}

double CitesteDensitateaLocului() {
    std::ifstream in(fisierulDensitatii());
    double d = 0;
    if (!in || !(in >> d) || !(d > 0)) return kDensitateImplicita;
    return d;
}

void ScrieDensitateaLocului(double densitate) {
    if (!(densitate > 0)) return;
    std::error_code ec;
    std::filesystem::create_directories(Dosare::Context(), ec);
    std::ofstream out(fisierulDensitatii(), std::ios::trunc);
    if (!out) return;
    out << densitate;
}

double DensitateNoua(double stocata, std::uint64_t numar, double arieHa) {
    if (!(stocata > 0)) stocata = kDensitateImplicita;
    if (numar < 200 || !(arieHa > 0)) return stocata;
    const double masurata = static_cast<double>(numar) / arieHa;
    if (masurata < 0.2 || masurata > 200) return stocata;
    return (masurata + stocata) / 2;
}

std::string EstimareTimpDesen(std::uint64_t numar, double ritm) {
    std::string text = NumarGrupatCuSubstantiv(numar, "element", "elemente");
    if (!(ritm > 0)) ritm = 230;
    const double s = static_cast<double>(numar) / ritm;
    if (s >= 10) {
        double secunde = std::round(s / 5) * 5;
        if (!(secunde > 0)) secunde = 5;
        text += ", cam " + NumarGrupatCuSubstantiv(static_cast<std::uint64_t>(secunde), "secunda", "secunde");
    }
    return text;
}

std::string TextAduc(std::uint64_t numar, double ritm) { return "Aduc " + EstimareTimpDesen(numar, ritm) + "."; }

}  // namespace QV::Site
