#include "addon/Resurse.hpp"

#include <map>
#include <string_view>

namespace QV::Addon {

namespace {

// Where the item is enabled: every kind of window the host has.
constexpr std::string_view kDisponibil = "^E3^ES^EE^EI^ED^EL^EW^ET^EM";

std::string itemMeniu(std::string_view text, std::string_view icon = {}) {
    std::string s(text);
    s += kDisponibil;
    if (!icon.empty()) {
        s += '^';
        s += icon;
    }
    return s;
}

const std::map<std::int32_t, std::vector<std::string>>& Liste() {
    static const std::map<std::int32_t, std::vector<std::string>> liste = {
        {kResursaDescriere,
         {"Quorvia",
          "Mediu de creare a documentatiilor de urbanism (PUG/PUZ/PUD) cu export GeoPackage conform Ordinului "
          "MDLPA 904/2023."}},
        {32500, {"Quorvia", itemMeniu("Unelte Quorvia", "32433")}},
        {32501, {"Quorvia", itemMeniu("Pachetul de predare...")}},
        {32502, {"Quorvia", itemMeniu("Paleta Quorvia")}},
        {32503, {"Quorvia", itemMeniu("Adu parcela...")}},
        {32506, {"Quorvia", itemMeniu("Configurare proiect...")}},
        {32507, {"Quorvia", itemMeniu("Spune ce e...", "32432")}},
        {32508, {"Quorvia", itemMeniu("Atributele zonei", "32423")}},
        {32509, {"Quorvia", itemMeniu("Unelte de geometrie", "32431")}},
        {32510, {"Quorvia", itemMeniu("Verifica planul", "32426")}},
        {32511, {"Quorvia", itemMeniu("Import fisier...", "32421")}},
        {32512, {"Quorvia", itemMeniu("Harta planului", "32425")}},
        {32513, {"Quorvia", itemMeniu("Regulament (RLU/RLUD)", "32427")}},
        {32514, {"Quorvia", itemMeniu("Export...", "32428")}},
        {32516, {"Quorvia", itemMeniu("Inventar de coordonate", "32429")}},
        {32517, {"Quorvia", itemMeniu("Ce nu merge?...")}},
        {32518, {"Quorvia", itemMeniu("Randare...")}},
        {32519, {"Quorvia", itemMeniu("Asistent...")}},
        {32520, {"Quorvia", itemMeniu("Interface in English")}},
    };
    return liste;
}

}  // namespace

std::optional<std::string> TextResursa(std::int32_t lista, std::int32_t index) {
    auto it = Liste().find(lista);
    if (it == Liste().end() || index < 1 || static_cast<std::size_t>(index) > it->second.size()) return std::nullopt;
    return it->second[static_cast<std::size_t>(index - 1)];
}

std::vector<std::string> ListaResursa(std::int32_t lista) {
    auto it = Liste().find(lista);
    return it == Liste().end() ? std::vector<std::string>{} : it->second;
}

std::string TextAfisatMeniu(const std::string& textResursa) {
    return textResursa.substr(0, textResursa.find('^'));
}

}  // namespace QV::Addon
