#pragma once
// Dates as the user types them ("29.04.2024", "2024-04-29", "9/4/2024") read into the stored form
// "YYYY-MM-DD". Pure; never fails.

#include <optional>
#include <string>
#include <string_view>

namespace QV::AcBridge {

// Blanks and tabs trimmed at both ends; three groups of 1 to 4 digits joined by ".", "-" or "/":
// year (4 digits) "-" month, day, or day, month, year (4 digits). Year 1950 to 2100, a real day of
// the Gregorian calendar. Anything else gives nothing.
std::optional<std::string> CitesteData(std::string_view text);

}  // namespace QV::AcBridge
