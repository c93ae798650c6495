#include "addon/dialogs/GrupeazaMiile.hpp"

namespace QV::AcBridge {

std::string GrupeazaMiile(std::string_view text) {
    const std::size_t start = !text.empty() && text.front() == '-' ? 1 : 0;
    const std::size_t virgula = text.find(',', start);
    const std::size_t sfarsitIntreg = virgula == std::string_view::npos ? text.size() : virgula;
    if (sfarsitIntreg == start) return std::string(text);
    if (virgula != std::string_view::npos && virgula + 1 == text.size()) return std::string(text);
    for (std::size_t i = start; i < text.size(); ++i) {
        if (i == virgula) continue;
        if (text[i] < '0' || text[i] > '9') return std::string(text);
    }
    std::string rezultat(text.substr(0, start));
    const std::string_view intreg = text.substr(start, sfarsitIntreg - start);
    for (std::size_t i = 0; i < intreg.size(); ++i) {
        if (i > 0 && (intreg.size() - i) % 3 == 0) rezultat.push_back('.');
        rezultat.push_back(intreg[i]);
    }
    rezultat.append(text.substr(sfarsitIntreg));
    return rezultat;
}

}  // namespace QV::AcBridge
