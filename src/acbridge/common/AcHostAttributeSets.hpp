#pragma once
// The host steps behind the Teamwork reservation of attribute sets: finding a set by its key and
// naming the members who hold one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "acbridge/common/AcGuid.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge {

// The set's GUID, or the nil GUID when the host has no lockable set of that name. The key is
// passed to the host unchanged.
AcGuid GuidSetBlocabil(Host::Host& host, std::string_view cheie);

// Appends the name of every member of `conflicte` the host can name (a user it cannot name, or
// whose name is empty, is skipped); names already in `nume` stay.
void AdaugaDetinatorii(Host::Host& host, const std::vector<std::int16_t>& conflicte, std::vector<std::string>& nume);

}  // namespace QV::AcBridge
