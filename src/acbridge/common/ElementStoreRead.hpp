#pragma once
// Listing the elements that lie on layers of one name family ("QV · …" or "QV context · …").

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "acbridge/common/AcGuid.hpp"

namespace QV::Host {
class Host;
enum class ElementType : std::int16_t;
}  // namespace QV::Host

namespace QV::AcBridge {

// The elements of the types, type after type in the host's list order, whose layer name begins
// with the prefix (bytewise). Never fails: a type the host cannot list and an element it cannot
// read are left out. Without a single layer of the family no element is looked at.
std::vector<AcGuid> ElementeDePeStraturi(Host::Host& host, std::string_view prefix,
                                         std::span<const Host::ElementType> types);

}  // namespace QV::AcBridge
