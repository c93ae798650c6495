#include "acbridge/properties/detail/PropertyReadStatus.hpp"

#include "api/Host.hpp"

namespace QV::AcBridge::detail {

Host::Answer<PropertyRead> ReadProperty(Host::Host& host, const Host::Guid& element, const Host::Guid& definition) {
    auto r = host.properties().value(element, definition);
    PropertyRead out;
    if (!r) {
        if (r.error() != Host::kErrNotAvailable) return std::unexpected(r.error());
        return out;
    }
    out.status = PropertyReadStatus::HasValue;
    out.reading = std::move(*r);
    return out;
}

}  // namespace QV::AcBridge::detail
