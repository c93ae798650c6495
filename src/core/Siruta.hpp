#pragma once
// The SIRUTA code of a Romanian locality: one to six decimal digits. Where a user types one, the
// text is checked here and refused with a sentence in the interface language.

#include <string>
#include <string_view>

namespace QV::Core {

// One to six decimal digits once blanks, tabs and line ends around them are removed.
bool EsteCodSiruta(std::string_view text);

// Why `shown` is not a SIRUTA code, in the interface language (Limba::Curenta).
std::string MesajSirutaGresita(std::string_view shown);

}  // namespace QV::Core
