#pragma once
// Thousands grouping of the number texts the territorial balance service writes (decimal comma,
// no grouping): "1234567,89" is shown as "1.234.567,89".

#include <string>
#include <string_view>

namespace QV::AcBridge {

// A "." before every group of three integer digits counted from the comma; the sign, the comma and
// the decimals stay. A text that is not a plain number (no integer digits, a trailing comma, any
// character but digits and one comma after an optional leading "-") comes back unchanged.
std::string GrupeazaMiile(std::string_view text);

}  // namespace QV::AcBridge
