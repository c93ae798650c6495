#include "addon/net/LocuriUrcare.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/Uuid.hpp"

namespace QV::Core::Asistent {

std::string CheiaProiectului(const AcBridge::IdentitateProiect& proiect, bool mica) {
    if (proiect.faraTitlu && !proiect.teamwork) return {};
    if (proiect.teamwork) return "tw:" + proiect.numeTeamwork;
    std::string cale = proiect.cale;
    for (char& c : cale) {
        if (c == '/') c = '\\';
        else if (mica && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return "solo:" + cale;
}

}  // namespace QV::Core::Asistent

namespace QV::Core::Nimbara {

namespace {

bool contineLocul(const std::vector<std::string>& lista, const std::string& cheie) {
    return std::find(lista.begin(), lista.end(), cheie) != lista.end();
}

void scoateLocul(std::vector<std::string>& lista, const std::string& cheie) {
    lista.erase(std::remove(lista.begin(), lista.end(), cheie), lista.end());
}

}  // namespace

std::vector<std::string> LocuriUrcateDin(const Core::Result<std::string>& text) {
    std::vector<std::string> locuri;
    if (!text || text->empty()) return locuri;
    const auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_array()) return locuri;
    for (const auto& v : doc)
        if (v.is_string()) locuri.push_back(v.get<std::string>());
    return locuri;
}

LegaturaPlan& AdaugaLocurile(LegaturaPlan& legatura, const std::vector<std::string>& chei) {
    for (const std::string& k : chei)
        if (!contineLocul(legatura.locuri, k) && !contineLocul(legatura.locuriOprite, k)) legatura.locuri.push_back(k);
    return legatura;
}

void ContinuaPeLoc(LegaturaPlan& legatura, const std::string& cheie) {
    if (!contineLocul(legatura.locuri, cheie)) legatura.locuri.push_back(cheie);
    scoateLocul(legatura.locuriOprite, cheie);
}

void OpresteLocul(LegaturaPlan& legatura, const std::string& cheie) {
    if (!contineLocul(legatura.locuriOprite, cheie)) legatura.locuriOprite.push_back(cheie);
    scoateLocul(legatura.locuri, cheie);
}

LegaturaPlan PlanNouPeLoc(const LegaturaPlan& legatura, const std::string& cheie) {
    LegaturaPlan nou;
    nou.planId = Uuid::random().toString();
    nou.lucrari = legatura.lucrari;
    nou.locuri = {cheie};
    nou.oprita = false;
    return nou;
}

ClasaLoc ClasaLocului(const LegaturaPlan& legatura, const std::vector<std::string>& locuriCalculator,
                      const std::string& cheie) {
    if (cheie.empty()) return ClasaLoc::Urca;
    if (contineLocul(legatura.locuriOprite, cheie)) return ClasaLoc::Oprit;
    if (!contineLocul(legatura.locuri, cheie) && !contineLocul(locuriCalculator, cheie))
        return legatura.locuri.empty() && locuriCalculator.empty() ? ClasaLoc::Primul : ClasaLoc::Copie;
    return ClasaLoc::Urca;
}

}  // namespace QV::Core::Nimbara
