#include "site/SiteContext.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/Dosare.hpp"
#include "core/Log.hpp"

namespace QV::Site {

namespace {

std::filesystem::path fisierulRitmului() { return Dosare::Radacina() / "ritm-desen.txt"; }

void cuprinde(const nlohmann::json& coords, std::optional<Core::Map::Bbox>& box) {
    if (!coords.is_array() || coords.empty()) return;
    if (coords.size() >= 2 && coords[0].is_number() && coords[1].is_number()) {
        const double x = coords[0].get<double>(), y = coords[1].get<double>();
        if (!box) {
            box = Core::Map::Bbox{x, y, x, y};
        } else {
            box->minX = std::min(box->minX, x);
            box->minY = std::min(box->minY, y);
            box->maxX = std::max(box->maxX, x);
            box->maxY = std::max(box->maxY, y);
        }
        return;
    }
    for (const auto& c : coords) cuprinde(c, box);
}

void cuprindeGeometria(const nlohmann::json& g, std::optional<Core::Map::Bbox>& box, int adancime) {
    if (!g.is_object() || adancime > 8) return;
    if (auto c = g.find("coordinates"); c != g.end()) cuprinde(*c, box);
    if (auto members = g.find("geometries"); members != g.end() && members->is_array())
        for (const auto& m : *members) cuprindeGeometria(m, box, adancime + 1);
}

}  // namespace

bool MarjaValida(double metri) { return metri >= 0.0 && metri <= kRazaMaxima; }

double CitesteRitmulDesenului() {
    std::ifstream in(fisierulRitmului());
    double ritm = 0;
    if (!in || !(in >> ritm) || !(ritm > 0)) return kRitmImplicit;
    return ritm;
}

void ScrieRitmulDesenului(double ritm) {
    std::error_code ec;
    std::filesystem::create_directories(Dosare::Radacina(), ec);
    std::ofstream out(fisierulRitmului(), std::ios::trunc);
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", ritm);
    out << text;
    if (!out) Log::warn("Site::ScrieRitmulDesenului", "nu am putut scrie " + fisierulRitmului().string());
}

double AmestecaRitmul(double stocat, std::uint64_t elemente, double secunde) {
    if (!(stocat > 0)) stocat = kRitmImplicit;
    if (elemente < 500 || !(secunde > 0)) return stocat;
    const double masurat = static_cast<double>(elemente) / secunde;
    if (masurat < 10 || masurat > 1000) return stocat;
    return (masurat + stocat) / 2;
}

double UltimulRitm(const std::vector<std::optional<double>>& valori) {
    if (!valori.empty() && valori.back()) return *valori.back();
    return kRazaImplicita;
}

std::optional<Core::Map::Bbox> CutiaTrasaturii(const nlohmann::json& feature) {
    std::optional<Core::Map::Bbox> box;
    if (!feature.is_object()) return box;
    if (auto g = feature.find("geometry"); g != feature.end()) cuprindeGeometria(*g, box, 0);
    return box;
}

}  // namespace QV::Site
