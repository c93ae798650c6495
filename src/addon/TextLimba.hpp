#pragma once
// The text of the interface language from a Romanian and English pair, for every palette and
// dialog of the add-on.

#include <string>

namespace QV::Limba {

// The English text when the interface is English, else the Romanian one; a view of the argument.
const char* AlegeText(const char* romana, const char* engleza);
// The same choice, as a copy.
std::string TextDupaLimba(const char* romana, const char* engleza);

}  // namespace QV::Limba
