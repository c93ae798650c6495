#pragma once
// The interface language (0 Romanian, 1 English) and the texts that depend on it: numbers with
// the language's separators and counts with their noun.

#include <cstdint>
#include <string>
#include <string_view>

namespace QV::Limba {

// A noun's forms for counts. Views only: the texts must outlive the call they are passed to
// (they are normally literals).
struct FormeSubstantiv {
    std::string_view roSingular;
    std::string_view roPlural;
    std::string_view enSingular;
    std::string_view enPlural;
};

inline constexpr int kRomana = 0;
inline constexpr int kEngleza = 1;

int Curenta();
// 1 selects English; any other value Romanian.
void Seteaza(int limba);

// AcBridge::FormateazaNumar, with "." and "," swapped in English (1,234.50).
std::string Numar(double x, int zecimale);

// "1 zi", "20 de zile", "1,000 days" … in the interface language.
std::string NumarSiCuvant(std::uint64_t n, const FormeSubstantiv& forme);

}  // namespace QV::Limba
