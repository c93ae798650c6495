#pragma once
// The "Verifica" text of a validation row in the interface language. The rule executors write
// their findings in one language (English, and a few in Romanian without diacritics); the rows the
// page and the palettes show are read in the language the user chose. The feature lists, codes
// and numbers inside a finding are kept as they are; a finding no rule here knows stays unchanged.

#include <string>
#include <string_view>

namespace QV::Addon::Validare {

// The finding in the current interface language (QV::Limba::Curenta).
std::string VerificareInLimba(std::string_view verifica);

}  // namespace QV::Addon::Validare
