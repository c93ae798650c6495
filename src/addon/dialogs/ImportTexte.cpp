#include "addon/dialogs/ImportTexte.hpp"

#include "core/Limba.hpp"

namespace QV::AcBridge {

bool EsteDxf(std::string_view cale) {
    if (cale.size() < 4) return false;
    std::string coada(cale.substr(cale.size() - 4));
    for (char& c : coada)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return coada == ".dxf";
}

std::string NumarInLimba(std::int64_t n) {
    if (Limba::Curenta() == Limba::kEngleza) return Limba::Numar(static_cast<double>(n), 0);
    return std::to_string(n);
}

std::string TextObiecte(std::int64_t n) {
    if (Limba::Curenta() == Limba::kEngleza) return NumarInLimba(n) + (n == 1 ? " object" : " objects");
    if (n == 1) return "1 obiect";
    return std::to_string(n) + (n >= 20 ? " de obiecte" : " obiecte");
}

}  // namespace QV::AcBridge
