#pragma once
// Letter case of the names that come from the reference plans (PUG) and the other registers:
// those names arrive in capitals and often with cedilla letters; the palettes show them in
// sentence case with comma-below letters, keeping the planning acronyms.

#include <string>
#include <string_view>

namespace QV::AcBridge {

// Ş, ş, Ţ, ţ (cedilla) become Ș, ș, Ț, ț (comma below); nothing else changes.
std::string CuVirgulita(std::string_view text);

// The capital of one code point for the Latin letters Romanian names use (ASCII, Latin-1,
// Latin Extended-A, ș and ț); any other code point is returned unchanged.
char32_t MajusculaCaracterului(char32_t c);

// "ZONĂ MIXTĂ CU FUNCȚIUNI" becomes "Zonă mixtă cu funcțiuni", "UTR ZONA CENTRALĂ" becomes
// "UTR zona centrală": a name written only in capitals goes to sentence case, keeping acronyms
// and words with digits as they are; a name that holds any small letter is only trimmed. Blanks
// at both ends are dropped and cedilla letters become comma-below letters in every case.
std::string DinMajuscule(std::string_view text);

}  // namespace QV::AcBridge
