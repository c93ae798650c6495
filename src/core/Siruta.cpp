#include "core/Siruta.hpp"

#include <algorithm>

#include "core/Limba.hpp"

namespace QV::Core {

bool EsteCodSiruta(std::string_view text) {
    constexpr std::string_view kAlbe = " \t\r\n";
    const auto inceput = text.find_first_not_of(kAlbe);
    if (inceput == std::string_view::npos) return false;
    const std::string_view cod = text.substr(inceput, text.find_last_not_of(kAlbe) - inceput + 1);
    return cod.size() <= 6 && std::all_of(cod.begin(), cod.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string MesajSirutaGresita(std::string_view shown) {
    const std::string s(shown);
    if (Limba::Curenta() == Limba::kEngleza)
        return "SIRUTA '" + s + "' is not a SIRUTA code: write the locality's code, 1 to 6 digits (for example 179132)";
    return "SIRUTA „" + s + "” nu este un cod SIRUTA: scrieți codul localității, 1–6 cifre (de exemplu 179132)";
}

}  // namespace QV::Core
