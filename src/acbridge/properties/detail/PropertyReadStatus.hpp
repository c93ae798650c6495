#pragma once
// One element's property as the add-on reads it: the host's reading with its status. The host
// refuses to read a definition that is not available on the element; the add-on treats that as a
// successful read whose status is "not available", as the writes report it.

#include <cstdint>

#include "api/Codes.hpp"
#include "api/Properties.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge::detail {

enum class PropertyReadStatus : std::uint8_t { NotAvailable = 0, NotEvaluated = 1, HasValue = 2 };

struct PropertyRead {
    PropertyReadStatus status = PropertyReadStatus::NotAvailable;
    Host::PropertyReading reading;   // filled when the status is HasValue
};

Host::Answer<PropertyRead> ReadProperty(Host::Host& host, const Host::Guid& element, const Host::Guid& definition);

}  // namespace QV::AcBridge::detail
