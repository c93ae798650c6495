#pragma once
// Romanian number text, whatever the interface language: "." between thousands, "," before the
// decimals, halves rounded away from zero, never "-0".

#include "core/Limba.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace QV::AcBridge {

// 1234.5 with 2 decimals gives 1.234,50; -0.004 gives 0,00. A negative count of decimals acts as
// 0. Values that are not finite or whose rounded magnitude exceeds a signed 64-bit integer are
// outside the domain: the call stays safe, NaN writes 0 and the others the largest signed 64-bit
// integer with its sign and zero decimals.
std::string FormateazaNumar(double x, int zecimale);

// A count with its Romanian noun: "1 zi", "19 zile", "20 de zile", "101 zile", "1.000 de zile".
std::string CuNumar(std::uint64_t n, std::string_view singular, std::string_view plural);
// The same with the Romanian forms of the record.
std::string CuNumar(std::uint64_t n, const Limba::FormeSubstantiv& forme);

}  // namespace QV::AcBridge
