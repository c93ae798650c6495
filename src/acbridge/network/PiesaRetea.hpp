#pragma once
// Writing the network library part into the project's embedded library, and recognising placed
// network objects by their part's name.

#include <cstdint>
#include <string_view>

#include "acbridge/network/StalpiTraseu.hpp"
#include "api/Values.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge {

inline constexpr std::string_view kNumePiesaRetea = "Quorvia Retea";
// The same part's name in earlier builds; objects placed then are network objects too.
inline constexpr std::string_view kNumeVechiPiesaRetea = "QV Stalpi pe traseu";

// Writes (or overwrites) the part with its five text sections and its parameters, then saves it.
// Answers the host's code: 0 on success, the no-embedded-library code when the project has none.
// Must run inside an undo step.
std::int32_t AsiguraPiesaRetea(Host::Host& host);

// One host parameter record from a definition; `scv` always carries the current version.
Host::LibParam CompleteazaParametru(const StalpiTraseu::Parametru& definitie);

// Byte-exact: only the current and the earlier name.
bool EsteNumePiesaRetea(std::string_view numePiesa);

}  // namespace QV::AcBridge
