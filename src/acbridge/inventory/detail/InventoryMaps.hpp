#pragma once
// Name maps several reads build before they walk their items.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "acbridge/inventory/IProjectInventory.hpp"
#include "api/Guid.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge::detail {

struct ZoneCategoryInfo {
    std::string code;
    std::string name;
};

// Layer index → display name; an enumeration failure is an item error, not a failed read.
std::map<std::int32_t, std::string> BuildLayerNameMap(Host::Host& host, std::vector<ItemError>& errors);
// Zone category index → code and name.
std::map<std::int32_t, ZoneCategoryInfo> BuildZoneCategoryMap(Host::Host& host, std::vector<ItemError>& errors);
// Whether the element carries this add-on's user data; a failed call counts as no.
bool HasOwnUserData(Host::Host& host, const Host::Guid& element);

}  // namespace QV::AcBridge::detail
