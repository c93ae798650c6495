#pragma once
// Numbered coordinate dimensions: objects of "Coordinate Dimensions" placed from the object
// tool's defaults, each numbered through its element ID text (1, 2, 3 …).

#include <cstdint>
#include <string>
#include <vector>

#include "acbridge/common/AcGuid.hpp"
#include "acbridge/common/IAcHost.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge {

// One dimension in the middle of the plan window, in its own undo step; `numar` (may be null)
// gets its number text. False when nothing could be placed.
bool PuneCotaNumerotata(Host::Host& host, std::string* numar);
// One dimension at each point, all or none, in one undo step; `numere` gets the number texts in
// point order. False when none could be placed (an empty list places none).
bool PuneCoteleNumerotate(Host::Host& host, const std::vector<IAcHost::PunctModel>& puncte,
                          std::vector<std::string>* numere);
// Sets "CustomCoordZ" to z and "CustomOrigZ" to -z on every placed object of the part that has
// both as numbers; answers how many were changed. Objects that cannot be read or written are
// passed over.
std::int32_t ScrieCotaZero(Host::Host& host, std::int32_t indexPiesa, double z);
// Gives a fresh number to each of the given objects of the part whose number is used at least
// twice, in one undo step; `renumerotate` gets how many. The host's code of the step, 0 when
// nothing needed renumbering.
std::int32_t RenumeroteazaCoteleDublate(Host::Host& host, const std::vector<AcGuid>& elemente,
                                        std::int32_t indexPiesa, std::int32_t* renumerotate);

}  // namespace QV::AcBridge
