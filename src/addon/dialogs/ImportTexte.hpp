#pragma once
// Count and path texts of the import palette, in the interface language at each call.

#include <cstdint>
#include <string>
#include <string_view>

namespace QV::AcBridge {

// The last four bytes, ASCII capitals lowered, are ".dxf"; nothing else of the path is looked at.
bool EsteDxf(std::string_view cale);

// English: grouped with "," (1,234); Romanian: plain digits, "-" for a negative number.
std::string NumarInLimba(std::int64_t n);

// "1 obiect", "19 obiecte", "20 de obiecte" (every n from 20, 101 included); "1 object",
// "1,234 objects".
std::string TextObiecte(std::int64_t n);

}  // namespace QV::AcBridge
