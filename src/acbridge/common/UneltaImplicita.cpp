#include "acbridge/common/UneltaImplicita.hpp"

#include "api/Host.hpp"

namespace QV::AcBridge {

std::optional<Host::Element> ImplicitulUneltei(Host::Host& host, const Host::Element& element) {
    auto defaults = host.elements().defaults(element.type);
    if (!defaults) return std::nullopt;
    return std::move(*defaults);
}

}  // namespace QV::AcBridge
